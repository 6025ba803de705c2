// The whole game through grimwatch-headless: a seed and a key script in, trace lines and
// snapshots out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "harness.hpp"

namespace {

// ---------------------------------------------------------------- the puzzle cycle

TEST(e2e, scenes_run_0_1_2_0_and_each_scene_sound_starts_and_stops) {
  const auto r = run("--seed 5 --frames 8 --keys 1:1,3:1,5:1,7:1");
  EXPECT_EQ(r.status, 0);
  const auto setups = r.events("setup");
  ASSERT_EQ(setups.size(), 4u);
  const char* heads_of[4] = {"0 setup 1 scene 0 joke ", "2 setup 2 scene 1 joke ", "4 setup 3 scene 2 joke ",
                             "6 setup 4 scene 0 joke "};
  for (std::size_t i = 0; i < 4; ++i) EXPECT_EQ(setups[i].rfind(heads_of[i], 0), 0u) << setups[i];
  for (const char* w : {"1 win", "3 win", "5 win", "7 win"}) EXPECT_TRUE(r.has(w)) << w;

  // Scene 0: the music loops and stops on the win, before the bell.
  EXPECT_GT(r.index_of("0 " + sound(music, "loop")), r.index_of(setups[0]));
  EXPECT_LT(r.index_of("1 " + sound(music, "stop")), r.index_of("1 " + sound("Zen Bell.wav", "play")));
  // Scene 1: the bats loop silent, then stop.
  EXPECT_LT(r.index_of("2 " + sound("Lotsofbats.wav", "volume 0")), r.index_of("2 " + sound("Lotsofbats.wav", "loop")));
  EXPECT_TRUE(r.has("3 " + sound("Lotsofbats.wav", "stop")));
  EXPECT_TRUE(r.has("3 " + sound("Zen Bell.wav", "play")));
  // Scene 2: the howl is stopped, no sound started by its set-up.
  EXPECT_TRUE(r.has("5 " + sound("Wolves Howling.wav", "stop")));
  EXPECT_TRUE(r.has("5 " + sound("Zen Bell.wav", "play")));
  EXPECT_TRUE(r.has("6 " + sound(music, "loop")));
  EXPECT_EQ(r.lines.back(), "8 end frames");
}

TEST(e2e, help_1_wins_in_the_frame_that_takes_it_and_shows_the_message_on_row_19) {
  const auto r = run("--seed 9 --frames 2 --keys 1:1 --snap 1-2");
  EXPECT_EQ(r.status, 0);
  EXPECT_LT(r.index_of("0 key 1"), r.index_of("1 win"));
  ASSERT_NE(r.index_of("1 win"), -1);
  const snapshot before = load(r, 1), win = load(r, 2);
  ASSERT_EQ(win.w, 960);
  ASSERT_EQ(win.h, 480);
  for (int col = 40; col <= 78; ++col) {
    EXPECT_TRUE(win.cell_only(19, col, orange, brown)) << col;
  }
  EXPECT_TRUE(win.cell_has(19, 40, orange)) << "Y";
  EXPECT_TRUE(win.cell_has(19, 78, orange)) << ".";
  EXPECT_FALSE(win.cell_has(19, 39, orange));
  EXPECT_FALSE(win.cell_has(19, 79, orange));
  EXPECT_FALSE(before.cell_has(19, 50, orange)) << "no message in the frame itself";
  // Scene 0's win board: the bar of W hides the key row ("1" at column 30 becomes "W").
  EXPECT_NE(before.cell(25, 30), win.cell(25, 30));
  EXPECT_EQ(win.cell(25, 30), win.cell(25, 31)) << "W W";
  // The decoding line: no highlighted cell left once the answer shows.
  int blue_after = 0;
  for (int col = 1; col <= 120; ++col) blue_after += win.cell_has(18, col, blue) ? 1 : 0;
  EXPECT_EQ(blue_after, 0);
}

TEST(e2e, keys_typed_during_the_pause_are_taken_one_a_frame_in_the_next_puzzle) {
  // After frame 2, the win's present, the game waits five seconds.
  const auto r = run("--seed 3 --frames 6 --keys '1:1,3:x\\sy2'");
  EXPECT_EQ(r.status, 0);
  const auto keys = r.events("key");
  EXPECT_EQ(keys, (std::vector<std::string>{"0 key 1", "2 key X", "4 key Y", "5 key 2"}));
  const auto setups = r.events("setup");
  ASSERT_EQ(setups.size(), 2u);
  EXPECT_EQ(setups[1].rfind("2 setup 2 scene 1", 0), 0u);
  EXPECT_LT(r.index_of(setups[1]), r.index_of("2 key X"));
}

TEST(e2e, refused_keys_change_nothing_and_an_escape_tap_is_ignored) {
  const auto r = run("--seed 4 --frames 8 --keys '1:\\e\\r\\t\\b\\s09{up}{f1}\\c'");
  EXPECT_EQ(r.status, 0);
  EXPECT_TRUE(r.events("key").empty());
  EXPECT_EQ(r.lines.back(), "8 end frames");
}

TEST(e2e, escape_held_ends_the_game_in_that_frame) {
  const auto r = run("--seed 2 --frames 10 --hold-escape 4 --keys 4:a");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines.back(), "3 end escape");
  EXPECT_TRUE(r.events("key").empty()) << "the key of that frame is not taken";
}

