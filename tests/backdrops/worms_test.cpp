// The glowing worms: spawn, steering, the free test, the trail and what each call leaves behind.
#include "worms.hpp"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "critter_fixture.hpp"
#include "runtime.hpp"
#include "shared.hpp"

namespace critter_test {
namespace {

constexpr colour32 worm_colour = 0xFFA07850u;   // 160, 120, 80
constexpr colour32 glow_centre = 0xFFC89664u;   // times 1.25: 200, 150, 100
constexpr colour32 white = 0xFFFFFFFFu;
constexpr colour32 yellow = 0xFFFFFF00u;

// The worm's own looks at Escape: one before its outline, then one an attempt. Escape from
// the third look ends the call once worm 1 has moved, or at its second attempt.
constexpr int after_first_attempt = 3;

// One steering step: d + 0.8 r - 0.4 in double, narrowed to float, so r in [0, 1) moves d by at
// least -0.4 and less than 0.4.
float steered(float d, float r) {
  return static_cast<float>(static_cast<double>(d) + 0.8 * static_cast<double>(r) - 0.4);
}

// A canvas image of screen size takes the holes the worms punch, the play area is the whole screen
// and the worms other than worm 1 wait at (850, 420).
class worms_test : public critters {
 protected:
  void SetUp() override {
    critters::SetUp();
    // Holes are punched into this image in black, and tests read it with pixel(..., canvas_image).
    canvas_image = image_new(screen_width, screen_height, 32);
    set_play_area(0, 0, screen_width, screen_height);
    // The others wait in a corner the tests do not look at.
    for (int i = 2; i <= max_worms; ++i) place(i, 850, 420, 0, 0);
  }

