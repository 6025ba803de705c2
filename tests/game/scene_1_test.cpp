// Scene 1's bats: one random draw a frame, a new bat with chance 1 in 4 up to 10,000, every
// bat moved and drawn in number order, and the bat sound's swell a frame behind.
#include "bats.hpp"
#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

constexpr colour32 bat_colour = 0xFF1E0A05;

class scene_1_test : public main_body {
 protected:
  void SetUp() override {
    main_body::SetUp();
    read_builtin_data();
    set_up_puzzle("Boo, wolf!", 1);
  }

  // The first seed whose first random value passes the test, and that seed's first values.
  template <class Test>
  static std::vector<float> seeded_where(Test test, int values) {
    for (int seed = 1;; ++seed) {
      num_randomize(seed);
      if (!test(num_rnd())) continue;
      num_randomize(seed);
      std::vector<float> r;
      for (int k = 0; k < values; ++k) r.push_back(num_rnd());
      num_randomize(seed);
      return r;
    }
  }
  static bool adds(float r) { return r < 0.25f; }
  static bool adds_none(float r) { return r >= 0.25f; }

  static int overlay_bat_pixels() {
    const colour32* p = image_pixels(overlay_image);
    return static_cast<int>(std::count(p, p + overlay_width * overlay_height, bat_colour));
  }
};

TEST_F(scene_1_test, a_frame_that_adds_no_bat_draws_one_random_value_and_no_bat) {
  const std::vector<float> r = seeded_where(adds_none, 2);
  frame_scene_1();
  EXPECT_EQ(last_bat, -1.0f);
  EXPECT_EQ(overlay_bat_pixels(), 0);
  EXPECT_EQ(num_rnd(), r[1]);
}

TEST_F(scene_1_test, the_first_bat_is_number_0_and_flies_in_the_frame_that_adds_it) {
  const std::vector<float> r = seeded_where(adds, 7);
  frame_scene_1();
  EXPECT_EQ(last_bat, 0.0f);
  // Placed from values 2 to 4, then one drift step from values 5 and 6.
  EXPECT_EQ(bats(0).x, (800 + 320 * r[1]) - (8 * r[4] + 2));
  EXPECT_EQ(bats(0).y, (600 + 80 * r[2]) - (6 * r[5] + 1));
  EXPECT_EQ(num_rnd(), r[6]);
  EXPECT_GT(overlay_bat_pixels(), 0);
  EXPECT_TRUE(backend.error_texts.empty());
}

TEST_F(scene_1_test, bats_are_moved_in_number_order) {
  const std::vector<float> r = seeded_where(adds_none, 6);
  last_bat = 1;
  for (int n = 0; n < 2; ++n) {
    bats(n).x = 500;
    bats(n).y = 650;  // below the window: a drift step
    bats(n).phase = 0;
  }
  frame_scene_1();
  EXPECT_EQ(bats(0).x, 500 - (8 * r[1] + 2));
  EXPECT_EQ(bats(1).x, 500 - (8 * r[3] + 2));
  EXPECT_EQ(num_rnd(), r[5]);
}

struct cap_case {
  float last_bat;
  float after;
};

class scene_1_cap : public scene_1_test, public ::testing::WithParamInterface<cap_case> {};

TEST_P(scene_1_cap, at_most_10000_bats_and_the_random_value_is_drawn_all_the_same) {
  const cap_case& c = GetParam();
  // Every bat in its spiral, which draws no random value.
  for (int n = 0; n <= max_bats; ++n) {
    bats(n).x = 600;
    bats(n).y = 300;
    bats(n).phase = 1;
  }
  last_bat = c.last_bat;
  const std::vector<float> r = seeded_where(adds, 7);
  frame_scene_1();
  EXPECT_EQ(last_bat, c.after);
  // A new bat takes three values to be placed and two for its first drift step.
  const bool added = c.after != c.last_bat;
  EXPECT_EQ(num_rnd(), r[added ? 6 : 1]);
  EXPECT_EQ(bats(max_bats).phase, 1.0f) << "record 10,000 is never used";
}

INSTANTIATE_TEST_SUITE_P(limits, scene_1_cap,
                         ::testing::Values(cap_case{9998, 9999}, cap_case{9999, 9999}));

TEST_F(scene_1_test, the_volume_heard_in_a_frame_is_the_one_reached_by_the_end_of_the_last) {
  const std::string file = write_test_wav("bats.wav", 3.0);
  bats_sound = sound_open(file);
  set_up_puzzle("Boo, wolf!", 1);
  seeded_where(adds, 1);
  const std::string raised = "sound \"" + file + "\" volume 0.00100000005";
  frame_scene_1();
  EXPECT_EQ(last_bat, 0.0f);
  EXPECT_EQ(bats_volume, static_cast<float>(0.001));
  EXPECT_EQ(backend.count_trace(raised), 0) << "not yet";
  frame_scene_1();
  EXPECT_EQ(backend.count_trace(raised), 1);
}

TEST_F(scene_1_test, the_volume_stays_just_above_1_once_it_has_passed_it) {
  bats_volume = static_cast<float>(1.0009907484054565);
  seeded_where(adds, 1);
  frame_scene_1();
  EXPECT_EQ(last_bat, 0.0f);
  EXPECT_EQ(static_cast<double>(bats_volume), 1.0009907484054565);
}

TEST_F(scene_1_test, without_the_bat_sound_the_bats_fly_all_the_same) {
  bats_sound = 0;
  for (int frame = 0; frame < 200; ++frame) frame_scene_1();
  EXPECT_GT(last_bat, 20.0f);
  EXPECT_LT(last_bat, 90.0f);
  EXPECT_GT(bats_volume, 0.02f);
  EXPECT_TRUE(backend.error_texts.empty());
  EXPECT_EQ(image_dest(), 0);
}

}  // namespace
}  // namespace main_body_test