TEST(e2e, escape_held_through_the_pause_ends_the_game_in_the_next_puzzle) {
  const auto r = run("--seed 2 --frames 10 --keys 1:1 --hold-escape 3");
  EXPECT_EQ(r.status, 0);
  ASSERT_GE(r.lines.size(), 2u);
  EXPECT_EQ(r.lines.back(), "2 end escape");
  EXPECT_EQ(r.events("setup").size(), 2u) << "the pause ran out and the next puzzle was set up";
}

TEST(e2e, closing_the_window_during_the_pause_ends_the_program) {
  const auto r = run("--seed 2 --frames 10 --keys 1:1 --close 3");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.lines.back(), "2 end close");
  EXPECT_EQ(r.events("setup").size(), 1u);
}

TEST(e2e, missing_pictures_and_sounds_leave_the_game_running) {
  const fs::path empty = work / "no_assets";
  fs::create_directories(empty);
  const auto r = run("--seed 6 --frames 4 --keys 1:1 --snap 3", empty);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.events("picture").size(), 2u);
  for (const auto& l : r.events("picture")) EXPECT_NE(l.find("failed"), std::string::npos) << l;
  for (const auto& l : r.events("sound")) EXPECT_NE(l.find("failed"), std::string::npos) << l;
  EXPECT_EQ(r.lines.back(), "4 end frames");
  EXPECT_TRUE(r.events("error").empty());
  const snapshot s = load(r, 3);  // scene 1 without the house: its dark blue
  ASSERT_EQ(s.w, 960);
  EXPECT_EQ(s.at(2, 2), 0xFF000080u);
}

// ---------------------------------------------------------------- each scene's frame

struct scene_look {
  int frame;           // snapshot of the scene's first frame
  colour backdrop;     // the pixel colour where nothing is printed
  bool help_on_brown;  // help text cells
  bool prompt_on_brown;
  bool worms;  // glowing worms may lie on the empty rows
};

void expect_scene_frame(const snapshot& s, const scene_look& look) {
  ASSERT_EQ(s.w, 960);
  EXPECT_EQ(s.at(2, 2), look.backdrop);
  EXPECT_EQ(s.at(959, 300), look.backdrop);

  // Help title on row 4, columns 32 to 88.
  EXPECT_TRUE(s.cell_has(4, 32, orange));
  EXPECT_TRUE(s.cell_has(4, 88, orange));
  EXPECT_FALSE(s.cell_has(4, 31, orange));
  EXPECT_FALSE(s.cell_has(4, 89, orange));
  EXPECT_TRUE(s.cell_only(4, 40, orange, look.help_on_brown ? brown : look.backdrop));
  EXPECT_TRUE(s.cell_has(7, 24, look.help_on_brown ? 0xFFFF2222 : 0xFFC8C8FF)) << "instructions";
  EXPECT_TRUE(s.cell_has(11, 35, look.help_on_brown ? 0xFF33BB33 : 0xFFE6E6FF)) << "menu lines";

  // Rows 17 and 18: the same centred span of brown cells, yellow code letters, white decoding.
  const auto [first, last] = s.columns_with(17, yellow);
  ASSERT_GT(first, 0);
  const int length = last - first + 1;
  const int doubled = 120 - length;  // (120 - L) / 2 rounded half to even
  const int expected_first = doubled % 4 == 1 ? (doubled - 1) / 2 : doubled % 4 == 3 ? (doubled + 1) / 2 : doubled / 2;
  EXPECT_EQ(first, expected_first) << "length " << length;
  int yellow_cells = 0;
  for (int col = first; col <= last; ++col) {
    EXPECT_TRUE(s.cell_only(17, col, yellow, brown)) << col;
    yellow_cells += s.cell_has(17, col, yellow) ? 1 : 0;
    EXPECT_TRUE(s.cell_only(18, col, white, brown) || s.cell_only(18, col, white, blue)) << col;
  }
  EXPECT_GT(yellow_cells, length / 2);
  EXPECT_FALSE(s.cell_has(17, first - 1, brown) && look.backdrop != brown);
  // The code table: A highlighted at column 9, B plain at 13.
  EXPECT_TRUE(s.cell_only(21, 9, yellow, blue) && s.cell_has(21, 9, yellow));
  EXPECT_TRUE(s.cell_only(22, 9, yellow, blue) && s.cell_has(22, 9, yellow));
  EXPECT_TRUE(s.cell_only(21, 13, yellow, brown) && s.cell_has(21, 13, yellow));
  EXPECT_TRUE(s.cell_only(22, 13, white, brown) && s.cell_has(22, 13, white));
  EXPECT_TRUE(s.cell_has(21, 109, yellow) && s.cell_has(22, 109, white));
  // The mode-0 prompt on row 24, columns 43 to 76, and the key row on row 25, 29 to 89.
  const colour cells = look.prompt_on_brown ? brown : look.backdrop;
  EXPECT_TRUE(s.cell_only(24, 43, yellow, cells));
  EXPECT_TRUE(s.cell_has(24, 44, yellow)) << "K";
  EXPECT_TRUE(s.cell_has(24, 76, cells));
  EXPECT_FALSE(s.cell_has(24, 42, yellow));
  EXPECT_FALSE(s.cell_has(24, 77, yellow));
  EXPECT_TRUE(s.cell_only(25, 29, cells, cells));
  EXPECT_TRUE(s.cell_only(25, 30, yellow, cells) && s.cell_has(25, 30, yellow)) << "1";
  EXPECT_TRUE(s.cell_has(25, 38, yellow)) << "A";
  EXPECT_TRUE(s.cell_has(25, 88, yellow)) << "Z";
  EXPECT_TRUE(s.cell_only(25, 89, cells, cells));
  EXPECT_FALSE(s.cell_has(25, 90, yellow));
  // Nothing printed on rows 1 to 3.
  for (int col = 1; col <= 120; col += 7) {
    if (look.worms) {
      for (const colour text : {orange, yellow, white}) EXPECT_FALSE(s.cell_has(2, col, text)) << col;
    } else {
      EXPECT_TRUE(s.cell_only(2, col, look.backdrop, look.backdrop)) << col;
    }
  }
}

