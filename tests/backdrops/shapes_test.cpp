// Pixel facts of the filled shapes, drawn on small images.
#include "shapes.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <map>
#include <numbers>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "pixels.hpp"
#include "runtime.hpp"
#include "test_backend.hpp"

namespace {

// The scripted backend, able to look at the runtime while an error box is up.
struct watching_backend final : test_backend {
  // Optional hook run while the error box is showing; left empty, it is skipped and the box
  // behaves as the plain scripted backend's.
  std::function<void()> during_error;
  // Runs the hook before handing the report to the base class, so the hook sees the runtime as it
  // stands at the moment of the error; the base class's answer is returned unchanged.
  bool error_box(const error_report& report) override {
    if (during_error) during_error();
    return test_backend::error_box(report);
  }
};

// Every test image, the screen included, is side by side pixels; painted and the quad scan walk
// exactly this square.
constexpr int side = 64;
constexpr colour32 black = 0xFF000000u;

// Each test gets its own backend and a fresh blank screen as image 0, which is both destination
// and source when the test body starts.
class shapes : public ::testing::Test {
 protected:
  // The backend is installed before the screen is made, so the screen's creation and every later
  // call in the test run against this fixture's backend.
  void SetUp() override {
    platform_install(&backend);
    screen_set(image_new(side, side, 32));
    image_set_dest(0);
    image_set_source(0);
  }
  // The backend is a member and dies with the fixture, so it is uninstalled here and no later test
  // reaches it through the platform.
  void TearDown() override { platform_install(nullptr); }

  // Every pixel that differs from the given background.
  static pixel_set painted(image_handle image, colour32 background = 0) {
    // Set of (x, y) pairs; a pixel equal to the background is left out, so an image that is all
    // background gives an empty set.
    pixel_set out;
    // Pixels are read from one row-major buffer, pixel (x, y) at index y * width + x.
    const colour32* p = image_pixels(image);
    for (int y = 0; y < image_height(image); ++y)
      for (int x = 0; x < image_width(image); ++x)
        if (p[y * image_width(image) + x] != background) out.insert({x, y});
    return out;
  }

