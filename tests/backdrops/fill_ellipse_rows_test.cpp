// fill_ellipse fills by rows; the literal column-by-column fill is the reference it must match.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "runtime.hpp"
#include "runtime_fixture.hpp"
#include "shapes.hpp"
#include "shared.hpp"

namespace {

// One filled box a column: the centre column, then each pair outwards, right before left.
void fill_ellipse_by_columns(std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b) {
  // A fill-kind line from (x, y1) to (x, y2) is the one-pixel-wide box; y1 is passed unchanged
  // even when it lies below y2, as it does for a negative b.
  auto column = [](std::int32_t x, std::int32_t y1, std::int32_t y2) {
    image_line(static_cast<float>(x), static_cast<float>(y1), static_cast<float>(x),
               static_cast<float>(y2), line_kind_fill);
  };
  // With a of 0 or below the loop never runs, so k goes unused and only the centre column, cy - b
  // to cy + b, is painted.
  const float k = static_cast<float>(static_cast<double>(b) / static_cast<double>(a));
  column(cx, cy - b, cy + b);
  for (std::int32_t x = 1; x <= a; ++x) {
    // The squares are taken in 64 bits so a * a cannot overflow; at x = a the root is 0, so the
    // outermost columns shrink to the single row cy.
    const std::int32_t y = to_i32(static_cast<double>(k) *
                                  num_sqrt(static_cast<double>(std::int64_t{a} * a - std::int64_t{x} * x)));
    // The two halves never share a column because x starts at 1, so each pixel is painted at most
    // once; a half-transparent colour would show any pixel painted twice.
    column(cx + x, cy - y, cy + y);
    column(cx - x, cy - y, cy + y);
  }
}

struct ellipse_case {
  const char* name;
  std::int32_t cx, cy, a, b;
  colour32 colour;
};

class fill_ellipse_rows : public runtime_fixture, public ::testing::WithParamInterface<ellipse_case> {};

TEST_P(fill_ellipse_rows, paints_what_the_columns_paint) {
  const ellipse_case& c = GetParam();
  const int w = overlay_width, h = overlay_height;
  const colour32 under = 0xFF204060u;
  // Each fill gets a fresh image of the same size filled with under, so both start from identical
  // pixels, and the pixels are copied out before the image is freed.
  auto draw = [&](auto fill) {
    const image_handle image = image_new(w, h, 32);
    fill_image(image, under);
    image_set_dest(image);
    image_set_colors(c.colour);
    fill(c.cx, c.cy, c.a, c.b);
    image_set_dest(0);
    const colour32* p = image_pixels(image);
    std::vector<colour32> out(p, p + w * h);
    image_free(image);
    return out;
  };
  const auto rows = draw([](std::int32_t cx, std::int32_t cy, std::int32_t a, std::int32_t b) {
    fill_ellipse(cx, cy, a, b);
  });
  const auto columns = draw(fill_ellipse_by_columns);
  EXPECT_EQ(rows, columns);
  // If neither fill reached the image, the two results would match trivially, so at least one
  // pixel must differ from under.
  EXPECT_NE(std::count(rows.begin(), rows.end(), under), w * h) << "something was painted";
  EXPECT_TRUE(backend.error_numbers().empty());
}

// Half-transparent colours show a pixel painted twice; the pumpkins' sizes, clipped bodies
// and the degenerate axes are all here.
INSTANTIATE_TEST_SUITE_P(
    axes, fill_ellipse_rows,
    ::testing::Values(ellipse_case{"body_480", 600, 340, 480, 398, 0xFFFF0000u},
                      ellipse_case{"body_72_translucent", 400, 240, 72, 60, 0x80FFFFFFu},
                      ellipse_case{"body_11", 370, 225, 11, 9, 0x80FFFFFFu},
                      ellipse_case{"body_2", 366, 223, 2, 1, 0x80FFFFFFu},
                      ellipse_case{"clipped_at_every_edge", 10, 690, 900, 600, 0x80FFFFFFu},
                      ellipse_case{"negative_b", 300, 300, 40, -25, 0x80FFFFFFu},
                      ellipse_case{"no_width", 300, 300, 0, 25, 0x80FFFFFFu},
                      ellipse_case{"negative_width", 300, 300, -5, 25, 0x80FFFFFFu},
                      ellipse_case{"no_height", 300, 300, 40, 0, 0x80FFFFFFu},
                      ellipse_case{"flat_and_wide", 600, 350, 700, 3, 0x80FFFFFFu},
                      ellipse_case{"tall_and_thin", 600, 350, 3, 500, 0x80FFFFFFu}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