  // Sets every field a worm uses, with worm_colour; size is also the trail length, 10 by default.
  static critter& place(int i, float x, float y, float dx, float dy, float size = 10) {
    critter& w = worms(i);
    w.x = x;
    w.y = y;
    w.dx = dx;
    w.dy = dy;
    w.size = size;
    w.colour = worm_colour;
    return w;
  }
  // Slot 1 first.
  static void trail(int i, const std::vector<std::pair<float, float>>& points) {
    // Slots are numbered from 1, so points[0] goes to slot 1, the head.
    for (std::size_t j = 0; j < points.size(); ++j) {
      worm_trail_x(i, static_cast<int>(j) + 1) = points[j].first;
      worm_trail_y(i, static_cast<int>(j) + 1) = points[j].second;
    }
  }
  // A zero flag takes the path for calls after the first.
  static void update() {
    std::int16_t flag = 0;
    update_worms(flag);
  }
};

// ------------------------------------------------------------------ spawn_worm

struct side_case {
  int side;
  float x0, x_span, y0, y_span, dx, dy;
};

class worms_spawn_side : public worms_test, public ::testing::WithParamInterface<side_case> {};

// Checks the spawn position, unit speed and length for each edge.
TEST_P(worms_spawn_side, starts_on_its_edge_moving_inward) {
  const side_case& c = GetParam();
  // A play area away from the screen's edges, so the margins come from the area.
  set_play_area(10, 20, 300, 200);
  // A marker in trail slot 1 shows spawning leaves the trail alone.
  worm_trail_x(1, 1) = 5;
  const auto v = seed_where(6, [&](const std::vector<float>& r) {
    return static_cast<int>(std::floor(r[0] * 4.0f)) == c.side;
  });
  spawn_worm(1.0f);
  const critter& w = worms(1);
  // One value, v[1], places the worm along its edge.
  EXPECT_EQ(w.x, c.x0 + c.x_span * v[1]);
  EXPECT_EQ(w.y, c.y0 + c.y_span * v[1]);
  EXPECT_EQ(w.dx, c.dx);
  EXPECT_EQ(w.dy, c.dy);
  // Length floor(11 × v[2]) + 10, from 10 to 20.
  EXPECT_EQ(w.size, std::floor(v[2] * 11.0f) + 10.0f);
  EXPECT_EQ(worm_trail_x(1, 1), 5.0f) << "the trail is not touched";
  // v[5] is next, so spawning used five values.
  EXPECT_EQ(num_rnd(), v[5]) << "five values";
}

// Play area 10, 20, 300, 200: margins at 16 and 304 across, 26 and 214 down.
INSTANTIATE_TEST_SUITE_P(sides, worms_spawn_side,
                         ::testing::Values(side_case{0, 16, 0, 26, 188, 1, 0},
                                           side_case{1, 304, 0, 26, 188, -1, 0},
                                           side_case{2, 16, 288, 26, 0, 0, 1},
                                           side_case{3, 16, 288, 214, 0, 0, -1}));

struct colour_case {
  int family, shade;
  std::int32_t red, green, blue;
};

class worms_spawn_colour : public worms_test, public ::testing::WithParamInterface<colour_case> {};

TEST_P(worms_spawn_colour, by_family_and_shade_clamped_and_opaque) {
  const colour_case& c = GetParam();
  // Family comes from r[3] and shade from r[4], each floored.
  seed_where(5, [&](const std::vector<float>& r) {
    return static_cast<int>(std::floor(r[3] * 4.0f)) == c.family &&
           static_cast<int>(std::floor(r[4] * 10.0f)) == c.shade;
  });
  spawn_worm(1.0f);
  // Alpha is always full, whatever the family.
  EXPECT_EQ(worms(1).colour, 0xFF000000u | static_cast<colour32>(c.red << 16 | c.green << 8 | c.blue));
}

// In family 0, shades 0 and 2 both give red 255, so red is clamped; from shade 3 to 9 red falls 20
// a shade (245 to 125) and green and blue 15 a shade (135 to 45).
INSTANTIATE_TEST_SUITE_P(
    families, worms_spawn_colour,
    ::testing::Values(colour_case{0, 0, 255, 180, 180}, colour_case{0, 2, 255, 150, 150},
                      colour_case{0, 3, 245, 135, 135}, colour_case{0, 9, 125, 45, 45},
                      colour_case{1, 0, 255, 230, 180}, colour_case{1, 9, 75, 95, 45},
                      colour_case{2, 0, 255, 180, 200}, colour_case{2, 9, 75, 45, 65},
                      colour_case{3, 4, 175, 120, 120}, colour_case{3, 9, 75, 45, 45}));

TEST_F(worms_test, trail_length_runs_from_10_to_20) {
  // r[2] × 11 below 1 gives the least length, 10; 10 or more gives the greatest, 20.
  seed_where(3, [](const std::vector<float>& r) { return r[2] * 11.0f < 1.0f; });
  spawn_worm(1.0f);
  EXPECT_EQ(worms(1).size, 10.0f);
  seed_where(3, [](const std::vector<float>& r) { return r[2] * 11.0f >= 10.0f; });
  spawn_worm(1.0f);
  EXPECT_EQ(worms(1).size, 20.0f);
}

TEST_F(worms_test, spawn_number_is_rounded_half_to_even_and_checked) {
  // 1.5 rounds to 2, so worm 2 is spawned and worm 1 untouched.
  spawn_worm(1.5f);
  EXPECT_NE(worms(2).size, 0.0f);
  EXPECT_EQ(worms(1).size, 0.0f);
  // One past max_worms gives error 9 and spawns worm 1 in its place.
  spawn_worm(max_worms + 1.0f);
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{9});
  EXPECT_NE(worms(1).size, 0.0f) << "the first worm stands in";
}

// ------------------------------------------------------------------ the first call

TEST_F(worms_test, first_call_spawns_worm_by_worm_clears_the_trails_and_the_flag) {
  // Spawns every worm with seed 77 to record where and in which colour each starts.
  num_randomize(77);
  std::vector<critter> spawned;
  for (int i = 1; i <= max_worms; ++i) {
    spawn_worm(static_cast<float>(i));
    spawned.push_back(worms(i));
  }
  for (int i = 1; i <= max_worms; ++i) trail(i, {{3, 4}, {5, 6}});
  // Slot 20 of the last worm shows the clearing reaches every slot, not just the length.
  worm_trail_x(max_worms, 20) = 9;
  // Reseeding with 77 makes update_worms draw the same values, so its spawns match those recorded.
  num_randomize(77);
  // Destination and source are moved to the canvas to show the call ends with both on the screen.
  image_set_dest(canvas_image);
  image_set_source(canvas_image);
  backend.escape_from = 1;
  // A nonzero flag asks for the first-call work; the call sets it back to 0.
  std::int16_t flag = -1;
  update_worms(flag);
  EXPECT_EQ(flag, 0);
  for (int i = 1; i <= max_worms; ++i) {
    EXPECT_EQ(worms(i).x, spawned[static_cast<std::size_t>(i - 1)].x) << i;
    EXPECT_EQ(worms(i).colour, spawned[static_cast<std::size_t>(i - 1)].colour) << i;
    // Every slot, 1 to 20, is zero after the first call.
    for (int j = 1; j <= 20; ++j) EXPECT_EQ(worm_trail_x(i, j) + worm_trail_y(i, j), 0.0f) << i << " " << j;
  }
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), 0);
  // Escape was held at worm 1's first look: its hole, and nothing else anywhere.
  const critter& first = worms(1);
  EXPECT_EQ(pixel(to_i32(first.x), to_i32(first.y), canvas_image), black);
  // 129 black pixels, the count of one radius-6 disc, so only worm 1's hole was punched before
  // Escape.
  EXPECT_EQ(pixels_of(black, canvas_image).size(), 129u) << "one disc of radius 6";
  EXPECT_TRUE(pixels_of(black).empty()) << "no outline";
}