  // A member, so error numbers and hooks recorded in one test never carry into the next.
  watching_backend backend;
};

// ------------------------------------------------------------------ fill_circle

struct circle_case {
  // Signed, so a negative radius can be checked against the positive one.
  std::int32_t r;
  std::vector<int> half_widths;  // from the centre row outwards
  // Total count of the disc; for r = 2 the half widths 2, 2, 1 give rows of 5, 5, 5, 3, 3, that is
  // 21.
  std::size_t pixels;
};

class shapes_circle_rows : public shapes, public ::testing::WithParamInterface<circle_case> {};

// Checks the exact pixel set of fill_circle and that no row is covered twice.
TEST_P(shapes_circle_rows, fill_each_row_once_with_the_stated_half_widths) {
  const circle_case& c = GetParam();
  // The centre sits off the image's middle, so a disc mirrored about the wrong point would not
  // match.
  const std::int32_t cx = 30, cy = 31;
  // A black background lets the half-transparent white fill stand out, and painted is measured
  // against black.
  fill_image(0, black);
  // Half-transparent, so a row filled twice would come out brighter than the rest.
  fill_circle(cx, cy, c.r, 0x80FFFFFFu);

  pixel_set got = painted(0, black);
  pixel_set want;
  const int rows = static_cast<int>(c.half_widths.size());
  // Rows run from cy - (rows - 1) to cy + (rows - 1), each taking its half width from the table at
  // |dy|, so the table gives one half and the shape is mirrored top to bottom.
  for (int dy = -(rows - 1); dy <= rows - 1; ++dy) {
    int h = c.half_widths[static_cast<std::size_t>(std::abs(dy))];
    for (int dx = -h; dx <= h; ++dx) want.insert({cx + dx, cy + dy});
  }
  EXPECT_EQ(got, want);
  // The count check catches a mistyped half width in the table.
  EXPECT_EQ(got.size(), c.pixels);
  // Half-white blended once onto black gives one shade; a row blended twice comes out lighter,
  // making a second shade.
  std::set<colour32> shades;
  for (auto [x, y] : got) shades.insert(pixel(x, y));
  EXPECT_EQ(shades.size(), 1u) << "some row was filled more than once";
}

// r = 0 gives a single pixel and r = -6 the same 129 pixels as r = 6, so the sign of the radius
// does not change the disc; for r = 6 the rows give 13 + 2 × (13 + 13 + 11 + 9 + 7 + 5) = 129.
INSTANTIATE_TEST_SUITE_P(
    radii, shapes_circle_rows,
    ::testing::Values(circle_case{0, {0}, 1}, circle_case{1, {1, 0}, 5},
                      circle_case{2, {2, 2, 1}, 21},
                      circle_case{6, {6, 6, 6, 5, 4, 3, 2}, 129},
                      circle_case{8, {8, 8, 8, 7, 7, 6, 5, 4, 2}, 221},
                      circle_case{-6, {6, 6, 6, 5, 4, 3, 2}, 129}));

// ------------------------------------------------------------------ draw_glow_disc

TEST_F(shapes, glow_disc_brightens_ring_by_ring_and_ignores_alpha) {
  // Alpha 0 in the colour: the rings are opaque all the same.
  draw_glow_disc(32.0f, 32.0f, 6.0f, 0x00C86428u);  // 200, 100, 40
  // Pixel (32 + rad, 32) shows ring rad: the next smaller disc stops one short of it.
  const colour32 rings[7] = {0xFFFA7D32u, 0xFFD96C2Bu, 0xFFB75C25u, 0xFF964B1Eu,
                             0xFF753A17u, 0xFF532A11u, 0xFF32190Au};
  // Ring 0 is the centre and ring 6 the rim; the expected reds 250, 217, 183, 150, 117, 83, 50
  // drop by a sixth of 200 a ring, from 1.25 to 0.25 times the colour.
  for (int rad = 0; rad <= 6; ++rad)
    EXPECT_EQ(pixel(32 + rad, 32), rings[rad]) << "ring " << rad;
  // The rim of a radius-6 disc centred at 32 is x = 38, so 39 stays unpainted.
  EXPECT_EQ(pixel(39, 32), 0u);
  // 129 pixels, the count fill_circle gives for radius 6, so the outer ring covers the same
  // footprint as that disc.
  EXPECT_EQ(painted(0).size(), 129u);
}

struct glow_case {
  // Fractional centre and radius, rounded half to even as the cases below show.
  float x, y, r;
  int cx, cy;        // the centre pixel
  int extent;        // the outer ring's radius; -1 for nothing drawn
  colour32 outer;    // the outer ring's colour
};

class shapes_glow_radii : public shapes, public ::testing::WithParamInterface<glow_case> {};

// Checks the outer ring's reach and colour for fractional and degenerate radii.
TEST_P(shapes_glow_radii, start_at_the_rounded_radius_with_its_factor) {
  const glow_case& c = GetParam();
  // An opaque colour here, unlike the alpha-0 colour of the test above.
  draw_glow_disc(c.x, c.y, c.r, image_rgb32(200, 100, 40));
  // A negative extent marks the case where no ring is drawn at all.
  if (c.extent < 0) {
    EXPECT_TRUE(painted(0).empty());
    return;
  }
  // The outer ring reaches extent pixels right of and above the centre, and the next pixel out in
  // each direction is blank.
  EXPECT_EQ(pixel(c.cx + c.extent, c.cy), c.outer);
  EXPECT_EQ(pixel(c.cx, c.cy - c.extent), c.outer);
  EXPECT_EQ(pixel(c.cx + c.extent + 1, c.cy), 0u);
  EXPECT_EQ(pixel(c.cx, c.cy - c.extent - 1), 0u);
  // Whatever the radius, the innermost ring uses factor 1.25, giving 250, 125, 50 for the colour
  // 200, 100, 40.
  EXPECT_EQ(pixel(c.cx, c.cy), 0xFFFA7D32u);  // k = 1.25 at the centre
}

// The factors fit 1.25 minus the rounded radius over the given radius: for 6.5, 1.25 - 6 / 6.5 =
// 0.3269, and 200 × 0.3269 = 65.4 gives red 65. A radius of 0.3 rounds to 0 for one pixel, and
// -1.0 draws nothing.
INSTANTIATE_TEST_SUITE_P(
    radii, shapes_glow_radii,
    ::testing::Values(
        glow_case{32, 32, 6.5f, 32, 32, 6, 0xFF41210Du},   // k = 0.3269...
        glow_case{32, 32, 7.5f, 32, 32, 8, 0xFF251207u},   // ties to even: 8, k = 0.1833...
        glow_case{32, 32, 6.4f, 32, 32, 6, 0xFF3E1F0Cu},   // k = 0.3125: 62.5 -> 62, 12.5 -> 12
        glow_case{32, 32, 0.3f, 32, 32, 0, 0xFFFA7D32u},   // one pixel, k = 1.25
        glow_case{32, 32, -1.0f, 32, 32, -1, 0},           // nothing
        glow_case{20.5f, 21.5f, 3.0f, 20, 22, 3, 0xFF32190Au}));  // centre ties to even

// ------------------------------------------------------------------ destination and source kept

struct keeps_case {
  // Used by the name generator at the end of the suite, so it must be unique and a valid test
  // name.
  const char* name;
  // Draws with fixed arguments; the two ellipse routines take no colour and use the foreground set
  // by the test.
  std::function<void()> draw;
};

class shapes_keeps_dest_and_source : public shapes, public ::testing::WithParamInterface<keeps_case> {};

// Checks that each routine draws only on the destination it finds and leaves destination and
// source as they were.
TEST_P(shapes_keeps_dest_and_source, draws_on_the_current_destination_and_restores_nothing_else) {
  image_handle target = image_new(side, side, 32);
  image_handle reads = image_new(side, side, 32);
  // A fresh destination other than the screen tells a routine that draws on the current
  // destination from one that draws on the screen.
  image_set_dest(target);
  // Foreground for fill_ellipse and draw_ellipse, the two routines here given no colour.
  image_set_colors(0xFF11AA33u);
  // The source is a third image, so a routine that drew through it or reset it would show.
  image_set_source(reads);
  GetParam().draw();
  EXPECT_EQ(image_dest(), target);
  EXPECT_EQ(image_source(), reads);
  // Only the destination gains pixels; the screen and the source image stay blank.
  EXPECT_FALSE(painted(target).empty());
  EXPECT_TRUE(painted(0).empty());
  EXPECT_TRUE(painted(reads).empty());
  EXPECT_TRUE(backend.error_numbers().empty());
}

INSTANTIATE_TEST_SUITE_P(
    routines, shapes_keeps_dest_and_source,
    ::testing::Values(keeps_case{"fill_circle", [] { fill_circle(30, 30, 6, 0xFFFF0000u); }},
                      keeps_case{"draw_glow_disc",
                                 [] { draw_glow_disc(30, 30, 6, 0xFFFF0000u); }},
                      keeps_case{"fill_ellipse", [] { fill_ellipse(30, 30, 8, 5); }},
                      keeps_case{"draw_ellipse", [] { draw_ellipse(30, 30, 8, 5); }}),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ triangles

TEST_F(shapes, fill_triangle_draws_on_the_screen_and_leaves_it_the_destination) {
  image_handle other = image_new(side, side, 32);
  image_handle reads = image_new(side, side, 32);
  // Both destination and source are moved off the screen, yet the triangle must land on the screen
  // and leave the screen as the destination, with the source kept.
  image_set_dest(other);
  image_set_source(reads);
  fill_triangle(5, 5, 50, 5, 5, 50, 0xFF00FF00u);
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), reads);
  // (10, 10) lies inside the triangle (5, 5), (50, 5), (5, 50), whose long side runs along x + y =
  // 55; (45, 45) has x + y = 90 and lies outside.
  EXPECT_EQ(pixel(10, 10), 0xFF00FF00u);
  EXPECT_EQ(pixel(45, 45), 0u);
  EXPECT_TRUE(painted(other).empty());
}

