// The bats: placing, the spiral and the drift, the life cycle, the wing beat, and the drawn
// pixels against one filled box per set cell.
#include "bats.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "critter_fixture.hpp"
#include "runtime_fixture.hpp"
#include "shared.hpp"

namespace {

using critter_test::ahead;

// painted() searches for this colour, so it has to be the colour the bat drawing paints; otherwise
// every drawing looks empty.
constexpr colour32 bat_colour = 0xFF1E0A05;
// The overlay and the reference start in this colour and return to it, so any pixel of another
// colour was painted.
constexpr colour32 sky = 0xFF000080;

class bats_test : public runtime_fixture {
 protected:
  image_handle overlay = 0;

  // The overlay is made the destination after the shared variables are reset, so the bat calls
  // draw on it rather than on the screen.
  void SetUp() override {
    new_screen(screen_width, screen_height);
    reset_shared_variables();
    overlay = image_new(overlay_width, overlay_height, 32);
    image_set_dest(overlay);
    fill_image(overlay, sky);
  }
  void TearDown() override { image_free(overlay); }

  // Rows of '1' and '0' from the top; rows not given are 0.
  static void set_bitmap(checked_array2<std::int16_t>& bitmap, const std::vector<std::string>& rows) {
    // Makes a 16 by 16 array indexed (column, row), so character c of string r lands at column c
    // and row r.
    bitmap.make(0, 15, 0, 15);
    for (std::size_t r = 0; r < rows.size(); ++r)
      for (std::size_t c = 0; c < rows[r].size(); ++c)
        bitmap(static_cast<int>(c), static_cast<int>(r)) = rows[r][c] == '1' ? 1 : 0;
  }
  static void fill_bitmap(checked_array2<std::int16_t>& bitmap) {
    set_bitmap(bitmap, std::vector<std::string>(16, std::string(16, '1')));
  }

  // The reference drawing: one filled box per set cell, as the bat's rules state it.
  static void draw_reference(const critter& bat) {
    // The scale is worked in double and then narrowed to float: y = 100 gives 3, y = 600 gives 0
    // and y = 680 gives -0.48.
    const float s = static_cast<float>(0.006 * static_cast<double>(600 - bat.y));
    // Wing frames 0 and 1 use bitmap a, and every other frame uses bitmap b.
    const auto& bitmap = bat.frame == 0 || bat.frame == 1 ? bat_bitmap_a : bat_bitmap_b;
    // Float counters make each offset a float product, col * s, matching the arithmetic the
    // drawing is held to.
    for (float row = 0; row <= 15; row = row + 1)
      for (float col = 0; col <= 15; col = col + 1)
        if (bitmap(col, row) != 0)
          image_line(bat.x + col * s, bat.y + row * s, s, s, line_kind_fill, image_rgb32(30, 10, 5), true);
  }

  // Painted pixels of the overlay as (x, y).
  std::vector<std::pair<int, int>> painted() const { return pixels_equal(bat_colour, overlay); }

