// The text grid of 8 x 16 cells that every image carries.
#include <algorithm>
#include <array>

#include "internal.hpp"

namespace {

// Draws text into the destination image as a grid of 8 x 16 pixel cells, with rows and columns
// counted from 1, and each image keeping its own cursor and colours. text_print moves the cursor
// across the grid and hands each byte to draw_cell, which paints that byte's font glyph.
// text_locate, text_wrap_before and screen_clear move or reset the cursor. Each entry point does
// nothing, or reports row 1 and column 1, when there is no destination image.
constexpr int cell_w = 8, cell_h = 16;

// Only whole cells count: an image 100 pixels wide has 12 columns, and its 4 leftover pixels never
// take text.
int grid_cols(const rt::image& img) { return img.width / cell_w; }
int grid_rows(const rt::image& img) { return img.height / cell_h; }

void draw_cell(rt::image& img, int row, int col, unsigned char code) {
  const unsigned char* glyph = rt::font_glyphs[code];
  const colour32 fg = img.foreground, bg = img.background;
  const int x0 = (col - 1) * cell_w, y0 = (row - 1) * cell_h;
  const auto w = static_cast<std::size_t>(img.width);
  const bool whole = x0 >= 0 && y0 >= 0 && x0 + cell_w <= img.width && y0 + cell_h <= img.height;
  // The fast path takes only a cell lying wholly inside the image, with an opaque foreground and a
  // background that is either opaque or fully transparent. Everything else goes pixel by pixel
  // through blend_into, clipped at the image's edges.
  if (whole && (fg >> 24) == 255 && ((bg >> 24) == 255 || (bg >> 24) == 0)) {
    // Opaque colours replace, so each row is a select by the glyph's bits.
    static const auto masks = [] {
      std::array<std::array<colour32, cell_w>, 256> m{};
      for (unsigned bits = 0; bits < 256; ++bits)
        for (int c = 0; c < cell_w; ++c) m[bits][static_cast<std::size_t>(c)] = (bits & (0x80u >> c)) ? ~0u : 0u;
      return m;
    }();
    const bool opaque_bg = (bg >> 24) == 255;
    for (int r = 0; r < cell_h; ++r) {
      colour32* p = img.pixels.data() + static_cast<std::size_t>(y0 + r) * w + static_cast<std::size_t>(x0);
      const auto& m = masks[glyph[r]];
      if (opaque_bg)
        for (std::size_t c = 0; c < cell_w; ++c) p[c] = (fg & m[c]) | (bg & ~m[c]);
      else
        for (std::size_t c = 0; c < cell_w; ++c) p[c] = (fg & m[c]) | (p[c] & ~m[c]);
    }
    return;
  }
  for (int r = 0; r < cell_h; ++r) {
    int y = y0 + r;
    if (y < 0 || y >= img.height) continue;
    unsigned bits = glyph[r];
    for (int c = 0; c < cell_w; ++c) {
      int x = x0 + c;
      if (x < 0 || x >= img.width) continue;
      rt::blend_into(img.pixels[static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x)],
                     (bits & (0x80u >> c)) ? fg : bg);
    }
  }
}

}  // namespace

void text_locate(std::int32_t row, std::int32_t col, src_loc loc) {
  rt::image* d = rt::dest_image();
  if (!d) return;
  // An out-of-range position raises error 5 and leaves the cursor unchanged.
  if (row < 1 || row > grid_rows(*d) || col < 1 || col > grid_cols(*d)) {
    raise_error(5, loc);
    return;
  }
  d->cursor_row = row;
  d->cursor_col = col;
}

void text_wrap_before(const std::string& text) {
  rt::image* d = rt::dest_image();
  if (!d) return;
  // A text longer than a whole row gains nothing from a fresh row, so column 1 stays.
  long long last = static_cast<long long>(d->cursor_col) + static_cast<long long>(text.size()) - 1;
  // With 80 columns and the cursor at 75, a 10-character text would end at column 84, so it starts
  // at column 1 of the next row, clamped to the last row.
  if (d->cursor_col > 1 && last > grid_cols(*d)) {
    d->cursor_col = 1;
    d->cursor_row = std::min(d->cursor_row + 1, std::max(grid_rows(*d), 1));
  }
}

// Past the last column the cursor goes on at column 1 of the next row; the last row is
// written over rather than scrolled.
void text_print(const std::string& text) {
  rt::image* d = rt::dest_image();
  if (!d) return;
  // Clamping to at least 1 keeps an image smaller than one cell printing at row 1, column 1, with
  // draw_cell clipping the pixels.
  const int cols = std::max(grid_cols(*d), 1), rows = std::max(grid_rows(*d), 1);
  for (char ch : text) {
    // Wrapping is checked before each character, so a text that fills the last column leaves the
    // cursor one column past the grid.
    if (d->cursor_col > cols) {
      d->cursor_col = 1;
      d->cursor_row = std::min(d->cursor_row + 1, rows);
    }
    draw_cell(*d, d->cursor_row, d->cursor_col, static_cast<unsigned char>(ch));
    ++d->cursor_col;
  }
}

std::int32_t text_cursor_row() {
  rt::image* d = rt::dest_image();
  return d ? d->cursor_row : 1;
}

std::int32_t text_cursor_col() {
  rt::image* d = rt::dest_image();
  return d ? d->cursor_col : 1;
}

void screen_clear() {
  rt::image* d = rt::dest_image();
  if (!d) return;
  std::fill(d->pixels.begin(), d->pixels.end(), d->background);
  d->cursor_row = 1;
  d->cursor_col = 1;
}
