// The text grid: cells, colours, cursor, wrapping and the font's code page.
#include <gtest/gtest.h>

#include "runtime_fixture.hpp"

namespace {

// Each colour is fully opaque and distinct from the others, so counting one of them inside a cell
// separates glyph pixels, background pixels and untouched screen.
class text_grid : public runtime_fixture {
 protected:
  static constexpr colour32 fg = 0xFFFFFF00u, bg = 0xFF0000FFu, under = 0xFF102030u;
  // Counts the cell's pixels (row, col from 1) equal to c.
  int cell_count(int row, int col, colour32 c) {
    int n = 0;
    for (int y = 0; y < 16; ++y)
      for (int x = 0; x < 8; ++x) n += pixel((col - 1) * 8 + x, (row - 1) * 16 + y) == c;
    return n;
  }
};

TEST_F(text_grid, glyph_in_foreground_rest_of_cell_in_background) {
  new_screen(80, 64, under);
  image_set_colors(fg, bg);
  text_locate(2, 3);
  text_print("A");
  int glyph = cell_count(2, 3, fg), rest = cell_count(2, 3, bg);
  EXPECT_GT(glyph, 10);
  // Every pixel of the printed cell holds the glyph colour or the background, so none of the
  // screen colour underneath survives.
  EXPECT_EQ(glyph + rest, 128);
  // Only the printed cell changes: its right-hand neighbour and the cell above still show the
  // screen colour.
  EXPECT_EQ(cell_count(2, 4, under), 128);
  EXPECT_EQ(cell_count(1, 3, under), 128);
  // A space has no glyph pixels, so the cursor's next cell becomes all background.
  text_print(" ");
  EXPECT_EQ(cell_count(2, 4, bg), 128);
}

TEST_F(text_grid, background_zero_leaves_the_cell_pixels) {
  new_screen(80, 64, under);
  // With a background of 0, the cell's pixels outside the glyph keep the screen colour.
  image_set_colors(fg, 0);
  text_locate(1, 1);
  text_print("W ");
  int glyph = cell_count(1, 1, fg);
  EXPECT_GT(glyph, 10);
  EXPECT_EQ(cell_count(1, 1, under), 128 - glyph);
  EXPECT_EQ(cell_count(1, 2, under), 128);
}

TEST_F(text_grid, half_transparent_colours_blend) {
  new_screen(16, 16, 0xFF000000u);
  image_set_colors(0x80FFFFFFu, 0x800000FFu);
  text_print("\xDC ");  // code page 437 lower half block, then a space
  // Half white over opaque black gives 0xFF808080 in the 64 lower-half pixels; half blue over
  // black gives 0xFF000080 in the upper 64.
  EXPECT_EQ(cell_count(1, 1, 0xFF808080u), 64);
  EXPECT_EQ(cell_count(1, 1, 0xFF000080u), 64);
  EXPECT_EQ(cell_count(1, 2, 0xFF000080u), 128);
}

TEST_F(text_grid, code_page_437_block_characters) {
  new_screen(48, 16, under);
  image_set_colors(fg, bg);
  // Dark shade, lower half, upper half, light shade, left half, smiling face.
  text_print("\xB2\xDC\xDF\xB0\xDD\x01");
  EXPECT_GT(cell_count(1, 1, fg), 64);
  int lower_top = 0, lower_bottom = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 8; ++x) (y < 8 ? lower_top : lower_bottom) += pixel(8 + x, y) == fg;
  EXPECT_EQ(lower_top, 0);
  EXPECT_EQ(lower_bottom, 64);
  EXPECT_EQ(cell_count(1, 3, fg), 64);
  int shade = cell_count(1, 4, fg);
  EXPECT_GT(shade, 16);
  EXPECT_LT(shade, 64);
  int left = 0;
  for (int y = 0; y < 16; ++y)
    for (int x = 0; x < 4; ++x) left += pixel(32 + x, y) == fg;
  EXPECT_EQ(left, 64);
  EXPECT_EQ(cell_count(1, 5, fg), 64);
  EXPECT_GT(cell_count(1, 6, fg), 10);
}

TEST_F(text_grid, cursor_moves_one_column_per_character) {
  new_screen(960, 480);
  EXPECT_EQ(text_cursor_row(), 1);
  EXPECT_EQ(text_cursor_col(), 1);
  text_locate(24, 29);
  text_print("Choose a letter");
  EXPECT_EQ(text_cursor_row(), 24);
  // 15 characters printed from column 29 leave the cursor at 29 + 15 = 44.
  EXPECT_EQ(text_cursor_col(), 44);
  text_locate(30, 120);
  text_print("x");
  // Printing in the last column (120) moves the cursor to 121 and raises no error box.
  EXPECT_EQ(text_cursor_col(), 121);
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(text_grid, locate_off_the_grid_is_error_5_and_the_cursor_stays) {
  new_screen(960, 480);
  text_locate(5, 7);
  // A 960 x 480 screen has 30 rows of 120 columns; each pair falls outside rows 1 to 30 or columns
  // 1 to 120.
  const int bad[][2] = {{0, 1}, {31, 1}, {1, 0}, {1, 121}, {-3, -3}};
  for (const auto& b : bad) text_locate(b[0], b[1]);
  EXPECT_EQ(backend.error_numbers(), std::vector<int>(5, 5));
  EXPECT_EQ(text_cursor_row(), 5);
  EXPECT_EQ(text_cursor_col(), 7);
  text_locate(30, 120);
  // (30, 120) is the last cell and is accepted, so no sixth box appears.
  EXPECT_EQ(backend.boxes.size(), 5u);
}

TEST_F(text_grid, wrap_before_moves_a_text_that_would_pass_the_last_column) {
  new_screen(960, 480);
  struct {
    int col;
    std::size_t length;
    int row_after, col_after;
  } cases[] = {{110, 11, 3, 110}, {110, 12, 4, 1}, {1, 120, 3, 1}, {1, 130, 3, 1}, {120, 1, 3, 120}, {120, 2, 4, 1}};
  for (const auto& c : cases) {
    text_locate(3, c.col);
    text_wrap_before(std::string(c.length, 'x'));
    EXPECT_EQ(text_cursor_row(), c.row_after) << c.col << " " << c.length;
    EXPECT_EQ(text_cursor_col(), c.col_after) << c.col << " " << c.length;
  }
}

TEST_F(text_grid, each_image_keeps_its_own_cursor) {
  new_screen(960, 480);
  text_locate(10, 20);
  image_handle h = image_new(80, 32, 32);
  image_set_dest(h);
  EXPECT_EQ(text_cursor_row(), 1);
  text_locate(2, 10);
  // An 80 x 32 image holds 2 rows of 10 columns.
  text_locate(3, 1);  // 2 rows of 10 columns: refused
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{5});
  // Handle 0 selects the screen again, and the screen's own cursor comes back.
  image_set_dest(0);
  EXPECT_EQ(text_cursor_row(), 10);
  EXPECT_EQ(text_cursor_col(), 20);
  image_free(h);
}

TEST_F(text_grid, clear_fills_with_background_unblended_and_homes_the_cursor) {
  new_screen(16, 16, 0xFFFFFFFFu);
  // The half-transparent background is stored as is: all 256 pixels of the 16 x 16 screen hold
  // 0x80251812, not a blend with white.
  image_set_colors(fg, 0x80251812u);
  text_locate(1, 2);
  screen_clear();
  EXPECT_EQ(pixels_of(0x80251812u).size(), 256u);
  EXPECT_EQ(text_cursor_row(), 1);
  EXPECT_EQ(text_cursor_col(), 1);
}

}  // namespace
