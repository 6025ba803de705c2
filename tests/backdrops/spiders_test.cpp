// The spiders: where one enters, the leg phase, a drawn spider's parts and one leg segment.
#include "spiders.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <numbers>
#include <vector>

#include "critter_fixture.hpp"
#include "runtime.hpp"
#include "shapes.hpp"
#include "shared.hpp"

namespace critter_test {
namespace {

using spiders_test = critters;

// Opaque colour from three channels.
colour32 rgb(int r, int g, int b) { return image_rgb32(r, g, b); }

// ------------------------------------------------------------------ spawn_spider

struct entry_case {
  // Edge index, as taken from floor(4 × r[4]).
  int side;
  float x_lo, x_hi, y_lo, y_hi;  // y_lo == y_hi: on that line
  int dx_sign, dy_sign;          // 0: either
};

class spiders_entry : public spiders_test, public ::testing::WithParamInterface<entry_case> {};

// Checks the spawn position, speeds and size on each of the four edges.
TEST_P(spiders_entry, on_its_edge_heading_in) {
  const entry_case& c = GetParam();
  // Each edge is checked with the along-edge speed drawn negative and positive, decided by r[1] <
  // 0.5.
  for (const bool negative : {true, false}) {
    // The seed is chosen so the first ten upcoming values meet the predicate; v holds those
    // values.
    const auto v = seed_where(10, [&](const std::vector<float>& r) {
      return static_cast<int>(std::floor(4.0f * r[4])) == c.side && (r[1] < 0.5f) == negative;
    });
    const std::int16_t i = 3;
    spawn_spider(i);
    EXPECT_EQ(i, 3);
    const critter& s = spiders(3);
    EXPECT_GE(s.x, c.x_lo);
    EXPECT_LE(s.x, c.x_hi);
    EXPECT_GE(s.y, c.y_lo);
    EXPECT_LE(s.y, c.y_hi);
    // Along the top or bottom the position is 60 + 840 × v[5], so 60 to 900; along the left or
    // right it is 60 + 360 × v[5], so 60 to 420.
    const float along = c.side < 2 ? 60.0f + 840.0f * v[5] : 60.0f + 360.0f * v[5];
    EXPECT_EQ(c.side < 2 ? s.x : s.y, along);
    // The component along the edge keeps the sign drawn; the other points inward.
    const float kept = c.side < 2 ? s.dx : s.dy;
    const float turned = c.side < 2 ? s.dy : s.dx;
    EXPECT_EQ(kept < 0, negative);
    // The speed across the edge points into the screen: down from the top, up from the bottom,
    // right from the left, left from the right.
    EXPECT_EQ(turned > 0, (c.side < 2 ? c.dy_sign : c.dx_sign) > 0);
    EXPECT_GE(std::fabs(s.dx), 2.5f);
    EXPECT_LT(std::fabs(s.dx), 4.0f);
    EXPECT_GE(s.size, 0.2f);
    EXPECT_LT(s.size, 0.6f);
    // size = 0.4 × v[0] + 0.2, worked in double and narrowed, so it lies in [0.2, 0.6).
    EXPECT_EQ(s.size, static_cast<float>(0.4 * static_cast<double>(v[0]) + 0.2));
    // The across speed's magnitude is (2 × v[3] × size + 2) × 1.25; with size 0.4 and v[3] = 0.5
    // that is 2.4 × 1.25 = 3.0.
    EXPECT_EQ(std::fabs(s.dy), static_cast<float>(static_cast<double>(2.0f * v[3] * s.size + 2.0f) * 1.25));
    // The next value is v[9], so the spawn used exactly v[0] to v[8].
    EXPECT_EQ(num_rnd(), v[9]) << "nine values";
  }
}

// The top edge is at y 0, the bottom at 480, the left at x 0, the right at 960.
INSTANTIATE_TEST_SUITE_P(sides, spiders_entry,
                         ::testing::Values(entry_case{0, 60, 900, 0, 0, 0, 1}, entry_case{1, 60, 900, 480, 480, 0, -1},
                                           entry_case{2, 0, 0, 60, 420, 1, 0}, entry_case{3, 960, 960, 60, 420, -1, 0}));

TEST_F(spiders_test, colour_is_a_dark_red_brown_from_the_last_three_values) {
  for (std::uint32_t seed = 1; seed <= 200; ++seed) {
    const auto v = ahead(seed, 9);
    spawn_spider(1);
    // Red is 90 × v[6] + 30, from 30 to 120.
    const std::int32_t base = to_i32(90.0f * v[6] + 30.0f);
    const colour32 c = spiders(1).colour;
    EXPECT_EQ(c >> 24, 255u);
    EXPECT_EQ(image_red32(c), base);
    // Blue comes from v[7] and green from v[8], each a share of the red: blue at most a quarter,
    // green at most half, hence the bounds of 30 and 60.
    EXPECT_EQ(image_blue32(c), to_i32(static_cast<double>(v[7]) * 0.25 * base)) << "blue is drawn first";
    EXPECT_EQ(image_green32(c), to_i32(static_cast<double>(v[8]) * 0.5 * base));
    EXPECT_LE(image_green32(c), 60);
    EXPECT_LE(image_blue32(c), 30);
  }
}

// Number 6 is out of range: error 9 is reported and spider 1 is placed in its stead.
TEST_F(spiders_test, a_number_outside_the_array_places_the_first_spider) {
  spawn_spider(6);
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{9});
  EXPECT_NE(spiders(1).size, 0.0f);
}

// ------------------------------------------------------------------ the leg phase

// Spider of scale 2 at (300, 240) facing right: each knee 40 pixels from the head centre
// (320, 240), far enough from the others to tell a lifted one from its resting place.
TEST_F(spiders_test, the_phase_steps_by_3_and_lifts_one_leg_at_a_time) {
  // Each draw_spider adds 3 to the phase, wrapping within 1 to 16 (15 → 2, 13 → 16), so sixteen
  // calls visit every phase once.
  const int phases[16] = {3, 6, 9, 12, 15, 2, 5, 8, 11, 14, 1, 4, 7, 10, 13, 16};
  // Knee angles at rest in units of pi: legs 1 to 4 on one side, legs 5 to 8 mirrored.
  const double rest[8] = {0.18, 0.36, 0.54, 0.72, -0.18, -0.36, -0.54, -0.72};
  // A lifted knee sits 0.1 pi nearer the facing direction than at rest.
  const double lifted[8] = {0.08, 0.26, 0.44, 0.62, -0.08, -0.26, -0.44, -0.62};
  const colour32 colour = rgb(30, 0, 0);
  // Knee colour, looked for at either place of each leg.
  const colour32 middle = rgb(65, 17, 8);
  auto knee = [](double turn) {
    return std::pair<int, int>{to_i32(320.0 + 40.0 * std::cos(turn * std::numbers::pi)),
                               to_i32(240.0 + 40.0 * std::sin(turn * std::numbers::pi))};
  };
  for (int call = 0; call < 16; ++call) {
    fill_image(0, 0);
    draw_spider(300, 240, 2.0f, 0.0f, colour);
    // ASSERT stops at the first wrong phase, since every later call would disagree too.
    ASSERT_EQ(spider_leg_phase, phases[call]) << "call " << call + 1;
    for (int leg = 1; leg <= 8; ++leg) {
      // A leg is up only when the phase equals its number, so phases 9 to 16 lift none.
      const bool up = leg == spider_leg_phase;
      const auto [ux, uy] = knee(lifted[leg - 1]);
      const auto [rx, ry] = knee(rest[leg - 1]);
      EXPECT_EQ(pixel(ux, uy) == middle, up) << "call " << call + 1 << " leg " << leg;
      EXPECT_EQ(pixel(rx, ry) == middle, !up) << "call " << call + 1 << " leg " << leg;
    }
  }
}

// ------------------------------------------------------------------ a drawn spider

TEST_F(spiders_test, scale_half_at_100_100_facing_right) {
  // Leg 1's toe step 5.
  seed_where(1, [](const std::vector<float>& r) { return r[0] >= 0.5f && r[0] < 0.625f; });
  draw_spider(100, 100, 0.5f, 0.0f, rgb(30, 0, 0));
  // The phase starts at 0 and one call makes it 3, so leg 1 rests.
  EXPECT_EQ(spider_leg_phase, 3) << "leg 1 rests";
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), 0);
  // Head: radius 5 round (105, 100), under the abdomen's tip at 101.
  EXPECT_EQ(pixel(102, 100), rgb(10, 0, 0));
  EXPECT_EQ(pixel(105, 95), rgb(10, 0, 0));
  EXPECT_EQ(pixel(101, 100), rgb(30, 0, 0));
  // Eyes: radius 1 at (111, 98) and (111, 102), the only black.
  pixel_set eyes;
  for (const auto& [x, y] : {std::pair{111, 98}, std::pair{111, 102}})
    for (const auto& [ex, ey] : {std::pair{0, 0}, {-1, 0}, {1, 0}, {0, -1}, {0, 1}}) eyes.insert({x + ex, y + ey});
  // Black comes only from the eyes, two five-pixel plus shapes.
  EXPECT_EQ(pixels_of(black), eyes);
  // Abdomen: centre (91, 100), semi-axes 10 and 7, drawn last over all the rest.
  const pixel_set spider = pixels_of(rgb(30, 0, 0));
  fill_image(0, 0);
  // An abdomen drawn alone at angle pi covers exactly the pixels the spider had in its colour, so
  // no other part ends in that colour.
  fill_rotated_ellipse(0, 91, 100, 10, 7, std::numbers::pi_v<float>, rgb(30, 0, 0));
  EXPECT_EQ(spider, pixels_of(rgb(30, 0, 0)));
  fill_image(0, 0);
  // Same seed and phase 0 again, so the spider is drawn as before, now to look at leg 1.
  seed_where(1, [](const std::vector<float>& r) { return r[0] >= 0.5f && r[0] < 0.625f; });
  spider_leg_phase = 0;
  draw_spider(100, 100, 0.5f, 0.0f, rgb(30, 0, 0));
  // Leg 1: upper segment, knee (113.44, 105.36), foot (127.76, 109.84), toe (142.73, 110.72).
  EXPECT_EQ(pixel(111, 104), rgb(50, 10, 5));
  EXPECT_EQ(pixel(113, 105), rgb(65, 17, 8));
  EXPECT_EQ(pixel(128, 110), rgb(80, 25, 12));
  EXPECT_EQ(pixel(143, 111), rgb(80, 25, 12));
  EXPECT_EQ(pixel(144, 111), 0u);
}