  // Whether the overlay and the reference hold the same pixels; both are sky again after.
  bool same_then_clear(image_handle reference) {
    static const std::vector<colour32> blank(overlay_width * overlay_height, sky);
    const std::size_t bytes = blank.size() * sizeof(colour32);
    // Compares the whole buffers; the reference has to be overlay-sized.
    const bool same = std::memcmp(image_pixels(overlay), image_pixels(reference), bytes) == 0;
    // Both images are reset to sky, so the next comparison sees only the next bat.
    std::memcpy(image_pixels(overlay), blank.data(), bytes);
    std::memcpy(image_pixels(reference), blank.data(), bytes);
    return same;
  }
};

// ---------------------------------------------------------------- spawn_bat

TEST_F(bats_test, spawn_places_the_bat_from_three_random_values_and_draws_nothing) {
  bool frames[2] = {false, false};
  for (int seed = 1; seed <= 400; ++seed) {
    // r holds the values the test expects spawn_bat to draw, compared in order; the fourth should
    // be the next value left over.
    const std::vector<float> r = ahead(seed, 4);
    // Sets dx, size and colour to arbitrary values to show that spawning leaves them alone while
    // it zeroes phase.
    bats(7).dx = 3;
    bats(7).size = 4;
    bats(7).colour = 5;
    bats(7).phase = 9;
    spawn_bat(7.0f);
    const critter& bat = bats(7);
    // For example, r[0] = 0.5 gives x = 960; together these keep x in [800, 1120) and y in [600,
    // 680).
    ASSERT_EQ(bat.x, 800 + 320 * r[0]);
    ASSERT_EQ(bat.y, 600 + 80 * r[1]);
    ASSERT_EQ(bat.frame, r[2] < 0.5f ? 0 : 1);
    ASSERT_EQ(bat.phase, 0.0f);
    ASSERT_TRUE(bat.x >= 800 && bat.x < 1120 && bat.y >= 600 && bat.y < 680);
    ASSERT_EQ(bat.dx, 3.0f);
    ASSERT_EQ(bat.size, 4.0f);
    ASSERT_EQ(bat.colour, 5u);
    // Equal to the fourth value ahead, which proves exactly three values were drawn.
    ASSERT_EQ(num_rnd(), r[3]) << "three values drawn";
    frames[bat.frame] = true;
  }
  EXPECT_TRUE(frames[0] && frames[1]);
  EXPECT_TRUE(painted().empty());
}

struct number_case {
  float i;
  int element;  // the bat used
  bool error;
};

class bats_number : public bats_test, public ::testing::WithParamInterface<number_case> {};

TEST_P(bats_number, rounds_half_to_even_and_outside_0_to_10000_raises_9_using_bat_0) {
  const number_case& c = GetParam();
  spawn_bat(c.i);
  EXPECT_EQ(bats(c.element).y >= 600, true);
  EXPECT_EQ(backend.error_numbers(), c.error ? std::vector<int>{9} : std::vector<int>{});
  // Clears the boxes so the second error check sees only what update_bat raised.
  backend.boxes.clear();
  const float x = bats(c.element).x;
  update_bat(c.i);
  EXPECT_NE(bats(c.element).x, x) << "moved";
  EXPECT_EQ(backend.error_numbers(), c.error ? std::vector<int>{9} : std::vector<int>{});
}

INSTANTIATE_TEST_SUITE_P(numbers, bats_number,
                         ::testing::Values(number_case{2.5f, 2, false}, number_case{3.5f, 4, false},
                                           number_case{0.0f, 0, false}, number_case{-0.5f, 0, false},
                                           number_case{10000.0f, 10000, false},
                                           number_case{10000.5f, 10000, false},
                                           number_case{-1.0f, 0, true}, number_case{10001.0f, 0, true},
                                           number_case{-0.6f, 0, true}, number_case{1e9f, 0, true}));

// ---------------------------------------------------------------- one step

struct step_case {
  float phase, y;
  bool spiral;
};

class bats_window : public bats_test, public ::testing::WithParamInterface<step_case> {};

TEST_P(bats_window, a_spiral_step_inside_the_window_else_a_drift_step_of_two_random_values) {
  const step_case& c = GetParam();
  critter& bat = bats(3);
  bat.x = 400.25f;
  bat.y = c.y;
  bat.phase = c.phase;
  const std::vector<float> r = ahead(21, 3);
  update_bat(3.0f);
  if (c.spiral) {
    // The phase grows by a fixed step, added in double and rounded to float; the new phase then
    // drives both x and y.
    const double p = static_cast<float>(static_cast<double>(c.phase) + 0.02181661564992912);
    EXPECT_EQ(bat.phase, static_cast<float>(p));
    EXPECT_EQ(bat.x, static_cast<float>(400.25 + p * std::cos(p)));
    // y takes two roundings: first the climb is rounded to float, then the 0.2 is subtracted and
    // rounded again.
    const float climbed = static_cast<float>(static_cast<double>(c.y) + p * 0.2 * std::sin(p));
    EXPECT_EQ(bat.y, static_cast<float>(static_cast<double>(climbed) - 0.2));
    EXPECT_EQ(num_rnd(), r[0]) << "no random value";
  } else {
    EXPECT_EQ(bat.phase, c.phase);
    // A drift moves x left by 2 to 10 and y up by 1 to 7, and the value for x is drawn first.
    EXPECT_EQ(bat.x, 400.25f - (8 * r[0] + 2)) << "the value for x first";
    EXPECT_EQ(bat.y, c.y - (6 * r[1] + 1));
    EXPECT_EQ(num_rnd(), r[2]);
  }
}

const float phase_limit = 50.265484f;  // 16 pi in single

// Spiral steps need y inside (-100, 580) and a phase below the limit. Each case sits just inside
// or just on one of these edges, and (37, 650) lies outside on y alone.
INSTANTIATE_TEST_SUITE_P(
    edges, bats_window,
    ::testing::Values(step_case{0, 300, true}, step_case{0, 579.99f, true}, step_case{0, 580, false},
                      step_case{0, -99.99f, true}, step_case{0, -100, false},
                      step_case{std::nextafter(phase_limit, 0.0f), 300, true},
                      step_case{phase_limit, 300, false}, step_case{37, 650, false}));

TEST_F(bats_test, the_phase_limit_is_16_pi_rounded_to_single) {
  EXPECT_EQ(static_cast<double>(phase_limit), static_cast<double>(static_cast<float>(16 * 3.14159265358979323846)));
}

TEST_F(bats_test, kept_in_the_window_from_phase_0_the_phase_passes_the_limit_after_2305_steps) {
  critter& bat = bats(0);
  int steps = 0;
  float before = 0;
  // The bat is put back at (600, 300) before every step, so only the phase limit ends the spiral;
  // the cap of 5,000 steps stops the loop if it never does.
  while (bat.phase < phase_limit && steps < 5000) {
    bat.x = 600;
    bat.y = 300;
    before = bat.phase;
    update_bat(0.0f);
    ++steps;
  }
  EXPECT_EQ(steps, 2305);
  EXPECT_FLOAT_EQ(before, 50.264812f);
  EXPECT_FLOAT_EQ(bat.phase, 50.286629f);
  bat.y = 300;
  update_bat(0.0f);
  EXPECT_FLOAT_EQ(bat.phase, 50.286629f) << "only drifts from then on";
  EXPECT_LT(bat.y, 300.0f);
}

TEST_F(bats_test, below_minus_160_the_bat_starts_again_in_the_same_call_and_is_drawn_there) {
  set_bitmap(bat_bitmap_a, {"1"});
  set_bitmap(bat_bitmap_b, {"1"});
  critter& bat = bats(9);
  bat.x = 300;
  // At phase 30 and y = -159.5 the bat is outside the window, so it drifts up by at least 1 to
  // below -160. That uses r[0] and r[1], and placing it again uses r[2] to r[4].
  bat.y = -159.5f;
  bat.phase = 30;
  bat.frame = 6;
  const std::vector<float> r = ahead(5, 6);
  update_bat(9.0f);
  EXPECT_EQ(bat.x, 800 + 320 * r[2]);
  EXPECT_EQ(bat.y, 600 + 80 * r[3]);
  EXPECT_EQ(bat.phase, 0.0f);
  // The frame is placed at 0 or 1 from r[4], then the same call's wing beat adds 1.
  EXPECT_EQ(bat.frame, r[4] < 0.5f ? 1 : 2) << "placed at 0 or 1, then advanced";
  EXPECT_EQ(num_rnd(), r[5]);
  // The one set cell at the new place, up and to the left of its corner by at most a pixel.
  const auto dots = painted();
  ASSERT_FALSE(dots.empty());
  // At the new y, between 600 and 680, the scale runs from 0 to -0.48, so the single cell's box
  // lies within a pixel of the corner.
  for (const auto& [px, py] : dots) {
    EXPECT_LE(std::abs(px - static_cast<int>(bat.x)), 1);
    EXPECT_LE(std::abs(py - static_cast<int>(bat.y)), 1);
  }
}

TEST_F(bats_test, the_wing_beat_runs_0_to_9_and_the_downstroke_shows_in_frames_0_and_1) {
  set_bitmap(bat_bitmap_a, {"1"});                                   // cell (0, 0)
  set_bitmap(bat_bitmap_b, {"", "", "", "", "", "0000000000000001"});  // cell (15, 5)
  critter& bat = bats(1);
  bat.frame = 8;
  // Starting from frame 8, each call advances the frame by 1 and 9 wraps to 0.
  const std::int16_t expected[12] = {9, 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 0};
  for (std::int16_t want : expected) {
    bat.x = 100;
    bat.y = 100;  // scale 3
    // A phase past the limit makes each step a drift, so no spiral moves the bat.
    bat.phase = 60;
    fill_image(overlay, sky);
    update_bat(1.0f);
    ASSERT_EQ(bat.frame, want);
    const auto dots = painted();
    ASSERT_FALSE(dots.empty());
    const bool downstroke = want == 0 || want == 1;
    // Cell (0, 0) lies left of x + 3, cell (15, 5) right of x + 45.
    EXPECT_EQ(static_cast<float>(dots.front().first) < bat.x + 4, downstroke) << want;
  }
}

// ---------------------------------------------------------------- the life cycle

TEST_F(bats_test, a_placed_bat_drifts_in_spirals_out_through_the_top_and_starts_again) {
  // Each seed gives one whole life, from placement to the next placement.
  for (int seed = 1; seed <= 120; ++seed) {
    SCOPED_TRACE(seed);
    num_randomize(seed);
    spawn_bat(0.0f);
    critter& bat = bats(0);
    int frames = 0, drift_before = 0, spiral_steps = 0, drift_inside = 0;
    float entry_y = 0, exit_phase = 0, start_x = 0, min_dx = 0, max_dx = 0;
    bool spiralling = false, out = false;
    for (;;) {
      const float phase = bat.phase, x = bat.x, y = bat.y;
      update_bat(0.0f);
      ++frames;
      // Drift moves the bat up and a spiral step moves y by only a few pixels, so a drop of more
      // than 500 can only be a new placement.
      if (bat.y > y + 500) break;  // placed anew
      ASSERT_LT(frames, 3000);
      // A drift leaves the phase alone, so a changed phase marks a spiral step.
      const bool spiral_step = bat.phase != phase;
      if (spiral_step) {
        if (!spiralling) {
          spiralling = true;
          // Entry comes just under the 580 edge, because drift rises 1 to 7 per step; the test
          // expects [573, 580).
          entry_y = y;
          start_x = x;
        }
        ++spiral_steps;
        min_dx = std::min(min_dx, bat.x - start_x);
        max_dx = std::max(max_dx, bat.x - start_x);
      } else if (!spiralling) {
        ++drift_before;
      } else if (!out) {
        // Drift steps after the spiral but still inside the window; the bat should leave the
        // window within 2 of them.
        if (y > -100) {
          ++drift_inside;
        } else {
          out = true;
          exit_phase = bat.phase;
        }
      }
    }
    EXPECT_GE(drift_before, 3);
    EXPECT_GE(entry_y, 573.0f);
    EXPECT_LT(entry_y, 580.0f);
    EXPECT_GE(spiral_steps, 1714);
    EXPECT_LE(spiral_steps, 1717);
    EXPECT_NEAR(exit_phase, 37.4f, 0.1f);
    EXPECT_LE(drift_inside, 2);
    EXPECT_GE(frames, 1730);
    EXPECT_LE(frames, 1770);
    // Relative to where the spiral began, x swings to about -1,720 on one side and +1,470 on the
    // other.
    EXPECT_NEAR(min_dx, -1720.0f, 30.0f);
    EXPECT_NEAR(max_dx, 1470.0f, 30.0f);
  }
  // No boxes: positions far off the overlay raise no error.
  EXPECT_TRUE(backend.boxes.empty()) << "far off the overlay, nothing to report";
}

// ---------------------------------------------------------------- drawing

struct scale_case {
  float x, y;
  std::vector<std::string> cells;  // bat_bitmap_b
  int left, top, right, bottom;    // the painted pixels fill this box exactly
};

class bats_scale : public bats_test, public ::testing::WithParamInterface<scale_case> {};

TEST_P(bats_scale, each_cell_is_one_box_of_the_scale_rounded_half_to_even) {
  const scale_case& c = GetParam();
  set_bitmap(bat_bitmap_b, c.cells);
  critter& bat = bats(4);
  bat.x = c.x;
  bat.y = c.y;
  // Frame 5 selects bitmap b.
  bat.frame = 5;
  draw_bat(4.0f);
  const auto dots = painted();
  // The count equals the box's area and every dot lies inside the box, so together the painted
  // pixels fill it exactly.
  ASSERT_EQ(dots.size(), static_cast<std::size_t>((c.right - c.left + 1) * (c.bottom - c.top + 1)));
  for (const auto& [px, py] : dots) {
    EXPECT_TRUE(px >= c.left && px <= c.right && py >= c.top && py <= c.bottom) << px << "," << py;
  }
}

const std::vector<std::string> full(16, std::string(16, '1'));

// Cases are traced in scale and offset. At 100.5 the corner rounds to 100 and at 101.5 to 102. For
// cell (15, 10) at scale -0.48, x is 50 - 7.2 = 42.8 and y is 680 - 4.8 = 675.2. Cell (3, 2) at x
// = -10 starts at -1 and is clipped to 0.
INSTANTIATE_TEST_SUITE_P(
    cases, bats_scale,
    ::testing::Values(
        // Scale 0 at y = 600: every cell fills the one pixel at the rounded corner.
        scale_case{100.5f, 600, full, 100, 600, 100, 600},
        scale_case{101.5f, 600, full, 102, 600, 102, 600},
        // Scale 3 at y = 100: cell (1, 2) from (x + 3, y + 6) to 3 pixels on, both included.
        scale_case{20, 100, {"", "", "01"}, 23, 106, 26, 109},
        // Scale -0.48 at y = 680: up and to the left, the first column rightmost.
        scale_case{50, 680, {"1"}, 50, 680, 50, 680},
        scale_case{50, 680, {"", "", "", "", "", "", "", "", "", "", "0000000000000001"}, 42, 675, 43, 675},
        scale_case{50, 680, full, 42, 672, 50, 680},
        // Partly off the left and the top edges: clipped.
        scale_case{-10, 100, {"", "", "0001"}, 0, 106, 2, 109},
        scale_case{20, -2, {"01"}, 24, 0, 27, 2}));

// Bats over the whole overlay and far past it, in every wing frame, on random bitmaps.
TEST_F(bats_test, the_fast_drawing_gives_the_pixels_of_one_box_per_set_cell) {
  const image_handle reference = image_new(overlay_width, overlay_height, 32);
  fill_image(reference, sky);
  // A fixed seed makes every run, and any failure, repeat exactly.
  std::mt19937 random(7);
  auto uniform = [&](float lo, float hi) { return std::uniform_real_distribution<float>(lo, hi)(random); };
  auto random_bitmap = [&](checked_array2<std::int16_t>& bitmap, double density) {
    bitmap.make(0, 15, 0, 15);
    std::bernoulli_distribution set(density);
    for (int c = 0; c < 16; ++c)
      for (int r = 0; r < 16; ++r) bitmap(c, r) = static_cast<std::int16_t>(set(random) ? 1 + r % 3 : 0);
  };
  std::vector<critter> states;
  // Random places in and around the overlay, with scales from -1 to 5.
  for (int k = 0; k < 1500; ++k) {
    critter b;
    b.x = uniform(-120, 1320);
    b.y = uniform(-250, 760);
    states.push_back(b);
  }
  // On pixel halves, where rounding ties decide.
  for (int k = 0; k < 300; ++k) {
    critter b;
    b.x = std::round(uniform(-80, 1280)) + 0.5f;
    b.y = std::round(uniform(-80, 780)) + 0.5f;
    states.push_back(b);
  }
  // Scale 0, nearly 0 and negative; at each edge, partly and wholly off; far off.
  const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
  const float xs[] = {-80, -60, -30, -0.5f, 0, 0.5f, 600, 1150, 1180, 1199.5f, 1200, 1260, -1750, 2900};
  const float ys[] = {-200, -90, -30, -0.5f, 0, 300, 599.9f, 600, 600.1f, 640, 680, 699.5f, 700, 702};
  for (float x : xs)
    for (float y : ys) {
      critter b;
      b.x = x;
      b.y = y;
      states.push_back(b);
    }
  // Positions far off the overlay, infinite or NaN must paint nothing and must still match the
  // reference.
  const float far[][2] = {{3e6f, 300}, {-3e6f, 300}, {500, 3e6f}, {500, -3e6f}, {1e30f, 10}, {-1e30f, 650},
                          {inf, 300}, {-inf, 300}, {500, inf}, {500, -inf}, {nan, 300}, {500, nan},
                          {-1048500, 300}, {1048500, 640}};
  for (const auto& xy : far) {
    critter b;
    b.x = xy[0];
    b.y = xy[1];
    states.push_back(b);
  }
  for (std::size_t k = 0; k < states.size(); ++k) {
    // Every 50 bats both bitmaps are drawn anew; bitmap a alternates between densities 0.7 and
    // 0.3.
    if (k % 50 == 0) {
      random_bitmap(bat_bitmap_a, k % 100 == 0 ? 0.3 : 0.7);
      random_bitmap(bat_bitmap_b, 0.2);
    }
    // The slot cycles through 0 to max_bats, so every slot is drawn from, including the last.
    critter& bat = bats(k % (max_bats + 1));
    bat = states[k];
    // k % 10 walks through all ten wing frames.
    bat.frame = static_cast<std::int16_t>(k % 10);
    image_set_dest(overlay);
    draw_bat(static_cast<float>(k % (max_bats + 1)));
    image_set_dest(reference);
    draw_reference(bat);
    // Stops at the first bat that differs, naming its position and frame.
    ASSERT_TRUE(same_then_clear(reference)) << "bat " << k << " at " << bat.x << ", " << bat.y << " frame " << bat.frame;
  }
  EXPECT_TRUE(backend.boxes.empty());
  image_free(reference);
}

// Whole lives of bats, each step's drawing against the reference at the place it reached.
TEST_F(bats_test, update_bat_draws_what_one_box_per_set_cell_gives_over_a_whole_life) {
  set_bitmap(bat_bitmap_b, {"", "", "", "", "", "", "", "0011000000011000", "1100100100100110",
                            "0000011111000000", "0000001110000000"});
  set_bitmap(bat_bitmap_a, {"", "", "", "", "", "", "", "", "0000000100000000", "0000011111100000",
                            "0000101110010000", "0001000000001000", "0010000000000100",
                            "0100000000000010", "0100000000000010"});
  const image_handle reference = image_new(overlay_width, overlay_height, 32);
  fill_image(reference, sky);
  num_randomize(3);
  for (int n = 0; n < 3; ++n) spawn_bat(static_cast<float>(n));
  // 1,800 frames is about one life per bat, which runs 1,730 to 1,770 frames in the life-cycle
  // test.
  for (int frame = 0; frame < 1800; ++frame)
    for (int n = 0; n < 3; ++n) {
      image_set_dest(overlay);
      update_bat(static_cast<float>(n));
      image_set_dest(reference);
      draw_reference(bats(n));
      ASSERT_TRUE(same_then_clear(reference)) << "bat " << n << " frame " << frame << " at " << bats(n).x << ", " << bats(n).y;
    }
  image_free(reference);
}

TEST_F(bats_test, drawing_leaves_the_destination_and_its_colours_as_they_were) {
  fill_bitmap(bat_bitmap_b);
  // Colours set beforehand that the bat's own colour must not replace.
  image_set_colors(0xFF123456u, 0xFF654321u);
  bats(2).x = 300;
  bats(2).y = 300;
  bats(2).frame = 4;
  update_bat(2.0f);
  // After drawing, the destination is still the overlay and both colours are unchanged.
  EXPECT_EQ(image_dest(), overlay);
  EXPECT_EQ(image_foreground_color(), 0xFF123456u);
  EXPECT_EQ(image_background_color(), 0xFF654321u);
  EXPECT_FALSE(painted().empty());
}

}  // namespace