TEST_F(worms_test, first_call_goes_on_to_punch_every_worm_at_its_start) {
  num_randomize(78);
  // No Escape is scripted, so the call runs through every worm.
  std::int16_t flag = 1;
  update_worms(flag);
  // Reseeding and respawning give the positions the call used.
  num_randomize(78);
  for (int i = 1; i <= max_worms; ++i) spawn_worm(static_cast<float>(i));
  for (int i = 1; i <= max_worms; ++i)
    EXPECT_EQ(pixel(to_i32(worms(i).x), to_i32(worms(i).y), canvas_image), black) << i;
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), 0);
}

TEST_F(worms_test, a_worm_that_never_moved_is_not_drawn_but_punches_its_hole) {
  // The trail is left empty, so there is nothing to draw on the screen.
  place(1, 300, 200, 1, 0);
  image_set_dest(canvas_image);
  update();
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(pixel(300, 200, canvas_image), black);
  // The hole has radius 6: x 306 is black and 307 is not.
  EXPECT_EQ(pixel(306, 200, canvas_image), black);
  EXPECT_EQ(pixel(307, 200, canvas_image), 0u);
  // The screen row through the worm stays blank.
  for (int x = 280; x <= 320; ++x) EXPECT_EQ(pixel(x, 200), 0u) << x;
}

// ------------------------------------------------------------------ moving and drawing