TEST_F(shapes, fill_triangle_on_draws_on_dest_and_leaves_it_the_destination) {
  image_handle target = image_new(side, side, 32);
  image_handle reads = image_new(side, side, 32);
  // The destination is still the screen here, so the check below shows fill_triangle_on switches
  // to target and does not switch back.
  image_set_source(reads);
  fill_triangle_on(target, 5, 5, 50, 5, 5, 50, 0xFF00FF00u);
  EXPECT_EQ(image_dest(), target);
  EXPECT_EQ(image_source(), reads);
  // The same inside and outside points as the test above, read from target.
  EXPECT_EQ(pixel(10, 10, target), 0xFF00FF00u);
  EXPECT_EQ(pixel(45, 45, target), 0u);
  EXPECT_TRUE(painted(0).empty());
}

TEST_F(shapes, fill_triangle_on_a_dest_naming_no_image_reports_invalid_handle) {
  // -9999 names no image.
  fill_triangle_on(-9999, 5, 5, 50, 5, 5, 50, 0xFF00FF00u);
  // Only error 258 is reported, and nothing reaches the screen.
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{258});
  EXPECT_TRUE(painted(0).empty());
  // The triangle went to the one-pixel image, whose freeing hands the screen back.
  EXPECT_EQ(image_dest(), 0);
}

