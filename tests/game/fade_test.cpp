// Scene 2's fade: its wait, its three states, the sting and the howls.
#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

// Steps scene 2's fade of the overlay image frame by frame against the scripted backend's clock,
// and also checks the random draws and wolf howls of waiting frames. Each test sets pumpkin_mark
// and pumpkin_wait, moves the clock with set_clock or next_frame, and calls fade_step or
// frame_scene_2. It then reads overlay_alpha, overlay_alpha_step and the backend's play trace. One
// frame is a thirtieth of a second: 33,333,333 ns after integer division.
constexpr std::int64_t frame_ns = 1'000'000'000 / 30;

class fade_test : public main_body {
 protected:
  std::string sting_file, wolves_file;
  void SetUp() override {
    main_body::SetUp();
    sting_file = write_test_wav("sting.wav", 0.5);
    wolves_file = write_test_wav("wolves.wav", 1.0);
    sting_sound = sound_open(sting_file);
    wolves_sound = sound_open(wolves_file);
    set_up_puzzle("Boo?", 2);
  }
  void next_frame() { backend.advance(frame_ns); }
  // Sound starts are counted from the backend trace by file name, so each test sees only the
  // starts since its own SetUp.
  int stings() const { return backend.count_trace("sound \"" + sting_file + "\" play"); }
  int howls() const { return backend.count_trace("sound \"" + wolves_file + "\" play"); }
  // The overlay's alpha as actually drawn, taken from the top byte of its first pixel.
  static int shown_alpha() { return static_cast<int>(image_pixels(overlay_image)[0] >> 24); }
};

TEST_F(fade_test, set_up_waits_56_to_81_seconds_from_now_at_level_0) {
  EXPECT_EQ(pumpkin_x, 600.0f);
  EXPECT_EQ(pumpkin_y, 340.0f);
  EXPECT_EQ(pumpkin_size, 480.0f);
  EXPECT_EQ(overlay_alpha, 0);
  EXPECT_EQ(overlay_alpha_step, 2.0f);
  EXPECT_GE(pumpkin_wait, 56.0f);
  EXPECT_LE(pumpkin_wait, 81.0f);
  EXPECT_EQ(pumpkin_mark, static_cast<float>(backend.clock_seconds()));
  EXPECT_EQ(fade_wait(0.0f), 56.0f);
  EXPECT_EQ(fade_wait(1.0f - 0x1p-24f), 81.0f) << "single-precision rounding reaches 81";
  EXPECT_EQ(stings() + howls(), 0) << "no sound starts";
}

// The whole timeline of one fade, frame by frame from the first frame after the wait.
TEST_F(fade_test, one_fade_takes_432_frames_with_the_sting_at_frame_128) {
  pumpkin_wait = 60;
  // The clock is set 0.02 s past the wait, because a wait exactly equal to pumpkin_wait is not yet
  // over.
  backend.set_clock(static_cast<double>(pumpkin_mark) + 60.02);
  std::vector<int> level(433), shown(433);
  int sting_frame = 0;
  for (int f = 1; f <= 432; ++f) {
    frame_scene_2();
    level[static_cast<std::size_t>(f)] = overlay_alpha;
    shown[static_cast<std::size_t>(f)] = shown_alpha();
    if (stings() == 1 && sting_frame == 0) sting_frame = f;
    if (f < 432) next_frame();
  }
  // Alpha climbs 2 per frame to 430 at frame 215, holds at frame 216, then falls 2 per frame to
  // reach 0 at frame 432.
  for (int f = 1; f <= 215; ++f) ASSERT_EQ(level[static_cast<std::size_t>(f)], 2 * f) << f;
  EXPECT_EQ(level[216], 430);
  for (int f = 217; f <= 431; ++f) ASSERT_EQ(level[static_cast<std::size_t>(f)], 430 - 2 * (f - 216)) << f;
  EXPECT_EQ(level[432], 0);
  EXPECT_EQ(overlay_alpha_step, 2.0f) << "waiting again";
  EXPECT_EQ(pumpkin_mark, static_cast<float>(backend.clock_seconds()));
  // The sting plays when the level first reaches 256, that is 2 × 128.
  EXPECT_EQ(sting_frame, 128);
  EXPECT_EQ(stings(), 1) << "not again at 256 on the way down";

  int opaque = 0, first_opaque = 0, last_opaque = 0;
  for (int f = 1; f <= 432; ++f) {
    // The drawn alpha lags one frame and is capped at 255: frame 129 shows frame 128's 256 as 255,
    // the first opaque frame, and frame 304 shows frame 303's 256, the last, 176 frames in all.
    const int expected = std::min(f == 1 ? 0 : level[static_cast<std::size_t>(f - 1)], 255);
    ASSERT_EQ(shown[static_cast<std::size_t>(f)], expected) << "the level of the frame before, " << f;
    if (shown[static_cast<std::size_t>(f)] == 255) {
      ++opaque;
      if (first_opaque == 0) first_opaque = f;
      last_opaque = f;
    }
  }
  EXPECT_EQ(opaque, 176);
  EXPECT_EQ(first_opaque, 129);
  EXPECT_EQ(last_opaque, 304);
  EXPECT_EQ(howls(), 0) << "never during a fade";
}

