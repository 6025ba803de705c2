// Scene 0 with its creatures: the play area, the worms after the board, the spiders' arrival,
// drawing, movement and return.
#include <algorithm>

#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

const std::string joke = "Boo, wolf!";
const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";  // row 17, columns 48 to 73

using scene_0_test = main_body;

// Spider i is set in place with a step, a fixed size of 0.5 and a dark red colour, and a reference
// to it is returned for further changes.
critter& put_spider(int i, float x, float y, float dx, float dy) {
  critter& s = spiders(i);
  s.x = x;
  s.y = y;
  s.dx = dx;
  s.dy = dy;
  s.size = 0.5f;
  s.colour = image_rgb32(30, 0, 0);
  return s;
}

TEST_F(scene_0_test, set_up_makes_the_whole_screen_the_play_area) {
  set_up_puzzle(joke, 0);
  EXPECT_EQ(play_area.x, 0.0f);
  EXPECT_EQ(play_area.y, 0.0f);
  EXPECT_EQ(play_area.w, static_cast<float>(screen_width));
  EXPECT_EQ(play_area.h, static_cast<float>(screen_height));
}

TEST_F(scene_0_test, the_first_frame_spawns_the_worms_after_the_board_and_no_spider) {
  set_up_puzzle(joke, 0);
  frame_scene_0();
  EXPECT_EQ(worms_need_init, 0);
  EXPECT_EQ(spider_count, 0);
  for (int i = 1; i <= max_worms; ++i) {
    const critter& w = worms(i);
    EXPECT_GE(w.size, 10.0f) << i;
    EXPECT_LE(w.size, 20.0f) << i;
    // On a margin, or one step in from it.
    const float edge = std::min({w.x - 6.0f, 954.0f - w.x, w.y - 6.0f, 474.0f - w.y});
    EXPECT_LE(edge, 3.0f) << i;
    // The canvas pixel under each worm must be opaque black.
    EXPECT_EQ(image_pixels(canvas_image)[to_i32(w.y) * screen_width + to_i32(w.x)], 0xFF000000u) << i;
  }
  EXPECT_EQ(image_dest(), 0);
  EXPECT_EQ(image_source(), 0);
}

struct arrival_case {
  std::int16_t frame_before, count_before, count_after;
};

class scene_0_arrival : public scene_0_test, public ::testing::WithParamInterface<arrival_case> {};

// The count goes up before the test: 298 becomes 299, whose remainder by 300 is 299, so a spider
// arrives; 599 becomes 600 and none does. Five spiders get no sixth at 1799, and the negative
// counts, including the 16-bit minimum, bring none.
TEST_P(scene_0_arrival, one_more_spider_when_the_remainder_by_300_is_299) {
  const arrival_case& c = GetParam();
  set_up_puzzle(joke, 0);
  // Existing spiders sit mid-screen and step right, so none of them leaves the screen during the
  // frame.
  for (int i = 1; i <= c.count_before; ++i) put_spider(i, 480, 240, 1, 0);
  spider_count = c.count_before;
  frame_count = c.frame_before;
  frame_scene_0();
  EXPECT_EQ(spider_count, c.count_after);
  if (c.count_after > c.count_before) {
    EXPECT_NE(spiders(c.count_after).size, 0.0f);
  }
}

INSTANTIATE_TEST_SUITE_P(frames, scene_0_arrival,
                         ::testing::Values(arrival_case{297, 0, 0}, arrival_case{298, 0, 1},
                                           arrival_case{598, 1, 2}, arrival_case{599, 2, 2},
                                           arrival_case{1498, 4, 5}, arrival_case{1798, 5, 5},
                                           arrival_case{-2, 0, 0}, arrival_case{-32768, 0, 0}));

TEST_F(scene_0_test, no_spider_before_frame_299_and_the_first_is_drawn_as_it_arrives) {
  num_randomize(5);
  set_up_puzzle(joke, 0);
  for (int frame = 1; frame <= 298; ++frame) frame_scene_0();
  EXPECT_EQ(spider_count, 0);
  frame_scene_0();
  ASSERT_EQ(spider_count, 1);
  const critter& s = spiders(1);
  // By the end of its arrival frame the spider has already taken one step, so subtracting it gives
  // the point where it arrived.
  const float x = s.x - s.dx, y = s.y - s.dy;  // where it arrived
  EXPECT_TRUE(x == 0 || x == screen_width || y == 0 || y == screen_height);
  // The expected upper-leg colour is the body colour raised by 20, 10 and 5.
  const colour32 upper_leg = image_rgb32(image_red32(s.colour) + 20, image_green32(s.colour) + 10,
                                         image_blue32(s.colour) + 5);
  int near = 0;
  // The count covers an 80 by 80 box round the arrival point, clipped to the screen.
  for (int py = std::max(0, to_i32(y) - 40); py < std::min(screen_height, to_i32(y) + 40); ++py)
    for (int px = std::max(0, to_i32(x) - 40); px < std::min(screen_width, to_i32(x) + 40); ++px)
      near += screen_pixel(px, py) == upper_leg ? 1 : 0;
  EXPECT_GT(near, 10);
}

struct place_case {
  float x, y, dx, dy;
  int eye_x1, eye_y1, eye_x2, eye_y2;
};

class scene_0_spider_place : public scene_0_test, public ::testing::WithParamInterface<place_case> {};