// ------------------------------------------------------------------ fill_quad

struct quad_case {
  const char* name;
  std::int16_t x[4], y[4];  // corners 1 to 4; the perimeter runs 1, 2, 4, 3
};

// A spider-leg segment as the limb drawing makes it: two ends with their half-widths.
quad_case limb(const char* name, float x1, float y1, float r1, float x2, float y2, float r2) {
  // Angle of the segment from end 1 to end 2, in double.
  double a = std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1));
  // The two directions at right angles to the segment, one on each side.
  double a1 = a + std::numbers::pi * 0.5, a2 = a - std::numbers::pi * 0.5;
  quad_case q{name, {}, {}};
  // Each corner is an end moved out by its half-width along one of those directions, converted
  // with to_i16; for leg_level the angle is 0 and the corners are (8, 32), (8, 28), (56, 32), (56,
  // 28).
  auto corner = [&](int i, float x, float y, double ang, float r) {
    q.x[i] = to_i16(x + std::cos(ang) * r);
    q.y[i] = to_i16(y + std::sin(ang) * r);
  };
  // Corners 1 and 2 sit at the first end and 3 and 4 at the second, which is why the outline runs
  // 1, 2, 4, 3.
  corner(0, x1, y1, a1, r1);
  corner(1, x1, y1, a2, r1);
  corner(2, x2, y2, a1, r2);
  corner(3, x2, y2, a2, r2);
  return q;
}

class shapes_quads : public shapes, public ::testing::WithParamInterface<quad_case> {};