TEST_F(worms_test, a_move_shifts_the_trail_and_the_head_glows_on_top) {
  place(1, 300, 200, 1, 0);
  trail(1, {{300, 200}, {296, 200}, {292, 200}});
  // Slots past the length are never read or drawn.
  worm_trail_x(1, 11) = 600;
  worm_trail_y(1, 11) = 300;
  // A first value below 0.15 lets the worm try a step; r[1] at 0.3 or more steers dy rather than
  // dx.
  const auto v = seed_where(3, [](const std::vector<float>& r) { return r[0] < 0.15f && r[1] >= 0.3f; });
  backend.escape_from = after_first_attempt;
  update();
  // dy starts at 0 and is steered by v[2]; the step is twice the speed, so x goes from 300 to 302.
  const float ny = 200.0f + 2.0f * steered(0, v[2]);
  EXPECT_EQ(worms(1).x, 302.0f);
  EXPECT_EQ(worms(1).y, ny);
  // The new head enters slot 1 and each slot moves down one; slot 4 takes 292 and slot 5 stays 0,
  // as slot 3 was the last filled.
  const float want_x[] = {302, 300, 296, 292, 0};
  const float want_y[] = {ny, 200, 200, 200, 0};
  for (int j = 1; j <= 5; ++j) {
    EXPECT_EQ(worm_trail_x(1, j), want_x[j - 1]) << j;
    EXPECT_EQ(worm_trail_y(1, j), want_y[j - 1]) << j;
  }
  // Slot 11 is past the length of 10 and keeps its marker.
  EXPECT_EQ(worm_trail_x(1, 11), 600.0f);
  // Tail first: every older centre lies under a ring of the next newer disc.
  EXPECT_EQ(pixels_of(glow_centre), (pixel_set{{302, to_i32(ny)}}));
  // The outline, radius 8, at the slots as they were.
  EXPECT_EQ(pixel(284, 200), black);
  EXPECT_EQ(pixel(283, 200), 0u);
  EXPECT_EQ(pixel(600, 300), 0u);
  // The hole where the head stood before the move.
  EXPECT_EQ(pixel(300, 200, canvas_image), black);
  // The radius-6 hole does not reach 308.
  EXPECT_EQ(pixel(308, 200, canvas_image), 0u);
}

TEST_F(worms_test, a_worm_that_does_not_move_is_redrawn_tail_first) {
  place(1, 300, 200, 1, 0);
  trail(1, {{300, 200}, {296, 200}, {292, 200}});
  worm_trail_x(1, 11) = 600;
  worm_trail_y(1, 11) = 300;
  // A first value of 0.15 or more: the worm takes no step this call.
  seed_where(1, [](const std::vector<float>& r) { return r[0] >= 0.15f; });
  backend.escape_from = 2;  // the second worm's look
  update();
  EXPECT_EQ(worms(1).x, 300.0f);
  // No move, so the trail is not shifted.
  EXPECT_EQ(worm_trail_x(1, 2), 296.0f);
  // Only the head carries the glow centre colour.
  EXPECT_EQ(pixels_of(glow_centre), (pixel_set{{300, 200}}));
  EXPECT_EQ(pixel(600, 300), 0u);
  EXPECT_EQ(pixel(284, 200), black) << "outline of slot 3";
  EXPECT_EQ(pixel(283, 200), 0u);
}

struct cap_case {
  bool steer_x;
  float want_dx, want_dy;  // after the steering
  bool halved;
};

class worms_speed_cap : public worms_test, public ::testing::WithParamInterface<cap_case> {};

// Checks that the speed is halved only when its squared length exceeds 2.
TEST_P(worms_speed_cap, halves_only_above_2) {
  const cap_case& c = GetParam();
  float start = 0;
  // The search also works out a start speed that steering by r[2] turns into exactly the wanted
  // value, kept only if the float result matches.
  seed_where(3, [&](const std::vector<float>& r) {
    if (!(r[0] < 0.15f && (r[1] < 0.3f) == c.steer_x)) return false;
    const float target = c.steer_x ? c.want_dx : c.want_dy;
    start = static_cast<float>(static_cast<double>(target) - (0.8 * static_cast<double>(r[2]) - 0.4));
    return steered(start, r[2]) == target;
  });
  place(1, 480, 240, c.steer_x ? start : c.want_dx, c.steer_x ? c.want_dy : start);
  backend.escape_from = after_first_attempt;
  update();
  // (1, 1) gives dx² + dy² = 2 and is kept, (1.2, 1) gives 2.44 and is halved, (0.6, 1.2) gives
  // 1.8 and is kept, (1, 1.0000001) is just over 2 and is halved.
  const float k = c.halved ? 0.5f : 1.0f;
  EXPECT_EQ(worms(1).dx, c.want_dx * k);
  EXPECT_EQ(worms(1).dy, c.want_dy * k);
  // The step is twice the capped speed.
  EXPECT_EQ(worms(1).x, 480.0f + 2.0f * (c.want_dx * k));
}