TEST_F(spiders_test, draws_eight_values_one_a_leg) {
  // Nine upcoming values; after one spider the next is v[8], so eight were used.
  const auto v = ahead(41, 9);
  draw_spider(300, 240, 0.4f, 1.0f, rgb(60, 30, 15));
  EXPECT_EQ(num_rnd(), v[8]);
}

TEST_F(spiders_test, scale_quarter_has_a_head_of_radius_2_and_one_pixel_eyes) {
  draw_spider(100, 100, 0.25f, 0.0f, rgb(30, 0, 0));
  // Head centre (102.5, 100) goes to 102 and its radius 2.5 to 2.
  EXPECT_EQ(pixel(104, 100), rgb(10, 0, 0));
  EXPECT_NE(pixel(105, 100), rgb(10, 0, 0));
  EXPECT_EQ(pixel(102, 98), rgb(10, 0, 0));
  EXPECT_NE(pixel(102, 97), rgb(10, 0, 0));
  // Eyes of radius below one are single pixels.
  EXPECT_EQ(pixels_of(black), (pixel_set{{106, 99}, {106, 101}}));
}

TEST_F(spiders_test, a_transparent_colour_still_gives_an_opaque_spider) {
  // A colour with alpha 0 still gives an opaque abdomen and head.
  draw_spider(100, 100, 0.5f, 0.0f, 0x001E0000u);
  EXPECT_EQ(pixel(91, 100), rgb(30, 0, 0));
  EXPECT_EQ(pixel(102, 100), rgb(10, 0, 0));
}