TEST(e2e, each_scene_shows_the_help_the_board_the_prompt_and_the_key_row) {
  const auto r = run("--seed 8 --frames 7 --keys 2:1,5:1 --snap 1,4,7");
  ASSERT_EQ(r.status, 0);
  const auto setups = r.events("setup");
  ASSERT_EQ(setups.size(), 3u);
  {
    SCOPED_TRACE("scene 0");
    expect_scene_frame(load(r, 1), {1, brown, true, true, true});
  }
  {
    SCOPED_TRACE("scene 1");
    expect_scene_frame(load(r, 4), {4, house, false, false, false});
  }
  {
    SCOPED_TRACE("scene 2");
    expect_scene_frame(load(r, 7), {7, heads, false, true, false});
  }
}

TEST(e2e, a_letter_then_a_guess_show_in_the_next_frames) {
  // "q" highlights code letter Q (column 9 + 4 x 16 = 73), then "e" is its guess.
  const auto r = run("--seed 8 --frames 3 --keys 1:q,2:e --snap 1-3");
  ASSERT_EQ(r.status, 0);
  const snapshot f1 = load(r, 1), f2 = load(r, 2), f3 = load(r, 3);
  EXPECT_TRUE(f1.cell_has(21, 9, blue));
  EXPECT_FALSE(f2.cell_has(21, 9, blue));
  EXPECT_TRUE(f2.cell_has(21, 73, blue));
  EXPECT_TRUE(f2.cell_has(24, 46, white)) << "mode-1 prompt in white";
  EXPECT_TRUE(f2.cell_has(25, 30, white)) << "and the key row";
  EXPECT_NE(f2.cell(22, 73), f3.cell(22, 73)) << "the guess replaces -";
  EXPECT_TRUE(f3.cell_has(22, 73, yellow)) << "still highlighted";
  EXPECT_TRUE(f3.cell_has(25, 30, yellow)) << "back in mode 0";
}