INSTANTIATE_TEST_SUITE_P(speeds, worms_speed_cap,
                         ::testing::Values(cap_case{false, 1, 1, false}, cap_case{true, 1, 1, false},
                                           cap_case{true, 1.2f, 1, true}, cap_case{false, 1, 1.2f, true},
                                           cap_case{true, 0.6f, 1.2f, false}, cap_case{true, 1, 1.0000001f, true}));

// ------------------------------------------------------------------ blocked steps

struct bounce_case {
  float x, y, dx, dy;
  bool steer_x, bounce_x;
  int sign;  // the extra value's verdict for a zero component: +1, -1, 0 for none drawn
};

class worms_bounce : public worms_test, public ::testing::WithParamInterface<bounce_case> {};

// Checks that a blocked step turns one speed component and leaves the worm where it was.
TEST_P(worms_bounce, turns_one_component_and_keeps_it) {
  const bounce_case& c = GetParam();
  // r[3] picks the component to turn, r[4] the sign for a zero component.
  const auto v = seed_where(6, [&](const std::vector<float>& r) {
    return r[0] < 0.15f && (r[1] < 0.3f) == c.steer_x && (r[3] > 0.5f) == c.bounce_x &&
           (c.sign == 0 || (r[4] > 0.5f) == (c.sign > 0));
  });
  place(1, c.x, c.y, c.dx, c.dy);
  backend.escape_from = after_first_attempt;
  update();
  // Expected speed: steer one component, then negate the bounced one, or set it to the drawn ±1 if
  // it was zero.
  float dx = c.steer_x ? steered(c.dx, v[2]) : c.dx;
  float dy = c.steer_x ? c.dy : steered(c.dy, v[2]);
  float& turned = c.bounce_x ? dx : dy;
  turned = c.sign != 0 ? static_cast<float>(c.sign) : -turned;
  EXPECT_EQ(worms(1).dx, dx);
  EXPECT_EQ(worms(1).dy, dy);
  // A blocked attempt takes no step.
  EXPECT_EQ(worms(1).x, c.x) << "no step";
  EXPECT_EQ(worms(1).y, c.y);
  // Escape came at the third look, so worm 1 made exactly one attempt.
  EXPECT_EQ(backend.looks, after_first_attempt);
  // Four values an attempt, five when a zero component needs a sign.
  EXPECT_EQ(num_rnd(), v[c.sign != 0 ? 5 : 4]) << "the values of one attempt";
  // The hole is still punched where the worm stands.
  EXPECT_EQ(pixel(to_i32(c.x), to_i32(c.y), canvas_image), black);
  EXPECT_EQ(pixel(850, 420, canvas_image), 0u) << "the other worms wait for the next frame";
}

// At the bottom or right margin, heading out of the area.
INSTANTIATE_TEST_SUITE_P(
    cases, worms_bounce,
    ::testing::Values(bounce_case{480, 474, 0.5f, 0.5f, false, false, 0},
                      bounce_case{480, 474, 0.5f, 0.5f, false, true, 0},
                      bounce_case{480, 474, 0, 0.5f, false, true, 1},
                      bounce_case{480, 474, 0, 0.5f, false, true, -1},
                      bounce_case{954, 240, 0.5f, 0, true, false, 1},
                      bounce_case{954, 240, 0.5f, 0, true, false, -1}));

struct margin_case {
  float area_x, area_y, area_w, area_h;
  float x, y, dx, dy;
  bool steer_x;  // the other component is the one tested
  bool free;
};

class worms_margin : public worms_test, public ::testing::WithParamInterface<margin_case> {};

TEST_P(worms_margin, includes_its_limits) {
  const margin_case& c = GetParam();
  set_play_area(c.area_x, c.area_y, c.area_w, c.area_h);
  seed_where(3, [&](const std::vector<float>& r) { return r[0] < 0.15f && (r[1] < 0.3f) == c.steer_x; });
  place(1, c.x, c.y, c.dx, c.dy);
  backend.escape_from = after_first_attempt;
  // The moved coordinate is compared with one step of twice the speed along the tested component.
  update();
  if (c.steer_x)
    EXPECT_EQ(worms(1).y == c.y + 2.0f * c.dy, c.free);
  else
    EXPECT_EQ(worms(1).x == c.x + 2.0f * c.dx, c.free);
}