// ------------------------------------------------------------------ draw_limb

struct limb_case {
  float x1, y1, r1, x2, y2, r2;
  std::int16_t quad[8];     // P1, P2, P3, P4
  // Circle radii at the two ends, as the limb rounds r1 and r2.
  std::int32_t radii[2];
};

class spiders_limb : public spiders_test, public ::testing::WithParamInterface<limb_case> {};

// Checks that a limb is exactly the quad through its side points plus a circle at each end.
TEST_P(spiders_limb, is_the_quad_of_its_side_points_and_two_circles) {
  const limb_case& c = GetParam();
  const colour32 colour = rgb(90, 40, 20);
  draw_limb(c.x1, c.y1, c.r1, c.x2, c.y2, c.r2, colour);
  const pixel_set got = pixels_of(colour);
  EXPECT_EQ(image_dest(), 0);
  // The screen is cleared so the reference drawing starts blank.
  fill_image(0, 0);
  const std::int16_t* q = c.quad;
  fill_quad(q[0], q[1], q[2], q[3], q[4], q[5], q[6], q[7], colour);
  // End centres are rounded with to_i32.
  fill_circle(to_i32(c.x1), to_i32(c.y1), c.radii[0], colour);
  fill_circle(to_i32(c.x2), to_i32(c.y2), c.radii[1], colour);
  EXPECT_EQ(got, pixels_of(colour));
}

// From (0, 0) radius 2 to (10, 0) radius 1, moved to (20, 30); a slant one; and the segment
// ends of a spider of scale 0.5, where 1.5 goes to 2 and 0.5 to 0.
INSTANTIATE_TEST_SUITE_P(
    limbs, spiders_limb,
    ::testing::Values(limb_case{20, 30, 2, 30, 30, 1, {20, 32, 20, 28, 30, 31, 30, 29}, {2, 1}},
                      limb_case{20, 20, 3, 40, 40, 2, {18, 22, 22, 18, 39, 41, 41, 39}, {3, 2}},
                      limb_case{20, 30, 1.5f, 40, 30, 1, {20, 32, 20, 28, 40, 31, 40, 29}, {2, 1}},
                      limb_case{20, 30, 1, 40, 30, 0.5f, {20, 31, 20, 29, 40, 30, 40, 30}, {1, 0}},
                      limb_case{20, 30, 0.5f, 40, 30, 0.5f, {20, 30, 20, 30, 40, 30, 40, 30}, {0, 0}}));

TEST_F(spiders_test, a_limb_too_far_for_16_bits_is_an_overflow_not_a_crash) {
  // Both ends lie past the 32767 a 16-bit coordinate can hold.
  draw_limb(40000, 10, 1, 40010, 10, 1, rgb(90, 40, 20));
  const auto errors = backend.error_numbers();
  ASSERT_FALSE(errors.empty());
  // Every reported error is 6, and the destination is back on the screen.
  for (int e : errors) EXPECT_EQ(e, 6);
  EXPECT_EQ(image_dest(), 0);
}

}  // namespace
}  // namespace critter_test