TEST_F(fade_test, a_wait_of_exactly_pumpkin_wait_is_not_over) {
  pumpkin_mark = 1000;
  pumpkin_wait = 60;
  backend.set_clock(1060);
  fade_step();
  EXPECT_EQ(overlay_alpha, 0);
  backend.set_clock(1060.01);
  fade_step();
  EXPECT_EQ(overlay_alpha, 2);
}

TEST_F(fade_test, the_wait_runs_on_across_midnight) {
  pumpkin_mark = 86390;
  pumpkin_wait = 60;
  // Elapsed time counts across the wrap at 86400 s: 86400 − 86390 + 49.9 = 59.9 s, still short of
  // 60.
  backend.set_clock(86400.0 + 49.9);  // 49.9 s after midnight
  fade_step();
  EXPECT_EQ(overlay_alpha, 0) << "59.9 s passed";
  backend.set_clock(86400.0 + 50.1);
  fade_step();
  EXPECT_EQ(overlay_alpha, 2) << "60.1 s passed";
}

TEST_F(fade_test, a_fade_spanning_midnight_returns_to_waiting_with_a_mark_after_midnight) {
  pumpkin_mark = 86300;
  pumpkin_wait = 56;
  // The fade starts 10 s before midnight and its 432 frames take about 14.4 s, so it ends some 4.4
  // s after midnight and the new mark must be small.
  backend.set_clock(86300.0 + 90);  // 10 s before midnight
  for (int f = 1; f <= 432; ++f) {
    fade_step();
    next_frame();
  }
  EXPECT_EQ(overlay_alpha, 0);
  EXPECT_EQ(overlay_alpha_step, 2.0f);
  EXPECT_LT(pumpkin_mark, 100.0f);
}

// One draw a waiting frame, none while fading but the one for the new wait.
TEST_F(fade_test, draws_one_random_value_each_waiting_frame) {
  num_randomize(7);
  std::vector<float> r(60);
  // Records the seed-7 sequence, then reseeds so the game draws the same values.
  for (float& v : r) v = num_rnd();
  num_randomize(7);
  pumpkin_wait = 60;
  pumpkin_mark = static_cast<float>(backend.clock_seconds());
  for (int f = 0; f < 10; ++f) {
    fade_step();
    next_frame();
  }
  // Ten waiting frames used r[0] to r[9].
  EXPECT_EQ(num_rnd(), r[10]);
  num_randomize(7);
  backend.set_clock(static_cast<double>(pumpkin_mark) + 61);
  // The clock stays still, so all 432 steps belong to one fade; reseeding first makes r[0] the
  // draw for the new wait.
  for (int f = 1; f <= 432; ++f) fade_step();
  EXPECT_EQ(overlay_alpha_step, 2.0f);
  EXPECT_EQ(pumpkin_wait, fade_wait(r[0]));
  EXPECT_EQ(num_rnd(), r[1]);
}

// Over many waiting frames the howl comes now and then, never over one still playing.
TEST_F(fade_test, a_howl_starts_only_when_none_is_playing) {
  // A wait of 1e9 s keeps every frame waiting; 30000 frames are 1000 s.
  pumpkin_wait = 1e9f;
  std::vector<int> starts;
  for (int f = 0; f < 30000; ++f) {
    const int before = howls();
    // playing is sampled before the step so each start is checked against the state fade_step saw.
    const bool playing = sound_is_playing(wolves_sound);
    fade_step();
    if (howls() > before) {
      EXPECT_FALSE(playing) << f;
      starts.push_back(f);
    }
    next_frame();
  }
  EXPECT_GE(starts.size(), 10u);
  EXPECT_LE(starts.size(), 60u);
  // Successive howls start at least 30 frames, one second, apart.
  for (std::size_t i = 1; i < starts.size(); ++i) EXPECT_GE(starts[i] - starts[i - 1], 30);
}

TEST_F(fade_test, a_frame_draws_one_value_more_for_the_jack_o_lantern) {
  num_randomize(3);
  std::vector<float> r(3);
  for (float& v : r) v = num_rnd();
  num_randomize(3);
  pumpkin_wait = 60;
  pumpkin_mark = static_cast<float>(backend.clock_seconds());
  frame_scene_2();
  EXPECT_EQ(num_rnd(), r[2]) << "the lantern's draw, then the howl's";
}

}  // namespace
}  // namespace main_body_test
