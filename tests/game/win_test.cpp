// The win test and the win sequence.
#include <algorithm>

#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

const std::string joke = "Boo, wolf!";  // 10 characters: rows 17 and 18 at columns 55 to 64
// First column of the cipher and decoded lines.
constexpr int c0 = 55;

// puzzle_solved holds only if the decoded line equals the upper-cased joke exactly. A missing or
// extra character, a lower-case letter, changed punctuation, a remaining mark or an empty line
// each fail.
TEST(puzzle_solved, compares_with_the_upper_cased_joke_byte_for_byte) {
  joke_text = joke;
  const std::vector<std::pair<std::string, bool>> cases = {
      {"BOO, WOLF!", true}, {"BOO, WOLF", false}, {"BOO, WOLF! ", false}, {"BOO, WOLf!", false},
      {"BOO; WOLF!", false}, {"BOO, WOL*!", false}, {"", false}};
  for (const auto& [decoded, solved] : cases) {
    decoded_text = decoded;
    EXPECT_EQ(puzzle_solved(), solved) << decoded;
  }
  // Byte 0xE9 is not in a to z, so upper-casing leaves it, and it must match as it stands.
  joke_text = std::string("\xe9t\xe9?");
  decoded_text = std::string("\xe9T\xe9?");
  EXPECT_TRUE(puzzle_solved()) << "only a to z are upper-cased";
}

// Each of the five sound slots gets its own 20-second file, so a stop or play trace names one
// slot. A sound started early still plays after the five-second wait.
class win_test : public main_body {
 protected:
  std::string files[5];
  void SetUp() override {
    main_body::SetUp();
    const char* names[5] = {"music.wav", "bats.wav", "sting.wav", "wolves.wav", "bell.wav"};
    for (int i = 0; i < 5; ++i) files[i] = write_test_wav(names[i], 20.0);
    music_sound = sound_open(files[0]);
    bats_sound = sound_open(files[1]);
    sting_sound = sound_open(files[2]);
    wolves_sound = sound_open(files[3]);
    bell_sound = sound_open(files[4]);
  }
  colour32 presented(int x, int y) const {
    // Reads the frame last presented, not the screen the game draws on next.
    return backend.last_frame[static_cast<std::size_t>(y * screen_width + x)];
  }
  // A cell has a colour if any of its 8 by 16 pixels shows it.
  bool presented_cell_has(int row, int col, colour32 colour) const {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x)
        if (presented(x, y) == colour) return true;
    return false;
  }
  int trace_index(const std::string& event) const {
    const auto it = std::find(backend.traces.begin(), backend.traces.end(), event);
    return it == backend.traces.end() ? -1 : static_cast<int>(it - backend.traces.begin());
  }
  std::string sound_event(int which, const std::string& what) const {
    return "sound \"" + files[which] + "\" " + what;
  }
};

struct win_case {
  std::int16_t scene;
  int stopped;  // index into files
  bool bar;     // the bar of "W" on row 25
};
void PrintTo(const win_case& c, std::ostream* os) { *os << "scene " << c.scene; }

class win_sequence_test : public win_test, public ::testing::WithParamInterface<win_case> {};

TEST_P(win_sequence_test, stops_the_scene_sound_rings_and_shows_the_message_for_five_seconds) {
  const auto& c = GetParam();
  set_up_puzzle(joke, c.scene);
  sound_play(sting_sound);
  decoded_text = upper_case(joke);
  // The screen starts opaque black, so the final all-brown check passes only if the sequence
  // repaints it.
  image_set_colors(std::nullopt, 0xFF000000);
  screen_clear();
  // Traces are cleared so that trace_index counts from the start of the win sequence.
  backend.traces.clear();
  const std::int64_t start = backend.clock_ns;

  win_sequence();

  const int stop = trace_index(sound_event(c.stopped, "stop"));
  const int bell = trace_index(sound_event(4, "play"));
  ASSERT_GE(stop, 0);
  EXPECT_GT(bell, stop);
  for (int other = 0; other < 4; ++other) {
    if (other != c.stopped) {
      EXPECT_EQ(trace_index(sound_event(other, "stop")), -1) << files[other];
    }
  }
  EXPECT_TRUE(sound_is_playing(sting_sound)) << "a sting plays on";
  EXPECT_EQ(backend.presents, 1);
  // Exactly one present and exactly five seconds on the virtual clock.
  EXPECT_EQ(backend.clock_ns - start, 5'000'000'000LL);

  // Row 19, columns 40 to 78: orange on dark brown.
  for (int col = 40; col <= 78; ++col) EXPECT_TRUE(presented_cell_has(19, col, brown_background)) << col;
  EXPECT_TRUE(presented_cell_has(19, 40, title_orange));
  EXPECT_TRUE(presented_cell_has(19, 78, title_orange));
  // Columns 39 and 79 fall outside the message, so it is exactly 39 cells wide.
  EXPECT_FALSE(presented_cell_has(19, 39, brown_background));
  EXPECT_FALSE(presented_cell_has(19, 79, brown_background));
  // The completed line, on brown with no highlight left.
  for (int col = c0; col < c0 + 10; ++col) EXPECT_FALSE(presented_cell_has(18, col, highlight_blue)) << col;
  EXPECT_EQ(presented_cell_has(25, 50, brown_background), c.bar);
  EXPECT_EQ(presented_cell_has(24, 50, brown_background), c.bar) << "prompt on brown only with the bar";

  // Then the whole screen turns dark brown.
  const colour32* px = image_pixels(0);
  EXPECT_TRUE(std::all_of(px, px + screen_width * screen_height, [](colour32 p) { return p == brown_background; }));
}

// Scene 0 stops the music, scene 1 the bats and scene 2 the wolves. Only scene 0 shows the bar,
// and with it the prompt on brown.
INSTANTIATE_TEST_SUITE_P(scenes, win_sequence_test,
                         ::testing::Values(win_case{0, 0, true}, win_case{1, 1, false}, win_case{2, 3, false}));

// Help 1 wins in its own frame; that frame still shows the board from before the key.
TEST_F(win_test, help_1_wins_in_the_same_frame) {
  set_up_puzzle(joke, 1);
  // Selects B's code letter by its place 1 to 26.
  selected_code = static_cast<float>(code_of('B')[0] - 64);
  EXPECT_FALSE(run_frame());
  EXPECT_EQ(backend.count_trace("win"), 0);
  press({"1"});
  EXPECT_TRUE(run_frame());
  EXPECT_EQ(backend.traces.back(), "win");
  EXPECT_EQ(backend.traces[backend.traces.size() - 2], "key 1");
  EXPECT_TRUE(presented_cell_has(18, c0, highlight_blue)) << "not yet revealed in the frame presented";
  win_sequence();
  EXPECT_FALSE(presented_cell_has(18, c0, highlight_blue)) << "revealed by the win's board";
  // Three presents: the frame before the key, the winning frame and the win sequence's own.
  EXPECT_EQ(backend.presents, 3);
}

TEST_F(win_test, a_frame_is_paced_before_it_is_presented) {
  set_up_puzzle(joke, 0);
  // A slot is a thirtieth of a second in whole nanoseconds, 33,333,333. Starting 5 ns past slot
  // 1000, pacing waits for slot 1001 before presenting.
  const std::int64_t slot = 1'000'000'000 / 30;
  backend.clock_ns = 1000 * slot + 5;
  run_frame();
  EXPECT_EQ(backend.clock_ns, 1001 * slot);
  EXPECT_EQ(backend.presents, 1);
}

}  // namespace
}  // namespace main_body_test