// Checks fill_quad against the exact outline: no gap inside, no spill outside, one run a row and
// no pixel painted twice.
TEST_P(shapes_quads, fill_the_whole_quadrilateral_once_without_a_gap_on_the_diagonal) {
  const quad_case& q = GetParam();
  fill_image(0, black);
  // The destination is moved to another image to show fill_quad draws on the screen and leaves the
  // screen as the destination.
  image_handle other = image_new(side, side, 32);
  image_set_dest(other);
  // Half-transparent: a pixel both triangles paint would stand out.
  fill_quad(q.x[0], q.y[0], q.x[1], q.y[1], q.x[2], q.y[2], q.x[3], q.y[3], 0x80FFFFFFu);
  EXPECT_EQ(image_dest(), 0);
  EXPECT_TRUE(painted(other).empty());

  // The perimeter as 1, 2, 4, 3, turned to run one way round.
  std::vector<std::pair<double, double>> poly = {
      {q.x[0], q.y[0]}, {q.x[1], q.y[1]}, {q.x[3], q.y[3]}, {q.x[2], q.y[2]}};
  // Twice the signed area, by the shoelace sum over the four edges.
  double area2 = 0;
  for (std::size_t i = 0; i < 4; ++i) {
    auto [ax, ay] = poly[i];
    auto [bx, by] = poly[(i + 1) % 4];
    area2 += ax * by - bx * ay;
  }
  // Reversing a negative-area outline makes every edge run the same way round, so inside_by can
  // treat one side of each edge as inside.
  if (area2 < 0) std::reverse(poly.begin(), poly.end());
  // Signed distance inside every edge (positive inside).
  auto inside_by = [&](double px, double py) {
    // Starts above any distance on a 64-pixel image, so the first edge with a length sets it.
    double least = 1e9;
    for (std::size_t i = 0; i < 4; ++i) {
      auto [ax, ay] = poly[i];
      auto [bx, by] = poly[(i + 1) % 4];
      double len = std::hypot(bx - ax, by - ay);
      // Corners that coincide after rounding leave a zero-length edge, which has no direction and
      // is skipped rather than divided by.
      if (len == 0) continue;
      // The cross product over the edge length is the point's distance from the edge's line,
      // positive on the inside; the least over all edges is positive only inside every edge.
      least = std::min(least, ((bx - ax) * (py - ay) - (by - ay) * (px - ax)) / len);
    }
    return least;
  };

  pixel_set got = painted(0, black);
  ASSERT_FALSE(got.empty());
  // Counts the pixels that must be painted, for the check after the scan.
  std::size_t must = 0;
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      // Whether a pixel's centre sits at (x, y) or (x + 0.5, y + 0.5): a pixel inside (or
      // outside) by either reckoning must be painted (or left).
      double in = std::min(inside_by(x, y), inside_by(x + 0.5, y + 0.5));
      double out = std::max(inside_by(x, y), inside_by(x + 0.5, y + 0.5));
      bool is = got.count({x, y}) != 0;
      // The 1e-9 margin leaves a pixel that sits on an edge, up to rounding, free to go either
      // way.
      if (in > 1e-9) {
        ++must;
        EXPECT_TRUE(is) << "gap at " << x << "," << y;
      }
      if (out < -1e-9) {
        EXPECT_FALSE(is) << "spill at " << x << "," << y;
      }
    }
  // Guards against a quad so thin that no pixel is certainly inside and the gap check passes with
  // nothing to check.
  EXPECT_GT(must, 0u);

  // Groups the painted x values by row.
  std::map<int, std::vector<int>> rows;
  for (auto [x, y] : got) rows[y].push_back(x);
  // A row whose count equals the span from its first to its last listed x is one run, so the two
  // triangles leave no gap where they meet.
  for (auto& [y, xs] : rows)
    EXPECT_EQ(xs.back() - xs.front() + 1, static_cast<int>(xs.size())) << "row " << y;
  std::set<colour32> shades;
  for (auto [x, y] : got) shades.insert(pixel(x, y));
  EXPECT_EQ(shades.size(), 1u) << "a pixel was painted twice";
}

// The first three quads are given corner by corner; the leg cases come from limb, covering level,
// shallow, steep and leftward segments of unequal half-widths.
INSTANTIATE_TEST_SUITE_P(
    shapes_of_quads, shapes_quads,
    ::testing::Values(quad_case{"square", {10, 40, 10, 40}, {10, 10, 40, 40}},
                      quad_case{"diamond", {30, 50, 10, 30}, {5, 30, 30, 55}},
                      quad_case{"skewed", {8, 45, 3, 58}, {12, 4, 40, 50}},
                      limb("leg_shallow", 10, 20, 2, 30, 26, 1),
                      limb("leg_steep", 30, 8, 2, 36, 40, 1.2f),
                      limb("leg_down_left", 50, 10, 1.8f, 20, 30, 0.6f),
                      limb("leg_up_left", 50, 50, 1.5f, 12, 40, 1),
                      limb("leg_level", 8, 30, 2, 56, 30, 2)),
    [](const auto& info) { return std::string(info.param.name); });

// ------------------------------------------------------------------ fill_rotated_ellipse

struct scratch_case {
  // Semi-axes of the ellipse; only the larger sets the scratch size.
  float a, b;
  // Expected width and height of the square scratch image.
  int side;
};

class shapes_rotated_scratch : public shapes, public ::testing::WithParamInterface<scratch_case> {};

