// The three scenes' set-ups and frames, as far as the main body draws them.
#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

const std::string joke = "Boo, wolf!";  // rows 17 and 18 at columns 55 to 64

using scenes_test = main_body;

// Scene 0 is set up and its state dirtied, then three set-ups cycle through scenes 1 and 2 back to
// 0. The checks pass only if that second scene 0 set-up makes a new canvas and zeroes the worms,
// spiders, counters and the worm flag.
TEST_F(scenes_test, scene_0_set_up_makes_a_clear_canvas_and_loops_the_music) {
  music_sound = sound_open(write_test_wav("music.wav", 3.0));
  set_up_puzzle(joke, 0);
  const image_handle first = canvas_image;
  // The canvas handle must be below zero, and the canvas is sized to the whole screen.
  ASSERT_LT(first, 0);
  EXPECT_EQ(image_width(first), screen_width);
  EXPECT_EQ(image_height(first), screen_height);
  // Marks are left on the old canvas and in the creature and counter state, so a set-up that kept
  // them would show.
  image_pixels(first)[0] = 0xFF000000;
  worms(3).x = 5;
  spiders(2).dx = 1;
  spider_count = 4;
  frame_count = 77;
  worms_need_init = 0;
  puzzle_setup();  // scene 1
  puzzle_setup();  // scene 2
  puzzle_setup();  // scene 0 again
  EXPECT_EQ(image_pixels(canvas_image)[0], 0u) << "a new canvas";
  EXPECT_EQ(worms(3).x, 0.0f);
  EXPECT_EQ(spiders(2).dx, 0.0f);
  EXPECT_EQ(spider_count, 0);
  EXPECT_EQ(frame_count, 0);
  EXPECT_EQ(worms_need_init, -1);
  // Two loop traces are expected, one from set_up_puzzle into scene 0 and one from the third
  // puzzle_setup. The set-ups into scenes 1 and 2 start no loop of this file.
  EXPECT_EQ(backend.count_trace("sound \"" + write_test_wav("music.wav", 3.0) + "\" loop"), 2);
}

TEST_F(scenes_test, scene_0_frame_shows_the_tracks_over_the_help_but_not_over_the_board) {
  set_up_puzzle(joke, 0);
  colour32* canvas = image_pixels(canvas_image);
  // An opaque black track across the title row and across the enciphered line.
  for (int x = 0; x < screen_width; ++x) {
    // Text row r covers pixel rows (r-1)*16 to r*16-1. So 3*16+8 = 56 is the middle of row 4, the
    // title row, and 16*16+8 = 264 is the middle of row 17, the cipher line.
    canvas[(3 * 16 + 8) * screen_width + x] = 0xFF000000;
    canvas[(16 * 16 + 8) * screen_width + x] = 0xFF000000;
  }
  frame_scene_0();
  EXPECT_EQ(screen_pixel(5, 3 * 16 + 8), 0xFF000000u) << "over the brown";
  EXPECT_EQ(screen_pixel(5, 0), brown_background);
  // This fails only if the cell shows title orange and the pixel at x 316 on the track's row is
  // still orange, that is, if the track did not cover the title there.
  EXPECT_FALSE(cell_has(4, 40, title_orange) && screen_pixel(40 * 8 - 4, 3 * 16 + 8) == title_orange);
  // x from 432 to 511 spans cells 55 to 64, the ten characters of the joke.
  for (int x = (55 - 1) * 8; x < (65 - 1) * 8; ++x)
    EXPECT_NE(screen_pixel(x, 16 * 16 + 8), 0xFF000000u) << "the board is printed after the canvas";
  EXPECT_TRUE(cell_has(25, 50, brown_background)) << "the bar";
}

TEST_F(scenes_test, scene_0_frame_count_wraps_at_16_bits) {
  set_up_puzzle(joke, 0);
  frame_scene_0();
  EXPECT_EQ(frame_count, 1);
  // One step short of the wrap: 32767 plus one must come back as -32768, as a 16-bit signed count,
  // and raise no error.
  frame_count = 32767;
  frame_scene_0();
  EXPECT_EQ(frame_count, -32768);
  EXPECT_TRUE(backend.error_texts.empty());
}