TEST(e2e, help_3_asks_for_a_letter_and_the_found_letter_blanks_f_to_u_of_the_key_row) {
  const auto r = run("--seed 8 --frames 3 --keys 1:3,2:k --snap 1-3");
  ASSERT_EQ(r.status, 0);
  const snapshot f2 = load(r, 2), f3 = load(r, 3);
  ASSERT_EQ(f2.w, 960);
  // Frame 2 took "k" in mode 3: its key row (A at 34, Z at 84) lost F to U, columns 44 to 74.
  EXPECT_TRUE(f2.cell_has(25, 34, white)) << "A";
  EXPECT_TRUE(f2.cell_has(25, 42, white)) << "E";
  for (int col = 44; col <= 74; ++col) EXPECT_TRUE(f2.cell_only(25, col, brown, brown)) << col;
  EXPECT_TRUE(f2.cell_has(25, 76, white)) << "V";
  EXPECT_TRUE(f2.cell_has(25, 84, white)) << "Z";
  EXPECT_TRUE(f2.cell_has(25, 86, white)) << "the bar's last W";
  EXPECT_FALSE(f2.cell_has(25, 30, white)) << "no digits in mode 3";
  EXPECT_TRUE(f2.cell_has(24, 49, white)) << "the mode-3 prompt";
  // Frame 3: mode 0 again.
  EXPECT_TRUE(f3.cell_has(25, 30, yellow));
  EXPECT_TRUE(f3.cell_has(25, 44, yellow)) << "D";
  EXPECT_FALSE(f3.cell_has(25, 86, white));
}

// ---------------------------------------------------------------- scene 1's bats

TEST(e2e, bats_fly_over_the_house_and_their_sound_swells_with_them) {
  // Scene 1 from frame 3: about 150 bats by frame 600, most of them spiralling.
  const auto r = run("--seed 7 --frames 600 --keys 1:1 --snap 600");
  ASSERT_EQ(r.status, 0);
  const snapshot s = load(r, 600);
  ASSERT_EQ(s.w, 960);
  const long bat_pixels = std::count(s.px.begin(), s.px.end(), colour{0xFF1E0A05});
  EXPECT_GT(bat_pixels, 500);
  const auto volumes = r.events(sound("Lotsofbats.wav", "volume"));
  ASSERT_GT(volumes.size(), 100u);
  EXPECT_LT(volumes.size(), 200u);
  double previous = -1;
  for (const auto& v : volumes) {
    const double volume = std::stod(v.substr(v.rfind(' ') + 1));
    EXPECT_GT(volume, previous) << v;
    previous = volume;
  }
  EXPECT_TRUE(r.events("error").empty());
}

// ---------------------------------------------------------------- scene 2's fade

TEST(e2e, scene_2_fades_to_black_with_one_sting_after_its_wait) {
  // Scene 2 starts in frame 5 and waits 56 to 81 s: frame 1650 is still in the wait, and of
  // the snapshots every 30 frames after it some fall in the 176 opaque frames of the fade.
  std::string snaps = "1650";
  for (int f = 1710; f <= 2700; f += 30) snaps += "," + std::to_string(f);
  const auto r = run("--seed 12 --frames 2700 --keys 1:1,3:1 --snap " + snaps);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.events("setup").size(), 3u);
  EXPECT_EQ(r.events("setup")[2].rfind("4 setup 3 scene 2", 0), 0u);
  const auto stings = r.events(sound("vralk.wav", "play"));
  ASSERT_EQ(stings.size(), 1u);
  const int sting_frame = std::stoi(stings[0]) + 1;  // the frame that plays it
  // The sting is fade frame 128.
  EXPECT_GE(sting_frame, 5 + 56 * 30 + 127);
  EXPECT_LE(sting_frame, 5 + 81 * 30 + 129);

  // The jack-o'-lantern's red body, in the rows between the help text and the board.
  const colour red = 0xFFFF0000;
  auto reds_between_the_texts = [red](const snapshot& s) {
    int n = 0;
    for (int y = 14 * 16; y < 16 * 16; ++y)
      for (int x = 0; x < s.w; ++x) n += s.at(x, y) == red ? 1 : 0;
    return n;
  };
  const snapshot waiting = load(r, 1650);
  ASSERT_EQ(waiting.w, 960);
  EXPECT_EQ(waiting.at(2, 2), heads);
  EXPECT_EQ(reds_between_the_texts(waiting), 0) << "drawn, but not yet seen";
  int opaque_seen = 0;
  for (int f = 1710; f <= 2700; f += 30) {
    const snapshot s = load(r, f);
    ASSERT_EQ(s.w, 960);
    const bool opaque = f > sting_frame && f <= sting_frame + 176;
    const bool clear = f <= sting_frame - 127 || f >= sting_frame + 304;
    if (opaque) {
      ++opaque_seen;
      EXPECT_EQ(s.at(2, 2), black) << f;
      EXPECT_EQ(s.at(959, 479), black) << f;
      EXPECT_GT(reds_between_the_texts(s), 500) << "the jack-o'-lantern, " << f;
      EXPECT_TRUE(s.cell_has(4, 40, orange)) << "the help text stays";
      EXPECT_TRUE(s.cell_has(21, 9, blue)) << "and the board";
    } else if (clear) {
      EXPECT_EQ(s.at(2, 2), heads) << f;
    } else {
      EXPECT_NE(s.at(2, 2), heads) << "darkened, " << f;
    }
  }
  EXPECT_GE(opaque_seen, 5);
}

}  // namespace