// In the 960 by 480 area a step to x 6 is free and to 5.5 blocked, to 954 free and 954.5 blocked;
// in (100, 50, 400, 300) the limits are 106 and 494 across, 56 and 344 down, each included.
INSTANTIATE_TEST_SUITE_P(
    limits, worms_margin,
    ::testing::Values(margin_case{0, 0, 960, 480, 8, 240, -1, 0, false, true},
                      margin_case{0, 0, 960, 480, 7.5f, 240, -1, 0, false, false},
                      margin_case{0, 0, 960, 480, 952, 240, 1, 0, false, true},
                      margin_case{0, 0, 960, 480, 952.5f, 240, 1, 0, false, false},
                      margin_case{0, 0, 960, 480, 480, 8, 0, -1, true, true},
                      margin_case{0, 0, 960, 480, 480, 472, 0, 1, true, true},
                      margin_case{0, 0, 960, 480, 480, 472.5f, 0, 1, true, false},
                      margin_case{100, 50, 400, 300, 108, 200, -1, 0, false, true},
                      margin_case{100, 50, 400, 300, 107.5f, 200, -1, 0, false, false},
                      margin_case{100, 50, 400, 300, 492, 200, 1, 0, false, true},
                      margin_case{100, 50, 400, 300, 492.5f, 200, 1, 0, false, false},
                      margin_case{100, 50, 400, 300, 300, 58, 0, -1, true, true},
                      margin_case{100, 50, 400, 300, 300, 57.5f, 0, -1, true, false},
                      margin_case{100, 50, 400, 300, 300, 342, 0, 1, true, true},
                      margin_case{100, 50, 400, 300, 300, 342.5f, 0, 1, true, false}));

struct scan_case {
  bool row;      // a white row across the block, else a white column down it
  float start;   // the head's coordinate across the line; the step is 0.5, so plus 1
  int line;      // the line's row or column
  colour32 colour;
  bool blocked;
};

class worms_scan : public worms_test, public ::testing::WithParamInterface<scan_case> {};

TEST_P(worms_scan, reads_13_by_13_pixels_rounded_half_to_even) {
  const scan_case& c = GetParam();
  // A 61-pixel line from 170 to 230 crosses the 13 by 13 block the worm reads.
  for (int k = 170; k <= 230; ++k) set_pixel(c.row ? k : c.line, c.row ? c.line : k, c.colour);
  // Steering goes to the zero component, so the 0.5 step towards the line is unchanged.
  seed_where(3, [&](const std::vector<float>& r) { return r[0] < 0.15f && (r[1] < 0.3f) == c.row; });
  if (c.row)
    place(1, 200, c.start, 0, 0.5f);
  else
    place(1, c.start, 200, 0.5f, 0);
  backend.escape_from = after_first_attempt;
  update();
  // The step of 2 × 0.5 = 1 carries the head from start to start + 1 when free.
  const float moved_along = c.row ? worms(1).y : worms(1).x;
  // Exact white and exact yellow block; 0xFFFFFFFE, 0x7FFFFFFF and 0xFFFF00FF do not.
  EXPECT_EQ(moved_along != c.start, !c.blocked);
}