// The spider is drawn at its rounded position before it steps. The table shows 480.5 drawing as
// 480 (eyes at 491) and 481.5 as 482 (eyes at 493), so halves go to the even neighbour. It then
// moves by dx, dy.
TEST_P(scene_0_spider_place, drawn_rounded_where_it_stood_facing_its_way) {
  const place_case& c = GetParam();
  set_up_puzzle(joke, 0);
  put_spider(1, c.x, c.y, c.dx, c.dy);
  spider_count = 1;
  frame_scene_0();
  EXPECT_EQ(screen_pixel(c.eye_x1, c.eye_y1), 0xFF000000u);
  EXPECT_EQ(screen_pixel(c.eye_x2, c.eye_y2), 0xFF000000u);
  EXPECT_EQ(spiders(1).x, c.x + c.dx);
  EXPECT_EQ(spiders(1).y, c.y + c.dy);
}

// Facing right the eyes stand 11 ahead of the centre and 2 to either side; facing down at
// (480, 251) and (482, 251) round (480, 245).
INSTANTIATE_TEST_SUITE_P(places, scene_0_spider_place,
                         ::testing::Values(place_case{480.5f, 240, 3, 0, 491, 238, 491, 242},
                                           place_case{481.5f, 240, 3, 0, 493, 238, 493, 242},
                                           place_case{480, 240.5f, 3, 0, 491, 238, 491, 242},
                                           place_case{480, 240, 0, 3, 478, 251, 482, 251}));

struct return_case {
  float x, y, dx, dy;
  bool placed_anew;
};

class scene_0_spider_return : public scene_0_test, public ::testing::WithParamInterface<return_case> {};

// Each pair of cases differs by half a pixel. At the whole-number position the spider just takes
// its step; half a pixel further out it is placed anew on a screen edge.
TEST_P(scene_0_spider_return, only_strictly_past_the_margins) {
  const return_case& c = GetParam();
  set_up_puzzle(joke, 0);
  put_spider(1, 480, 240, 1, 0);
  put_spider(2, c.x, c.y, c.dx, c.dy);
  spider_count = 2;
  frame_scene_0();
  const critter& s = spiders(2);
  EXPECT_EQ(s.x == c.x + c.dx && s.y == c.y + c.dy, !c.placed_anew);
  if (c.placed_anew) {
    EXPECT_TRUE(s.x == 0 || s.x == screen_width || s.y == 0 || s.y == screen_height);
  }
  // Spider 1 steps from 480 to 481 whatever happens to spider 2.
  EXPECT_EQ(spiders(1).x, 481.0f) << "the other spider keeps its place";
  EXPECT_EQ(loop_index, 3);
}

INSTANTIATE_TEST_SUITE_P(
    margins, scene_0_spider_return,
    ::testing::Values(return_case{-98, 240, -2, 0, false}, return_case{-98.5f, 240, -2, 0, true},
                      return_case{1058, 240, 2, 0, false}, return_case{1058.5f, 240, 2, 0, true},
                      return_case{480, -98, 0, -2, false}, return_case{480, -98.5f, 0, -2, true},
                      return_case{480, 578, 0, 2, false}, return_case{480, 578.5f, 0, 2, true}));

TEST_F(scene_0_test, a_spider_far_off_the_16_bit_range_is_an_overflow_then_returns) {
  set_up_puzzle(joke, 0);
  // 40000 lies above 32767, the largest 16-bit value.
  put_spider(1, 40000, 240, 3, 0);
  spider_count = 1;
  frame_scene_0();
  ASSERT_FALSE(backend.error_texts.empty());
  // The scripted error box returns true, so the frame goes on after the report and the spider is
  // still placed anew.
  EXPECT_NE(backend.error_texts[0].find("#6"), std::string::npos) << backend.error_texts[0];
  EXPECT_LE(spiders(1).x, static_cast<float>(screen_width)) << "placed anew";
}

// Text printed over a worm leaves it hardly a free step; the frame still ends and is presented.
TEST_F(scene_0_test, a_worm_under_the_board_text_does_not_hold_up_the_frames) {
  num_randomize(4);
  // The alphabet is used as the puzzle, making the board's letter row span columns 48 to 73 of row
  // 17.
  set_up_puzzle(alphabet, 0);
  ASSERT_FALSE(run_frame());
  critter& w = worms(1);
  // (476, 264) falls in text cell row 17, column 60, inside the printed alphabet.
  w.x = 476;
  w.y = 264;
  // The trail is emptied except for its first point, the worm's own position.
  for (int j = 1; j <= 20; ++j) worm_trail_x(1, j) = worm_trail_y(1, j) = 0;
  worm_trail_x(1, 1) = 476;
  worm_trail_y(1, 1) = 264;
  const int presents = backend.presents;
  for (int frame = 0; frame < 40; ++frame) ASSERT_FALSE(run_frame());
  EXPECT_EQ(backend.presents, presents + 40);
}

TEST_F(scene_0_test, escape_held_stops_the_worms_and_the_key_step_ends_the_game) {
  set_up_puzzle(joke, 0);
  backend.escape_held = true;
  try {
    run_frame();
    ADD_FAILURE() << "the game went on";
  } catch (const program_ended& e) {
    EXPECT_EQ(e.why, end_reason::escape);
  }
  // The first frame spawns the worms before the key step sees Escape and ends the game.
  EXPECT_EQ(worms_need_init, 0) << "spawned before the worms stopped";
  EXPECT_EQ(image_dest(), 0);
}

}  // namespace
}  // namespace main_body_test
