// The bats of scene 1: placing, moving and drawing one bat of the shared array.
#include "bats.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>

// ---------------------------------------------------------------- drawing

namespace {

// Whole pixels from lo to hi, both included.
struct span {
  std::int32_t lo, hi;
};

// Cell k's pixels along one axis, as its filled box has them: from origin + k s to that plus
// s, in single precision, both rounded half to even, in order.
[[gnu::always_inline]] inline span cell_span(const float& origin, const float& k, const float& s) {
  const float from = origin + k * s;
  const float to = from + s;
  const std::int32_t a = to_i32(from), b = to_i32(to);
  return a <= b ? span{a, b} : span{b, a};
}

// The cells one filled box at a time. Kept for bats so far out that the fast path's
// whole-number arithmetic would not hold.
void draw_cells_one_by_one(const critter& bat, const float& s,
                           const checked_array2<std::int16_t>& bitmap, const colour32& colour) {
  for (float row = 0; row <= 15; row = row + 1)
    for (float col = 0; col <= 15; col = col + 1)
      if (bitmap(col, row) != 0)
        image_line(bat.x + col * s, bat.y + row * s, s, s, line_kind_fill, colour, true);
}

// The same pixels as draw_cells_one_by_one. Every box of a column covers the same columns of
// pixels and every box of a row the same rows, so each span is worked out once; the colour
// is opaque, so a row's boxes together fill whole runs of pixels, and overlaps and the
// drawing order change nothing.
void draw_cells(const critter& bat, const float& s, const checked_array2<std::int16_t>& bitmap,
                const colour32& colour) {
  // Within this the corners stay whole numbers well inside the runtime's coordinate range.
  constexpr float near = 0x1p20f, small = 0x1p15f;
  if (!(std::fabs(bat.x) < near && std::fabs(bat.y) < near && std::fabs(s) < small) ||
      (colour >> 24) != 255) {
    draw_cells_one_by_one(bat, s, bitmap, colour);
    return;
  }
  const image_handle dest = image_dest();
  const std::int32_t width = image_width(dest), height = image_height(dest);
  // The spans move one way as k grows, so the grid's extent is that of its two ends.
  span rows[16]{}, cols[16]{};
  rows[0] = cell_span(bat.y, 0, s);
  rows[15] = cell_span(bat.y, 15, s);
  if (std::max(rows[0].hi, rows[15].hi) < 0 || std::min(rows[0].lo, rows[15].lo) >= height) return;
  cols[0] = cell_span(bat.x, 0, s);
  cols[15] = cell_span(bat.x, 15, s);
  if (std::max(cols[0].hi, cols[15].hi) < 0 || std::min(cols[0].lo, cols[15].lo) >= width) return;

  // The set cells, read afresh from the bitmap each time, so they are always the bitmap's
  // own: bit c of masks[r] is cell (c, r), the bitmap being (column, row), 0 to 15 each.
  std::uint16_t masks[16] = {};
  const std::int16_t* cells = bitmap.data();
  for (int c = 0; c < 16; ++c)
    for (int r = 0; r < 16; ++r)
      masks[r] = static_cast<std::uint16_t>(masks[r] | ((cells[c * 16 + r] != 0) << c));
  // The other spans, only where a cell is set.
  unsigned used = 0;
  for (int k = 1; k < 15; ++k) {
    used |= masks[k];
    if (masks[k] != 0) rows[k] = cell_span(bat.y, static_cast<float>(k), s);
  }
  used |= masks[0] | masks[15];
  for (int k = 1; k < 15; ++k)
    if ((used & (1u << k)) != 0) cols[k] = cell_span(bat.x, static_cast<float>(k), s);

  colour32* pixels = image_pixels(dest);
  const auto w = static_cast<std::size_t>(width);
  // Taken in the order in which the spans' left ends grow.
  const bool forward = s >= 0;
  for (int r = 0; r < 16; ++r) {
    if (masks[r] == 0) continue;
    const std::int32_t y0 = std::max(rows[r].lo, 0), y1 = std::min(rows[r].hi, height - 1);
    if (y0 > y1) continue;
    auto fill_run = [&](std::int32_t lo, std::int32_t hi) {
      lo = std::max(lo, 0);
      hi = std::min(hi, width - 1);
      if (lo > hi) return;
      for (std::int32_t y = y0; y <= y1; ++y) {
        colour32* line = pixels + static_cast<std::size_t>(y) * w;
        std::fill(line + lo, line + hi + 1, colour);
      }
    };
    bool open = false;
    span run{0, 0};
    for (unsigned left = masks[r]; left != 0;) {
      const int c = forward ? std::countr_zero(left) : 31 - std::countl_zero(left);
      left &= ~(1u << c);
      const span& cell = cols[c];
      if (open && cell.lo <= run.hi + 1) {
        run.hi = std::max(run.hi, cell.hi);
      } else {
        if (open) fill_run(run.lo, run.hi);
        run = cell;
        open = true;
      }
    }
    fill_run(run.lo, run.hi);
  }
}

void draw_bat_record(const critter& bat) {
  const float s = static_cast<float>(0.006 * static_cast<double>(600 - bat.y));
  // The wing downstroke shows in two frames of every ten.
  const checked_array2<std::int16_t>& bitmap =
      bat.frame == 0 || bat.frame == 1 ? bat_bitmap_a : bat_bitmap_b;
  draw_cells(bat, s, bitmap, image_rgb32(30, 10, 5));
}

}  // namespace

void draw_bat(const float& i) { draw_bat_record(bats(i)); }

// ---------------------------------------------------------------- placing and moving

void spawn_bat(const float& i) {
  critter& bat = bats(i);
  bat.x = 800 + 320 * num_rnd();
  bat.y = 600 + 80 * num_rnd();
  bat.frame = to_i16(std::floor(static_cast<double>(2 * num_rnd())));
  bat.phase = 0;
}

void update_bat(const float& i) {
  critter& bat = bats(i);
  const auto phase_limit = static_cast<float>(num_pi(16));
  if (bat.phase < phase_limit && bat.y < 580 && bat.y > -100) {
    bat.phase = static_cast<float>(static_cast<double>(bat.phase) + num_pi(0.006944444444444444));
    const auto phase = static_cast<double>(bat.phase);
    bat.x = static_cast<float>(static_cast<double>(bat.x) + phase * std::cos(phase));
    bat.y = static_cast<float>(static_cast<double>(bat.y) + phase * 0.2 * std::sin(phase));
    bat.y = static_cast<float>(static_cast<double>(bat.y) - 0.2);
  } else {
    bat.x = bat.x - (8 * num_rnd() + 2);
    bat.y = bat.y - (6 * num_rnd() + 1);
  }
  if (bat.y < -160) spawn_bat(i);
  bat.frame = static_cast<std::int16_t>((bat.frame + 1) % 10);
  draw_bat_record(bat);
}
