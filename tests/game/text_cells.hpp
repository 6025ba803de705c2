// Cell-level checks of printed text on the 960 x 480 screen: a cell's glyph pixels hold its
// foreground, the others its background, or the backdrop where the background is transparent.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "pixels.hpp"
#include "runtime.hpp"
#include "start_up_screen.hpp"

namespace text_cells {

constexpr int screen_w = 960, screen_h = 480;

// A pattern that no printed colour matches, so a cell that kept it is plainly untouched.
inline colour32 backdrop_at(int x, int y) {
  return 0xFF000000u | static_cast<colour32>((x * 7 + y * 131) & 0x3F3F3F) | 0x400000u;
}

// A fresh screen holding the backdrop, with the screen as destination and source.
inline void fresh_screen() {
  start_up_screen();
  colour32* px = image_pixels(0);
  for (int y = 0; y < screen_h; ++y)
    for (int x = 0; x < screen_w; ++x) px[y * screen_w + x] = backdrop_at(x, y);
}

// Which pixels of the built-in font's glyph are set, row by row; found by printing it.
inline const std::array<bool, 128>& glyph_mask(char ch) {
  static std::map<char, std::array<bool, 128>> cache;
  static image_handle scratch = 0;
  auto found = cache.find(ch);
  if (found != cache.end()) return found->second;
  if (scratch == 0) scratch = image_new(8, 16, 32);
  const image_handle dest = image_dest();
  image_set_dest(scratch);
  image_set_colors(0xFFFFFFFFu, 0xFF000000u);
  text_locate(1, 1);
  text_print(std::string(1, ch));
  image_set_dest(dest);
  std::array<bool, 128> mask{};
  const colour32* px = image_pixels(scratch);
  for (int i = 0; i < 128; ++i) mask[static_cast<std::size_t>(i)] = px[i] == 0xFFFFFFFFu;
  return cache.emplace(ch, mask).first->second;
}

// The expected pixels of one cell: nullopt background means the backdrop shows through.
inline void paint_cell(std::vector<colour32>& image, int row, int col, char ch, colour32 fg,
                       std::optional<colour32> bg) {
  const auto& mask = glyph_mask(ch);
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 8; ++c) {
      const int x = (col - 1) * 8 + c, y = (row - 1) * 16 + r;
      colour32& px = image[static_cast<std::size_t>(y * screen_w + x)];
      if (mask[static_cast<std::size_t>(r * 8 + c)])
        px = fg;
      else if (bg)
        px = *bg;
    }
}

// Row `row` from `col` holds `text`, each cell in fg on bg (nullopt: on the backdrop).
inline testing::AssertionResult cells_are(int row, int col, const std::string& text, colour32 fg,
                                          std::optional<colour32> bg) {
  const colour32* px = image_pixels(0);
  for (std::size_t i = 0; i < text.size(); ++i) {
    const int cell_col = col + static_cast<int>(i);
    if (text[i] != ' ') {
      bool any = false;
      for (bool b : glyph_mask(text[i])) any = any || b;
      if (!any) return testing::AssertionFailure() << "font has no pixels for '" << text[i] << "'";
    }
    const auto& mask = glyph_mask(text[i]);
    for (int r = 0; r < 16; ++r)
      for (int c = 0; c < 8; ++c) {
        const int x = (cell_col - 1) * 8 + c, y = (row - 1) * 16 + r;
        const bool glyph = mask[static_cast<std::size_t>(r * 8 + c)];
        const colour32 want = glyph ? fg : bg ? *bg : backdrop_at(x, y);
        const colour32 got = px[y * screen_w + x];
        if (got != want)
          return testing::AssertionFailure()
                 << "row " << row << " col " << cell_col << " ('" << text[i] << "') pixel " << c
                 << "," << r << (glyph ? " (glyph)" : " (background)") << ": " << hex(got)
                 << " instead of " << hex(want);
      }
  }
  return testing::AssertionSuccess();
}

// Cells from col to last_col of the row still hold the backdrop.
inline testing::AssertionResult untouched(int row, int col, int last_col) {
  const colour32* px = image_pixels(0);
  for (int cc = col; cc <= last_col; ++cc)
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (cc - 1) * 8; x < cc * 8; ++x)
        if (px[y * screen_w + x] != backdrop_at(x, y))
          return testing::AssertionFailure() << "row " << row << " col " << cc << " was drawn on";
  return testing::AssertionSuccess();
}

// The whole screen equals the expected image; reports the first difference.
inline testing::AssertionResult screen_is(const std::vector<colour32>& expected) {
  const colour32* px = image_pixels(0);
  for (int i = 0; i < screen_w * screen_h; ++i)
    if (px[i] != expected[static_cast<std::size_t>(i)])
      return testing::AssertionFailure()
             << "pixel " << i % screen_w << "," << i / screen_w << " (row " << i / screen_w / 16 + 1
             << " col " << i % screen_w / 8 + 1 << "): " << hex(px[i]) << " instead of "
             << hex(expected[static_cast<std::size_t>(i)]);
  return testing::AssertionSuccess();
}

}  // namespace text_cells