TEST_F(scenes_test, scene_1_set_up_loops_the_bat_sound_silent) {
  const std::string file = write_test_wav("bats.wav", 3.0);
  bats_sound = sound_open(file);
  set_up_puzzle(joke, 1);
  EXPECT_EQ(last_bat, -1.0f);
  EXPECT_EQ(bats_volume, 0.0f);
  EXPECT_EQ(image_width(overlay_image), overlay_width);
  EXPECT_EQ(image_height(overlay_image), overlay_height);
  const auto& t = backend.traces;
  const auto volume = std::find(t.begin(), t.end(), "sound \"" + file + "\" volume 0");
  const auto loop = std::find(t.begin(), t.end(), "sound \"" + file + "\" loop");
  ASSERT_NE(volume, t.end());
  // The volume must be set to 0 before the loop starts, or the loop's start would be heard.
  EXPECT_LT(volume, loop) << "silent before it starts";
}

TEST_F(scenes_test, scene_1_frame_is_dark_blue_without_the_house_and_sets_the_volume) {
  bats_sound = sound_open(write_test_wav("bats.wav", 3.0));
  set_up_puzzle(joke, 1);
  bats_volume = 0.5f;
  // A seed whose first value adds no bat.
  double seed = 11;
  // Seeds are tried from 11 upward until the first draw is 0.25 or more, the value this test takes
  // as adding no bat.
  for (;; seed += 1) {
    num_randomize(seed);
    if (num_rnd() >= 0.25f) break;
  }
  // The second draw of that seed is kept and the generator reseeded. After the frame, the next
  // draw equals it only if the frame took exactly one.
  const float second = num_rnd();
  num_randomize(seed);
  frame_scene_1();
  EXPECT_EQ(screen_pixel(2, 2), image_rgb32(0, 0, 128));
  EXPECT_EQ(screen_pixel(screen_width - 1, screen_height - 1), image_rgb32(0, 0, 128));
  EXPECT_EQ(backend.count_trace("sound \"" + write_test_wav("bats.wav", 3.0) + "\" volume 0.5"), 1);
  EXPECT_EQ(image_dest(), 0);
  // Help text and prompt on transparent cells, the rest of the board on brown.
  EXPECT_FALSE(cell_has(4, 40, brown_background));
  EXPECT_FALSE(cell_has(24, 50, brown_background));
  EXPECT_FALSE(cell_has(25, 50, brown_background)) << "no bar";
  EXPECT_TRUE(cell_has(17, 55, brown_background));
  EXPECT_EQ(num_rnd(), second) << "one draw a frame, also when it adds no bat";
}

// Each raise adds 0.001 and the sum is stored back as float. After 1000 raises rounding leaves
// 0.9999907, still under 1. The 1001st lifts it above 1, and from then on raises change nothing.
TEST_F(scenes_test, the_bat_volume_rises_by_a_thousandth_in_double_and_stops_just_above_1) {
  bats_volume = 0;
  for (int bat = 1; bat <= 1000; ++bat) raise_bats_volume();
  EXPECT_FLOAT_EQ(bats_volume, 0.9999907f);
  EXPECT_LT(bats_volume, 1.0f);
  raise_bats_volume();
  EXPECT_EQ(static_cast<double>(bats_volume), 1.0009907484054565);
  for (int bat = 0; bat < 50; ++bat) raise_bats_volume();
  EXPECT_EQ(static_cast<double>(bats_volume), 1.0009907484054565);
}

TEST_F(scenes_test, scene_2_darkens_the_screen_with_the_fade_level) {
  set_up_puzzle(joke, 2);
  pumpkin_wait = 1e9f;
  std::fill(image_pixels(0), image_pixels(0) + screen_width * screen_height, 0xFFFFFFFFu);
  frame_scene_2();
  EXPECT_EQ(screen_pixel(2, 2), 0xFFFFFFFFu) << "level 0 leaves what was there";
  // A level above 255 still gives opaque black, so the level acts as capped at 255.
  overlay_alpha = 300;
  std::fill(image_pixels(0), image_pixels(0) + screen_width * screen_height, 0xFFFFFFFFu);
  frame_scene_2();
  EXPECT_EQ(screen_pixel(2, 2) & 0x00FFFFFFu, 0u) << "opaque black from 255 on";
  EXPECT_EQ(image_dest(), 0);
  EXPECT_TRUE(cell_has(24, 50, brown_background)) << "prompt on brown";
  EXPECT_TRUE(cell_has(25, 50, brown_background)) << "the bar";
  EXPECT_FALSE(cell_has(7, 60, brown_background)) << "help text on transparent cells";
}

}  // namespace
}  // namespace main_body_test
