// The key step: read_choice, the three input modes and the four helps.
#include "main_body_fixture.hpp"

namespace main_body_test {
namespace {

// Its distinct letters are B, O, W, H, S, T, E, R, L and F. The tests below use J, Z and Q as
// letters it lacks, and press all ten of its letters to solve it.
const std::string joke = "Boo! Who's there? Wolf-wolf.";
// The row holds 30 keys with a space before each and one at the end, 61 characters in all. Printed
// from column 29, index 1 ('1') falls on column 30, 'A' on 38, 'Z' on 88 and the closing space on
// 89.
const std::string all_keys_row = " 1 2 3 4 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z ";

// Each test starts from this one-joke puzzle, set up with the default scene argument 0 and with
// yellow on brown in force.
class key_step_test : public main_body {
 protected:
  void SetUp() override {
    main_body::SetUp();
    set_up_puzzle(joke);
    image_set_colors(block_colour_yellow, brown_background);
  }
  // Every position of the plain letter shows `shown`.
  static bool shows_at(char plain, char shown) {
    for (std::size_t i = 0; i < joke.size(); ++i) {
      // Each character is upper-cased, so lower-case letters of the joke count too. A plain letter
      // that never occurs passes without any comparison.
      const char u = upper_case(joke.substr(i, 1))[0];
      if (u == plain && decoded_text[i] != shown) return false;
    }
    return true;
  }
};

// Input mode machine: (mode, key) -> next mode; keys read_choice refuses change nothing.
struct mode_case {
  float mode;
  std::string key;
  float next_mode;
  bool puzzle_changes;  // guesses or decoding line
};
// googletest prints parameters through PrintTo. Each key byte goes out as a number, cast through
// unsigned char, so NUL-led keys and 0xE9 print as 0 72 or 233 and not as raw bytes.
void PrintTo(const mode_case& c, std::ostream* os) {
  *os << "mode " << c.mode << " key";
  for (unsigned char ch : c.key) *os << ' ' << static_cast<int>(ch);
}

class key_modes : public key_step_test, public ::testing::WithParamInterface<mode_case> {};

TEST_P(key_modes, move_between_the_three_modes) {
  const auto& c = GetParam();
  // A guess on code letter of B, highlighted, so helps 2 and 4 have something to do.
  selected_code = static_cast<float>(code_of('B')[0] - 64);
  guess_map(selected_code) = "Q";
  // The Q guess is copied into the decoded line by hand, so the start looks as if B's code letter
  // had already been guessed.
  for (std::size_t i = 0; i < joke.size(); ++i)
    if (cipher_text.substr(i, 1) == code_of('B')) decoded_text[i] = 'Q';
  input_mode = c.mode;
  const std::string decoded_before = decoded_text;
  std::vector<std::string> guesses_before;
  for (int k = 1; k <= 26; ++k) guesses_before.push_back(guess_map(k));
  const float selected_before = selected_code;

  press({c.key});
  key_step();

  EXPECT_EQ(input_mode, c.next_mode);
  // Refused keys must be taken from the queue too.
  EXPECT_TRUE(backend.keys.empty()) << "consumed";
  std::vector<std::string> guesses_after;
  for (int k = 1; k <= 26; ++k) guesses_after.push_back(guess_map(k));
  // A change to the decoded text or to any of the 26 guesses counts as a puzzle change.
  const bool changed = decoded_text != decoded_before || guesses_after != guesses_before;
  EXPECT_EQ(changed, c.puzzle_changes);
  if (c.mode != 0) {
    EXPECT_EQ(selected_code, selected_before) << "only mode 0 moves the highlight";
  }
}

// Mode 0 maps a letter to mode 1, digit 3 to mode 3, and digits 1, 2 and 4 to work in place. Modes
// 1 and 3 return to 0 after a letter. Mode 3 ignores every digit. NUL-led keys need the explicit
// length 2, since a plain literal would end at its NUL.
INSTANTIATE_TEST_SUITE_P(
    table, key_modes,
    ::testing::Values(mode_case{0, "K", 1, false}, mode_case{0, "k", 1, false}, mode_case{0, "1", 0, true},
                      mode_case{0, "2", 0, true}, mode_case{0, "3", 3, false}, mode_case{0, "4", 0, true},
                      mode_case{1, "K", 0, true}, mode_case{1, "1", 0, true}, mode_case{1, "2", 0, true},
                      mode_case{1, "3", 3, false}, mode_case{1, "4", 0, true}, mode_case{3, "W", 0, true},
                      mode_case{3, "w", 0, true}, mode_case{3, "1", 3, false}, mode_case{3, "2", 3, false},
                      mode_case{3, "3", 3, false}, mode_case{3, "4", 3, false},
                      // refused in every mode
                      mode_case{0, " ", 0, false}, mode_case{1, "\r", 1, false}, mode_case{3, "\b", 3, false},
                      mode_case{0, "\t", 0, false}, mode_case{0, "0", 0, false}, mode_case{1, "5", 1, false},
                      mode_case{0, "9", 0, false}, mode_case{1, "\x1b", 1, false}, mode_case{0, ",", 0, false},
                      mode_case{0, std::string("\0H", 2), 0, false}, mode_case{1, std::string("\0;", 2), 1, false},
                      mode_case{3, std::string("\0K", 2), 3, false}, mode_case{0, "\xe9", 0, false},
                      mode_case{0, "AB", 0, false}));

// 'x' is upper-cased to 'X', 88 minus 64 gives 24, and both the highlight and choice_position take
// that value.
TEST_F(key_step_test, a_letter_in_mode_0_highlights_that_code_letter) {
  press({"x"});
  key_step();
  EXPECT_EQ(selected_code, 24.0f);
  EXPECT_EQ(choice_position, 24);
  EXPECT_EQ(input_mode, 1.0f);
}

// The first X highlights code letter X and the second makes X its guess.
TEST_F(key_step_test, x_twice_makes_x_its_own_guess_at_every_position) {
  press({"X", "X"});
  key_step();
  key_step();
  EXPECT_EQ(guess_map(24), "X");
  for (std::size_t i = 0; i < joke.size(); ++i)
    EXPECT_EQ(decoded_text[i] == 'X', cipher_text[i] == 'X') << i;
}

TEST_F(key_step_test, a_guess_fills_every_position_and_replaces_an_earlier_guess) {
  const std::string code_w = code_of('W');
  // The sequence is: highlight W's code letter, guess Q, highlight it again, then guess lower-case
  // w, which replaces Q and is stored as "W".
  press({code_w, "Q", code_w, "w"});
  key_step();
  key_step();
  EXPECT_TRUE(shows_at('W', 'Q'));
  key_step();
  key_step();
  EXPECT_TRUE(shows_at('W', 'W'));
  EXPECT_EQ(guess_of(code_w), "W");
  EXPECT_EQ(input_mode, 0.0f);
}

// Nothing stops one guess from standing for two code letters.
TEST_F(key_step_test, two_code_letters_may_carry_the_same_guess) {
  press({code_of('B'), "Z", code_of('O'), "Z"});
  for (int i = 0; i < 4; ++i) key_step();
  EXPECT_EQ(guess_of(code_of('B')), "Z");
  EXPECT_EQ(guess_of(code_of('O')), "Z");
  EXPECT_TRUE(shows_at('B', 'Z'));
  EXPECT_TRUE(shows_at('O', 'Z'));
}

TEST_F(key_step_test, a_guess_for_an_absent_code_letter_changes_only_the_table) {
  // Plain J never occurs, so its code letter never occurs in the cipher text.
  const std::string absent = code_of('J');  // no J in the joke
  const std::string before = decoded_text;
  press({absent, "M"});
  key_step();
  key_step();
  EXPECT_EQ(guess_of(absent), "M");
  EXPECT_EQ(decoded_text, before);
}

TEST_F(key_step_test, help_1_reveals_the_answer_and_keeps_the_guesses) {
  // Guess 5 is set beforehand to show that revealing the answer leaves the guess table untouched.
  guess_map(5) = "R";
  press({"1"});
  key_step();
  EXPECT_EQ(decoded_text, upper_case(joke));
  EXPECT_TRUE(puzzle_solved());
  EXPECT_EQ(guess_map(5), "R");
}

// After Y is guessed, re-highlighting makes mode 1 current again, so help 2 acts on O's code
// letter. work_letter ends up holding the plain letter O.
TEST_F(key_step_test, help_2_in_mode_1_reveals_the_letter_just_highlighted) {
  const std::string code_o = code_of('O');
  press({code_o, "Y", code_o, "2"});
  for (int i = 0; i < 4; ++i) key_step();
  EXPECT_EQ(guess_of(code_o), "O");
  EXPECT_TRUE(shows_at('O', 'O'));
  EXPECT_EQ(work_letter, "O");
}

TEST_F(key_step_test, help_2_on_an_absent_code_letter_fills_only_the_table) {
  const std::string absent = code_of('Z');
  const std::string before = decoded_text;
  press({absent, "2"});
  key_step();
  key_step();
  EXPECT_EQ(guess_of(absent), "Z");
  EXPECT_EQ(decoded_text, before);
}

TEST_F(key_step_test, help_4_clears_the_guess_and_redraws_the_board_at_once) {
  const std::string code_h = code_of('H');
  press({code_h, "E", code_h, "4"});
  // Only three steps run here: highlight, guess E, highlight again. The "4" stays queued.
  for (int i = 0; i < 3; ++i) key_step();
  EXPECT_TRUE(shows_at('H', 'E'));
  image_set_colors(block_colour_white, brown_background);
  // Clear the screen so that the redraw is seen.
  image_set_colors(std::nullopt, 0xFF000000);
  screen_clear();
  key_step();
  EXPECT_EQ(guess_of(code_h), "-");
  // An unguessed code letter shows as '-' in the table and as '*' in the decoded text.
  EXPECT_TRUE(shows_at('H', '*'));
  EXPECT_EQ(input_mode, 0.0f);
  // Scene 0: the board's prompt over transparent cells, the rows on brown.
  EXPECT_TRUE(cell_has(17, 46, brown_background));
  EXPECT_FALSE(cell_has(24, 50, brown_background));
}

TEST_F(key_step_test, help_4_in_scene_1_redraws_with_the_prompt_on_brown) {
  // The scene number is set directly, and help 4 is pressed in mode 0 with no guess made.
  scene_number = 1;
  image_set_colors(std::nullopt, 0xFF000000);
  screen_clear();
  press({"4"});
  key_step();
  EXPECT_TRUE(cell_has(24, 50, brown_background));
  EXPECT_TRUE(cell_has(25, 50, brown_background)) << "the bar";
}

TEST_F(key_step_test, help_4_without_a_guess_changes_only_the_mode) {
  const std::string before = decoded_text;
  // Help 4 comes in mode 1 after highlighting T's code letter, which has no guess yet.
  press({code_of('T'), "4"});
  key_step();
  key_step();
  EXPECT_EQ(decoded_text, before);
  EXPECT_EQ(input_mode, 0.0f);
}

TEST_F(key_step_test, mode_3_gives_the_plain_letter_to_its_code_letter) {
  const float selected_before = selected_code;
  press({"3", "f"});
  key_step();
  key_step();
  EXPECT_EQ(guess_of(code_of('F')), "F");
  // Unlike help 2, mode 3 leaves the code letter in work_letter.
  EXPECT_EQ(work_letter, code_of('F'));
  EXPECT_TRUE(shows_at('F', 'F'));
  EXPECT_EQ(selected_code, selected_before);
}

TEST_F(key_step_test, mode_3_with_an_absent_plain_letter_fills_only_the_table) {
  const std::string before = decoded_text;
  press({"3", "Q"});
  key_step();
  key_step();
  EXPECT_EQ(guess_of(code_of('Q')), "Q");
  EXPECT_EQ(decoded_text, before);
}

TEST_F(key_step_test, mode_3_blanks_columns_44_to_74_of_the_key_row) {
  image_set_colors(block_colour_white, brown_background);
  input_mode = 3;
  press({"K"});
  key_step();
  // Columns 44 to 74 are spaces on brown; 43 and 75 keep their letters.
  for (int col = 44; col <= 74; ++col) EXPECT_FALSE(cell_has(25, col, block_colour_white)) << col;
  EXPECT_TRUE(cell_has(25, 42, block_colour_white)) << "E";
  EXPECT_TRUE(cell_has(25, 76, block_colour_white)) << "V";
}

TEST_F(key_step_test, a_key_that_completes_the_puzzle_solves_it) {
  // The sequence is "3" followed by one plain letter, for each of the joke's ten distinct letters,
  // making 20 keys and so 20 steps.
  for (char p : std::string("BOWHSTERLF")) press({"3", std::string(1, p)});
  for (int i = 0; i < 20; ++i) key_step();
  EXPECT_EQ(decoded_text, upper_case(joke));
  EXPECT_TRUE(puzzle_solved());
}

TEST_F(key_step_test, each_accepted_key_is_traced) {
  // Only "b", traced upper-cased as "key B", and "2" are accepted. The space and the NUL-led key
  // leave no trace.
  press({"b", " ", "2", std::string("\0H", 2)});
  for (int i = 0; i < 4; ++i) key_step();
  std::vector<std::string> keys;
  for (const auto& t : backend.traces)
    if (t.rfind("key ", 0) == 0) keys.push_back(t);
  EXPECT_EQ(keys, (std::vector<std::string>{"key B", "key 2"}));
}

using read_choice_test = key_step_test;

TEST_F(read_choice_test, prints_the_key_row_in_the_colours_in_force_and_restores_the_cursor) {
  image_set_colors(block_colour_yellow, brown_background);
  text_locate(24, 77);
  // With no key queued the result is empty, yet the row is still printed.
  EXPECT_EQ(read_choice(25.0f, 29.0f, all_keys_row), "");
  EXPECT_EQ(text_cursor_row(), 24);
  EXPECT_EQ(text_cursor_col(), 77);
  EXPECT_EQ(image_foreground_color(), block_colour_yellow);
  EXPECT_EQ(image_background_color(), brown_background);
  EXPECT_FALSE(cell_has(25, 28, brown_background));
  EXPECT_TRUE(cell_has(25, 29, brown_background));
  EXPECT_TRUE(cell_has(25, 30, block_colour_yellow)) << "1";
  EXPECT_TRUE(cell_has(25, 38, block_colour_yellow)) << "A";
  EXPECT_TRUE(cell_has(25, 88, block_colour_yellow)) << "Z";
  EXPECT_TRUE(cell_has(25, 89, brown_background));
  EXPECT_FALSE(cell_has(25, 90, brown_background));
}

// The thirty keys are the 26 letters and the digits 1 to 4.
TEST_F(read_choice_test, upper_cases_and_keeps_only_the_thirty_keys) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a", "A"}, {"z", "Z"}, {"Q", "Q"}, {"1", "1"}, {"4", "4"}, {"0", ""}, {"5", ""},
      {"\x1b", ""}, {"\r", ""}, {"{", ""}, {"`", ""}, {"@", ""}, {std::string("\0A", 2), ""}};
  for (const auto& [key, result] : cases) {
    press({key});
    // Failures are labelled by the key's last byte, so the NUL-led key shows as 65.
    EXPECT_EQ(read_choice(25.0f, 33.0f, " A "), result) << static_cast<int>(key.back());
  }
  EXPECT_EQ(read_choice(25.0f, 33.0f, " A "), "") << "no key waiting";
}

TEST_F(read_choice_test, escape_held_ends_the_program_before_the_key_row) {
  // The fixture's end_program throws program_ended, so the test catches it instead of the process
  // exiting.
  backend.escape_held = true;
  press({"A"});
  image_set_colors(block_colour_yellow, brown_background);
  try {
    key_step();
    FAIL() << "returned";
  } catch (const program_ended& e) {
    EXPECT_EQ(e.why, end_reason::escape);
  }
  EXPECT_FALSE(cell_has(25, 38, block_colour_yellow));
  // Escape is checked before the key is read: the queued A is still there, and the key row was
  // never drawn.
  EXPECT_EQ(backend.keys.size(), 1u);
}

}  // namespace
}  // namespace main_body_test
