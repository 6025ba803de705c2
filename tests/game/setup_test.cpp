// Puzzle set-up and cipher.
#include <algorithm>
#include <cmath>
#include <set>

#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

// The largest float below 1, used as the top end of r.
constexpr float largest_r = 1.0f - 0x1p-24f;

bool is_letter(char c) {
  const char u = (c >= 'a' && c <= 'z') ? static_cast<char>(c - 32) : c;
  return u >= 'A' && u <= 'Z';
}

// The expected index is floor(r * count) + 1. r 0 must give 1, and the largest r must still give
// count, never count + 1, for every count up to 100.
TEST(random_index, stays_within_one_to_count_at_both_ends_of_r) {
  for (std::int16_t count = 1; count <= 100; ++count) {
    EXPECT_EQ(random_index(0.0f, count), 1) << count;
    EXPECT_EQ(random_index(largest_r, count), count) << count;
  }
}

// With count 2, r 0.5 gives floor(1.0) + 1 = 2, the last place itself, so a shuffle step may swap
// a letter with itself. Just below 0.5 gives 1, and with 26, r 25/26 gives 26.
TEST(random_index, shuffle_can_leave_a_letter_in_place) {
  const std::int16_t two = 2, twenty_six = 26;
  EXPECT_EQ(random_index(0.5f, two), 2);
  EXPECT_EQ(random_index(std::nextafter(0.5f, 0.0f), two), 1);
  EXPECT_EQ(random_index(25.0f / 26.0f, twenty_six), 26);
}

using puzzle_setup_test = main_body;

// Over many seeds: the joke and the permutation follow from exactly 26 draws taken in
// order (27 in scene 2), and the two lines keep the cipher's invariants.
TEST_F(puzzle_setup_test, invariants_over_many_seeds) {
  // The jokes include bytes above 127, punctuation only and a single letter, so the invariants are
  // checked on more than plain letters.
  use_jokes({"Boo! Who's there?", "What's 1, 2, 3? A Zz-zombie count.",
             std::string("Caf\xe9 \x80\xff mixes BYTES and bytes."), "?!.- ',", "x"});
  std::set<int> jokes_seen;
  for (int seed = 1; seed <= 300; ++seed) {
    const std::int16_t scene_before = static_cast<std::int16_t>(seed % 3);
    num_randomize(seed);
    // Twenty-eight draws are recorded in advance from the same seed, one more than the longest
    // set-up takes, so the draw after set-up can be compared.
    std::vector<float> r(28);
    for (float& v : r) v = num_rnd();
    num_randomize(seed);
    scene_number = scene_before;
    puzzle_setup();
    const bool scene_2 = scene_number == 2;
    // scene_number already holds the new scene here. A set-up into scene 2 takes draw 27, and the
    // others stop after draw 26.
    ASSERT_EQ(num_rnd(), r[scene_2 ? 27 : 26]) << "draws taken, seed " << seed;

    // The joke index is floor(r[0] * count) + 1. With five jokes, r[0] 0.7 gives floor(3.5) + 1 =
    // 4.
    const int index = static_cast<int>(std::floor(r[0] * static_cast<float>(joke_count))) + 1;
    jokes_seen.insert(index);
    ASSERT_EQ(joke_text, joke_list(index));
    std::string expected_map = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    // This is the expected Fisher-Yates map: for i from 26 down to 2, draw k picks j = floor(r[k]
    // * i) + 1, and 1-based places i and j swap. For example, i 26 with r 0.5 gives j 14.
    for (int i = 26, k = 1; i >= 2; --i, ++k) {
      const int j = static_cast<int>(std::floor(r[static_cast<std::size_t>(k)] * static_cast<float>(i))) + 1;
      std::swap(expected_map[static_cast<std::size_t>(i - 1)], expected_map[static_cast<std::size_t>(j - 1)]);
    }
    std::string map;
    for (int p = 1; p <= 26; ++p) {
      ASSERT_EQ(plain_letters(p), std::string(1, static_cast<char>('A' + p - 1)));
      ASSERT_EQ(guess_map(p), "-");
      map += cipher_map(p);
    }
    ASSERT_EQ(map, expected_map) << "seed " << seed;

    ASSERT_EQ(cipher_text.size(), joke_text.size());
    ASSERT_EQ(decoded_text.size(), joke_text.size());
    for (std::size_t i = 0; i < joke_text.size(); ++i) {
      const char j = joke_text[i];
      if (is_letter(j)) {
        // An upper-case letter minus 64 gives its place 1 to 26, since 'A' is 65.
        const char plain = upper_case(std::string(1, j))[0];
        EXPECT_EQ(cipher_text[i], cipher_map(plain - 64)[0]);
        EXPECT_EQ(decoded_text[i], '*');
      } else {
        EXPECT_EQ(cipher_text[i], j);
        EXPECT_EQ(decoded_text[i], j);
      }
    }
    EXPECT_EQ(scene_number, (scene_before + 1) % 3);
    EXPECT_EQ(selected_code, 1.0f);
    EXPECT_EQ(input_mode, 0.0f);
  }
  // Three hundred seeds must reach all five jokes, so the index spans the whole list.
  EXPECT_EQ(jokes_seen.size(), 5u);
}