// The scratch image is still the destination and the source when the switch to a dest
// that names no image fails, so the error box can measure it.
TEST_P(shapes_rotated_scratch, is_square_with_a_pixel_of_margin_round_the_larger_axis) {
  const scratch_case& c = GetParam();
  int width = 0, height = 0;
  bool shared = false;
  // The hook records the destination's size and whether it is also the source while the error box
  // is open, the only moment the scratch image is current.
  backend.during_error = [&] {
    image_handle d = image_dest();
    width = image_width(d);
    height = image_height(d);
    shared = d != 0 && d == image_source();
  };
  // The destination -9999 names no image, so switching to it fails with 258 while the scratch
  // image is still set.
  fill_rotated_ellipse(-9999, 32, 32, c.a, c.b, 0.3f, 0xFFFF0000u);
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{258});
  // The sides fit twice the larger semi-axis plus one, rounded half to even: 10 gives 2 × 11 = 22,
  // 10.5 gives 11.5 → 12 → 24, 11.5 gives 12.5 → 12 → 24, 4 gives 10.
  EXPECT_EQ(width, c.side);
  EXPECT_EQ(height, c.side);
  EXPECT_TRUE(shared);
  // After the failure both destination and source are the screen, and nothing was drawn there.
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), 0);
  EXPECT_TRUE(painted(0).empty());
}

// (3, 10) gives the same 22 as (10, 7), so the order of the axes does not matter.
INSTANTIATE_TEST_SUITE_P(axes, shapes_rotated_scratch,
                         ::testing::Values(scratch_case{10, 7, 22}, scratch_case{10.5f, 3, 24},
                                           scratch_case{11.5f, 3, 24}, scratch_case{3, 10, 22},
                                           scratch_case{4, 4, 10}, scratch_case{12, 12, 26}));

TEST_F(shapes, rotated_ellipse_leaves_dest_the_destination_and_the_screen_the_source) {
  image_handle target = image_new(side, side, 32);
  image_handle reads = image_new(side, side, 32);
  // The separate source is not restored: after the call the source is the screen.
  image_set_source(reads);
  fill_rotated_ellipse(target, 32, 32, 10, 7, 0.5f, 0xFFFF0000u);
  EXPECT_EQ(image_dest(), target);
  EXPECT_EQ(image_source(), 0);
  EXPECT_FALSE(painted(target).empty());
  EXPECT_TRUE(painted(0).empty());
  EXPECT_TRUE(painted(reads).empty());
  EXPECT_TRUE(backend.error_numbers().empty());
}

TEST_F(shapes, rotated_ellipse_whose_scratch_image_is_refused_draws_nothing) {
  image_handle target = image_new(side, side, 32);
  image_handle reads = image_new(side, side, 32);
  image_set_source(reads);
  // The larger semi-axis -1 gives a side of 2 × (-1 + 1) = 0.
  fill_rotated_ellipse(target, 32, 32, -1.0f, -3.0f, 0, 0xFFFF0000u);  // side 0
  // Only error 5, and nothing is drawn on target or screen.
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{5});
  EXPECT_EQ(image_dest(), target);
  // Even on this path the source ends as the screen.
  EXPECT_EQ(image_source(), 0);
  EXPECT_TRUE(painted(target).empty());
  EXPECT_TRUE(painted(0).empty());
}

TEST_F(shapes, rotated_ellipse_with_equal_axes_fills_a_disc) {
  // Destination 0, the screen; radius 6 in both axes with no turn.
  fill_rotated_ellipse(0, 32, 32, 6, 6, 0, 0xFFFF0000u);
  pixel_set got = painted(0);
  for (int y = 0; y < side; ++y)
    for (int x = 0; x < side; ++x) {
      double d = std::hypot(x - 32, y - 32);
      // Within 5 pixels of the centre must be painted and beyond 7 must not; the band between is
      // left free for rounding.
      if (d <= 5) {
        EXPECT_TRUE(got.count({x, y})) << x << "," << y;
      }
      if (d > 7) {
        EXPECT_FALSE(got.count({x, y})) << x << "," << y;
      }
    }
  // Every drawn pixel is the opaque red itself.
  for (auto [x, y] : got) EXPECT_EQ(pixel(x, y), 0xFFFF0000u);
  // The centre row: from the left outline to the first pixel of the right one.
  for (int x = 20; x < 45; ++x) EXPECT_EQ(got.count({x, 32}) != 0, x >= 26 && x <= 38) << x;
}

