// The help text's layout and colours with both flags, checked over the whole screen.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "state.hpp"
#include "text_cells.hpp"

namespace {

// Checks show_help by predicting every pixel of the screen for each flag value. Each help line is
// painted into an expected buffer at its fixed row and column, in title orange or in the per-flag
// instruction and menu colours. The lines lie over brown when the flag is non-zero and over the
// backdrop when it is zero. The title and instruction lines sit at (120 − length) / 2 rounded half
// to even, and the four menu lines share column 35. The cursor and colours left behind are checked
// as well, along with print_at's rounding.
enum class line_kind { title, instruction, menu };

struct help_line {
  int row, col;
  std::string text;
  line_kind kind;
};

const std::vector<help_line> help_lines = {
    {4, 32, "*** Murkletterix Puzzles of Halloween One-Liner Jokes ***", line_kind::title},
    {7, 24, "Solve puzzle by keying a Code letter then keying a Guess letter for it.", line_kind::instruction},
    {8, 40, "Use the escape key to quit immediately.", line_kind::instruction},
    {10, 42, "Use menu numbers 1 to 4 as follows:", line_kind::instruction},
    {11, 35, "Select 1 to get the answer and move onto next puzzle.", line_kind::menu},
    {12, 35, "Select 2 to decode current highlighted letter (fix a wrong guess).", line_kind::menu},
    {13, 35, "Select 3 to solve a letter, then select letter to find.", line_kind::menu},
    {14, 35, "Select 4 to clear a guess at highlighted Code letter.", line_kind::menu},
};

// clear is the flag passed to show_help; any non-zero value, even −2, clears to brown.
struct help_case {
  const char* name;
  float clear;
  colour32 instruction, menu;
  friend std::ostream& operator<<(std::ostream& os, const help_case& c) { return os << c.name; }
};

class help_text : public ::testing::TestWithParam<help_case> {
 protected:
  void SetUp() override {
    text_cells::fresh_screen();
    // Colours left by whatever printed before must not leak into the help text.
    image_set_colors(0xFF00FF00u, 0xFF0000FFu);
  }
};

INSTANTIATE_TEST_SUITE_P(
    cases, help_text,
    ::testing::Values(help_case{"clear_on_brown", 1, 0xFFFF2222u, 0xFF33BB33u},
                      help_case{"clear_any_non_zero", -2, 0xFFFF2222u, 0xFF33BB33u},
                      help_case{"over_the_picture", 0, 0xFFC8C8FFu, 0xFFE6E6FFu}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(help_text, whole_screen_cursor_and_colours) {
  const help_case& c = GetParam();
  const bool clears = c.clear != 0;
  const float flag = c.clear;
  show_help(flag);

  // Cleared: brown everywhere but the glyphs. Not cleared: the backdrop everywhere but the
  // glyphs, the lines' own cells included.
  std::vector<colour32> expected(static_cast<std::size_t>(text_cells::screen_w * text_cells::screen_h));
  for (int y = 0; y < text_cells::screen_h; ++y)
    for (int x = 0; x < text_cells::screen_w; ++x)
      expected[static_cast<std::size_t>(y * text_cells::screen_w + x)] =
          clears ? brown_background : text_cells::backdrop_at(x, y);
  const std::optional<colour32> bg =
      clears ? std::optional<colour32>(brown_background) : std::nullopt;
  for (const help_line& line : help_lines) {
    const colour32 fg = line.kind == line_kind::title         ? title_orange
                        : line.kind == line_kind::instruction ? c.instruction
                                                              : c.menu;
    for (std::size_t i = 0; i < line.text.size(); ++i)
      text_cells::paint_cell(expected, line.row, line.col + static_cast<int>(i), line.text[i], fg, bg);
  }
  EXPECT_TRUE(text_cells::screen_is(expected));

  // The cursor ends after the last menu line, at row 14, column 35 + 53 = 88, with the menu colour
  // still selected.
  EXPECT_EQ(text_cursor_row(), 14);
  EXPECT_EQ(text_cursor_col(), 88);
  EXPECT_EQ(image_foreground_color(), c.menu);
  EXPECT_EQ(image_background_color(), clears ? brown_background : 0u);
}

TEST(print_at, rounds_row_and_column_half_to_even) {
  text_cells::fresh_screen();
  image_set_colors(title_orange, brown_background);
  // Both values round half to even: row 7.5 gives 8 and column 10.5 gives 10, so "Boo" fills
  // columns 10 to 12 and the cursor stops at 13.
  const float row = 7.5f, col = 10.5f;
  print_at(row, col, "Boo");
  EXPECT_TRUE(text_cells::cells_are(8, 10, "Boo", title_orange, brown_background));
  EXPECT_TRUE(text_cells::untouched(8, 1, 9));
  EXPECT_TRUE(text_cells::untouched(8, 13, 120));
  EXPECT_TRUE(text_cells::untouched(7, 1, 120));
  EXPECT_EQ(text_cursor_row(), 8);
  EXPECT_EQ(text_cursor_col(), 13);
}

}  // namespace