// Heads at 200.5 read rows (or columns) 194, 196, ..., 206 only; heads at 200 read 194 to 206.
INSTANTIATE_TEST_SUITE_P(
    lines, worms_scan,
    ::testing::Values(scan_case{true, 199.5f, 193, white, false}, scan_case{true, 199.5f, 194, white, true},
                      scan_case{true, 199.5f, 195, white, false}, scan_case{true, 199.5f, 196, white, true},
                      scan_case{true, 199.5f, 205, white, false}, scan_case{true, 199.5f, 206, white, true},
                      scan_case{true, 199.5f, 207, white, false}, scan_case{true, 199, 193, white, false},
                      scan_case{true, 199, 194, white, true}, scan_case{true, 199, 195, white, true},
                      scan_case{true, 199, 206, white, true}, scan_case{true, 199, 207, white, false},
                      scan_case{false, 199.5f, 194, white, true}, scan_case{false, 199.5f, 195, white, false},
                      scan_case{false, 199.5f, 206, white, true}, scan_case{false, 199.5f, 207, white, false},
                      scan_case{true, 199, 200, yellow, true}, scan_case{true, 199, 200, 0xFFFFFFFEu, false},
                      scan_case{true, 199, 200, 0x7FFFFFFFu, false},
                      scan_case{true, 199, 200, 0xFFFF00FFu, false}));

// With a longer trail its own outline could clear the text round its head.
TEST_F(worms_test, a_boxed_in_worm_gives_up_after_the_bound_and_stays_drawn) {
  // The whole screen is white, so every step is blocked.
  fill(0, white);
  place(1, 480, 240, 1, 0);
  trail(1, {{480, 240}});
  seed_where(1, [](const std::vector<float>& r) { return r[0] < 0.15f; });
  // Escape waits until every attempt of worm 1 has been used.
  backend.escape_from = 1 + worm_move_attempts + 2;  // the second worm's look
  update();
  EXPECT_EQ(backend.looks, 1 + worm_move_attempts + 2);
  EXPECT_EQ(worms(1).x, 480.0f);
  EXPECT_EQ(worms(1).y, 240.0f);
  // Slot 2 is still zero: the trail never shifted.
  EXPECT_EQ(worm_trail_x(1, 2), 0.0f);
  EXPECT_EQ(pixels_of(glow_centre), (pixel_set{{480, 240}}));
  EXPECT_EQ(pixel(472, 240), black) << "outline";
  // Worm 2's hole at its waiting place shows the call went on to the next worm.
  EXPECT_EQ(pixel(850, 420, canvas_image), black) << "the next worm's turn came";
}

// A worm in a channel 15 pixels high, heading out of it, finds a free step in a tenth of the
// bound whatever the values.
TEST_F(worms_test, a_worm_in_a_narrow_channel_finds_its_way) {
  fill(0, white);
  // Clears rows 193 to 207, a 15-row channel across the screen.
  for (int y = 193; y <= 207; ++y)
    for (int x = 0; x < screen_width; ++x) set_pixel(x, y, 0);
  int seeds = 0;
  for (std::uint32_t seed = 1; seeds < 300; ++seed) {
    // Only seeds whose first value is below 0.15, so worm 1 tries a step.
    if (ahead(seed, 1)[0] >= 0.15f) continue;
    ++seeds;
    // Heading mostly downward, out of the channel.
    place(1, 480, 200, 0.3f, 1.0f);
    // Looks are counted across rounds, so they are reset each time.
    backend.looks = 0;
    // Escape arrives after a tenth of the attempts.
    backend.escape_from = 1 + worm_move_attempts / 10 + 1;
    update();
    EXPECT_NE(worms(1).x, 480.0f) << "seed " << seed;
  }
}

// ------------------------------------------------------------------ Escape

TEST_F(worms_test, escape_before_the_outline_leaves_the_screen_alone) {
  place(1, 300, 200, 1, 0);
  trail(1, {{300, 200}});
  // Escape at the first look, before worm 1's outline.
  backend.escape_from = 1;
  const float next = ahead(5, 1)[0];
  update();
  // The hole is punched before the first look; worm 2's is not reached.
  EXPECT_EQ(pixel(300, 200, canvas_image), black);
  EXPECT_EQ(pixel(850, 420, canvas_image), 0u);
  EXPECT_TRUE(pixels_of(black).empty());
  // The next value is the one seed 5 gives first, so no value was used.
  EXPECT_EQ(num_rnd(), next) << "nothing drawn at random";
  EXPECT_EQ(image_dest(), 0);
}

}  // namespace
}  // namespace critter_test