TEST_F(shapes, rotated_ellipse_of_no_width_draws_one_pixel_at_the_left_end) {
  // With b = 0 only the left end of the centre row, 32 - 5 = 27, is set.
  fill_rotated_ellipse(0, 32, 32, 5, 0, 0, 0xFFFF0000u);
  EXPECT_EQ(painted(0), (pixel_set{{27, 32}}));
}

// With a = 5.5 the image is 12 wide (r = 6, ties to even). At t = 1.0000001 the point's x
// is 11.4999999... in double, 11.5 once narrowed to single: it rounds to 12, off the image,
// and the centre row keeps only its left pixel.
TEST_F(shapes, rotated_ellipse_rounds_each_point_after_narrowing_to_single) {
  // With equal axes the angle of 1.0 does not change the shape, so the rows show only the rounding
  // of each point.
  fill_rotated_ellipse(0, 32, 32, 5.5f, 5.5f, 1.0f, 0xFFFF0000u);
  // For each row, the first x seen and the largest x.
  std::map<int, std::pair<int, int>> spans;
  for (auto [x, y] : painted(0)) {
    auto it = spans.find(y);
    if (it == spans.end())
      spans[y] = {x, x};
    else
      it->second.second = std::max(it->second.second, x);
  }
  // Row 32 keeps only x = 27; every other row is a span inside 27 to 37, over rows 27 to 37.
  const std::map<int, std::pair<int, int>> want = {
      {27, {29, 29}}, {28, {28, 35}}, {29, {27, 37}}, {30, {27, 37}},
      {31, {27, 37}}, {32, {27, 27}}, {33, {27, 37}}, {34, {27, 37}},
      {35, {27, 37}}, {36, {28, 35}}, {37, {29, 29}}};
  EXPECT_EQ(spans, want);
  // 85 = 1 + 8 + 3 × 11 + 1 + 3 × 11 + 8 + 1, the span lengths summed, so every row is one full
  // run.
  EXPECT_EQ(painted(0).size(), 85u);
}

TEST_F(shapes, rotated_ellipse_takes_its_size_from_the_larger_axis) {
  // a = 2 across and b = 9 down, with no turn.
  fill_rotated_ellipse(0, 32, 32, 2, 9, 0, 0xFFFF0000u);
  pixel_set got = painted(0);
  int top = side, bottom = -1, left = side, right = -1;
  for (auto [x, y] : got) {
    top = std::min(top, y), bottom = std::max(bottom, y);
    left = std::min(left, x), right = std::max(right, x);
  }
  // Rows 23 to 41 are 32 ± 9 and the left edge 30 is 32 - 2; the right edge only has an upper
  // bound.
  EXPECT_EQ(top, 23);
  EXPECT_EQ(bottom, 41);
  EXPECT_EQ(left, 30);
  EXPECT_LE(right, 34);
}

TEST_F(shapes, rotated_ellipse_turns_towards_growing_y) {
  // The angle is pi / 4 as a float; with y growing downward the long axis runs from upper left to
  // lower right on screen.
  fill_rotated_ellipse(0, 32, 32, 9, 2, 0.7853982f, 0xFFFF0000u);
  pixel_set got = painted(0);
  EXPECT_TRUE(got.count({37, 37}));
  EXPECT_TRUE(got.count({27, 27}));
  EXPECT_FALSE(got.count({37, 27}));
  EXPECT_FALSE(got.count({27, 37}));
}

// ------------------------------------------------------------------ fill_ellipse, draw_ellipse

struct upright_case {
  // Signed, so negative axes can be compared with positive ones.
  std::int32_t a, b;
  std::vector<int> half_heights;  // of the columns cx, cx + 1, ... cx + |a|
  // Count: for a = b = 3, columns of heights 7, 7, 5, 1 mirrored give 7 + 2 × (7 + 5 + 1) = 33.
  std::size_t pixels;
};

