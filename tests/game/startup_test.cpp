// Start-up: its order and what it leaves for the first puzzle.
#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

using startup_test = main_body;

// The clock is set to 45296.25 seconds of the day. Start-up runs once where no asset is found,
// then again at the same clock.
TEST_F(startup_test, seeds_from_the_clock_reads_the_data_and_opens_every_file_in_order) {
  backend.set_clock(45296.25);
  const std::string here = std::filesystem::current_path().string();
  // Run where none of the seven files is found.
  const auto empty = std::filesystem::temp_directory_path() / "grimwatch_startup_empty";
  std::filesystem::create_directories(empty);
  std::filesystem::current_path(empty);
  start_up();
  // The working directory is restored at once, so the rest of the test runs from the usual place.
  std::filesystem::current_path(here);

  // Reseeding by hand from the clock value gives the draw the second start_up must leave next, so
  // start-up may take no draw of its own.
  num_randomize(45296.25);
  const float expected_first = num_rnd();
  start_up();  // again, from the same clock
  EXPECT_EQ(num_rnd(), expected_first) << "seeded from the time of day, nothing drawn before";

  EXPECT_EQ(scene_number, 2);
  EXPECT_EQ(joke_count, 72);
  EXPECT_EQ(block_colour_white, 0xFFFFFFFFu);
  EXPECT_EQ(block_colour_yellow, 0xFFFFFF00u);
  EXPECT_EQ(image_width(0), screen_width);
  EXPECT_EQ(image_height(0), screen_height);

  // The first seven traces come from the first start_up in the empty directory: two pictures, then
  // five sounds, each failed.
  const std::vector<std::string> opened(backend.traces.begin(), backend.traces.begin() + 7);
  EXPECT_EQ(opened, (std::vector<std::string>{
                        "picture \"Haunted House.jpg\" failed", "picture \"haunted heads.jpg\" failed",
                        "sound \"happy-halloween-scary-creepy-music-1382.mp3\" failed",
                        "sound \"Lotsofbats.wav\" failed", "sound \"vralk.wav\" failed",
                        "sound \"Wolves Howling.wav\" failed", "sound \"Zen Bell.wav\" failed"}));
  // A picture that failed to open is -1, and a sound that failed is 0.
  EXPECT_EQ(house_picture, -1);
  EXPECT_EQ(heads_picture, -1);
  EXPECT_EQ(music_sound, 0);
  EXPECT_EQ(bell_sound, 0);
  EXPECT_TRUE(backend.error_texts.empty()) << "missing files raise nothing";

  // And the game runs on without them.
  puzzle_setup();
  EXPECT_EQ(scene_number, 0);
  for (int i = 0; i < 3; ++i) {
    EXPECT_FALSE(run_frame());
  }
  // After three idle frames without a win, key 1 wins the next frame, and the following set-up
  // moves to scene 1.
  press({"1"});
  EXPECT_TRUE(run_frame());
  win_sequence();
  puzzle_setup();
  EXPECT_EQ(scene_number, 1);
  EXPECT_FALSE(run_frame());
  EXPECT_TRUE(backend.error_texts.empty());
}

}  // namespace
}  // namespace main_body_test