TEST_F(puzzle_setup_test, upper_and_lower_case_share_a_code_letter) {
  set_up_puzzle("Boo BOO boo? bOo.");
  const std::string code_b = code_of('B'), code_o = code_of('O');
  EXPECT_EQ(cipher_text, code_b + code_o + code_o + " " + code_b + code_o + code_o + " " + code_b +
                             code_o + code_o + "? " + code_b + code_o + code_o + ".");
  EXPECT_EQ(decoded_text, "*** *** ***? ***.");
}

// @, [, ` and { sit just outside A to Z and a to z, and the high bytes are not letters either, so
// all of them pass through unchanged.
TEST_F(puzzle_setup_test, non_letters_are_copied_into_both_lines) {
  const std::string joke = std::string("0-9 ! ' , . ? @[`{ \x80\xe9\xff");
  set_up_puzzle(joke);
  EXPECT_EQ(cipher_text, joke);
  EXPECT_EQ(decoded_text, joke);
  EXPECT_TRUE(puzzle_solved()) << "no letters: solved at once";
}

// From scene 2 the set-ups run 0, 1, 2, 0. Each leaves one trace of the form setup N scene S joke
// J, with N counting from 1.
TEST_F(puzzle_setup_test, scenes_run_zero_one_two_zero_and_each_set_up_is_traced) {
  use_jokes({"Boo?", "Eek?"});
  scene_number = 2;
  std::vector<int> scenes;
  for (int i = 0; i < 4; ++i) {
    puzzle_setup();
    scenes.push_back(scene_number);
  }
  EXPECT_EQ(scenes, (std::vector<int>{0, 1, 2, 0}));
  std::vector<std::string> setups;
  for (const auto& t : backend.traces)
    if (t.rfind("setup", 0) == 0) setups.push_back(t);
  ASSERT_EQ(setups.size(), 4u);
  for (int i = 0; i < 4; ++i) {
    const std::string head = "setup " + std::to_string(i + 1) + " scene " + std::to_string(scenes[static_cast<std::size_t>(i)]) + " joke ";
    EXPECT_EQ(setups[static_cast<std::size_t>(i)].rfind(head, 0), 0u) << setups[static_cast<std::size_t>(i)];
    const std::string index = setups[static_cast<std::size_t>(i)].substr(head.size());
    EXPECT_TRUE(index == "1" || index == "2") << index;
  }
}

TEST_F(puzzle_setup_test, the_joke_index_of_the_trace_names_the_joke) {
  use_jokes({"Aaa?", "Bbb?", "Ccc?", "Ddd?"});
  for (int seed = 1; seed <= 20; ++seed) {
    num_randomize(seed);
    backend.traces.clear();
    puzzle_setup();
    const auto& line = backend.traces.front();
    // The number after the trace's last space is the 1-based joke index.
    const int index = std::stoi(line.substr(line.rfind(' ') + 1));
    EXPECT_EQ(joke_list(index), joke_text);
  }
}

// The guesses, decoded marks, selected code and input mode left from the last puzzle must all be
// reset.
TEST_F(puzzle_setup_test, a_new_puzzle_drops_the_guesses_of_the_last) {
  set_up_puzzle("Boo?");
  guess_map(3) = "Q";
  decoded_text = "B*O?";
  selected_code = 7;
  input_mode = 3;
  puzzle_setup();
  for (int c = 1; c <= 26; ++c) EXPECT_EQ(guess_map(c), "-");
  EXPECT_EQ(decoded_text, "***?");
  EXPECT_EQ(selected_code, 1.0f);
  EXPECT_EQ(input_mode, 0.0f);
}

// The built-in block: 72 jokes, then both bitmaps, every item consumed in its loop.
TEST_F(puzzle_setup_test, reads_the_builtin_data_in_three_loops) {
  // 72 jokes are read, the entry past the last is empty, and entries 8 and 68 hold the same text.
  read_builtin_data();
  EXPECT_EQ(joke_count, 72);
  EXPECT_EQ(joke_list(73), "");
  EXPECT_EQ(joke_list(8), joke_list(68));
  EXPECT_EQ(bat_bitmap_b(2, 7), 1);
  EXPECT_EQ(bat_bitmap_b(12, 7), 1);
  EXPECT_EQ(bat_bitmap_b(7, 2), 0);
  EXPECT_EQ(bat_bitmap_a(7, 8), 1);
  EXPECT_EQ(bat_bitmap_a(8, 7), 0);
  // Counts the set cells of both 16 by 16 bitmaps, which checks that each was read whole.
  int set_a = 0, set_b = 0;
  for (int r = 0; r < 16; ++r)
    for (int c = 0; c < 16; ++c) {
      set_a += bat_bitmap_a(c, r);
      set_b += bat_bitmap_b(c, r);
    }
  EXPECT_EQ(set_b, 19);
  EXPECT_EQ(set_a, 20);
  EXPECT_TRUE(backend.error_texts.empty());
}

}  // namespace
}  // namespace main_body_test