class shapes_filled_ellipses : public shapes, public ::testing::WithParamInterface<upright_case> {};

TEST_P(shapes_filled_ellipses, fill_columns_of_the_stated_half_heights_in_the_foreground) {
  const upright_case& c = GetParam();
  const std::int32_t cx = 30, cy = 31;
  // fill_ellipse takes no colour, so this foreground must appear on every pixel it draws.
  image_set_colors(0xFF11AA33u);
  fill_ellipse(cx, cy, c.a, c.b);
  pixel_set want;
  const int cols = static_cast<int>(c.half_heights.size());
  // Columns run from cx - (cols - 1) to cx + (cols - 1), each 2h + 1 tall, mirrored left to right.
  for (int dx = -(cols - 1); dx <= cols - 1; ++dx) {
    int h = c.half_heights[static_cast<std::size_t>(std::abs(dx))];
    for (int dy = -h; dy <= h; ++dy) want.insert({cx + dx, cy + dy});
  }
  pixel_set got = painted(0);
  EXPECT_EQ(got, want);
  EXPECT_EQ(got.size(), c.pixels);
  for (auto [x, y] : got) EXPECT_EQ(pixel(x, y), 0xFF11AA33u);
}

// b = 0 with a = 4 gives a 9-pixel row, a = 0 with b = 4 a 9-pixel column, and b = -3 the same
// pixels as b = 3; for (5, 2), 5 + 2 × (5 + 5 + 5 + 3 + 1) = 43.
INSTANTIATE_TEST_SUITE_P(axes, shapes_filled_ellipses,
                         ::testing::Values(upright_case{3, 3, {3, 3, 2, 0}, 33},
                                           upright_case{1, 5, {5, 0}, 13},
                                           upright_case{0, 4, {4}, 9},
                                           upright_case{4, 0, {0, 0, 0, 0, 0}, 9},
                                           upright_case{3, -3, {3, 3, 2, 0}, 33},
                                           upright_case{5, 2, {2, 2, 2, 2, 1, 0}, 43}));

TEST_F(shapes, draw_ellipse_of_no_width_sets_the_top_and_bottom_pixels) {
  image_set_colors(0xFF11AA33u);
  // With a = 0 only the two ends at cy ± 4 are set; the column between stays blank.
  draw_ellipse(30, 31, 0, 4);
  EXPECT_EQ(painted(0), (pixel_set{{30, 27}, {30, 35}}));
  EXPECT_EQ(pixel(30, 27), 0xFF11AA33u);
}

TEST_F(shapes, draw_ellipse_outlines_through_the_column_points) {
  const int cx = 30, cy = 31;
  image_set_colors(0xFF11AA33u);
  // The outline passes through the column ends fill_ellipse gives for (3, 3): half height 3 at cx
  // ± 1 and 2 at cx ± 2.
  draw_ellipse(cx, cy, 3, 3);
  pixel_set got = painted(0);
  for (int sx : {-1, 1})
    for (int sy : {-1, 1}) {
      EXPECT_TRUE(got.count({cx + sx, cy + 3 * sy}));
      EXPECT_TRUE(got.count({cx + 2 * sx, cy + 2 * sy}));
    }
  // The four extreme points of the outline.
  for (auto p : pixel_set{{cx + 3, cy}, {cx - 3, cy}, {cx, cy - 3}, {cx, cy + 3}})
    EXPECT_TRUE(got.count(p));
  // Every outline pixel lies in the 7 by 7 box, outside the centre 3 by 3, and has mirror images
  // across the centre column and the centre row.
  for (auto [x, y] : got) {
    EXPECT_LE(std::abs(x - cx), 3);
    EXPECT_LE(std::abs(y - cy), 3);
    EXPECT_FALSE(std::abs(x - cx) <= 1 && std::abs(y - cy) <= 1) << "inside at " << x << "," << y;
    EXPECT_TRUE(got.count({2 * cx - x, y}) && got.count({x, 2 * cy - y})) << "asymmetric";
  }
}

}  // namespace
