// The board's cells and colours, and the centring of print_centered.
#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

#include "main_body_fixture.hpp"
#include "state.hpp"
#include "text_cells.hpp"

namespace {

using text_cells::cells_are;
using text_cells::untouched;

// Drives the board drawing and print_centered on a freshly cleared text screen, then checks what
// each row shows cell by cell. set_board fills the shared game state that draw_board reads: letter
// tables, guesses, joke, cipher and decoded lines, selection and input mode. It must therefore run
// before each draw_board call. Because every fixture's SetUp clears the screen first, untouched
// cells prove nothing was drawn there. The expected layout on the 120-column screen is row 17 for
// the cipher, 18 for the decoding, 21 and 22 for the code table, and 24 and 25 for the prompt and
// its bar; every centred column in the tables fits (120 − length) / 2 rounded half to even.
constexpr colour32 white = 0xFFFFFFFFu;
constexpr colour32 yellow = 0xFFFFFF00u;

// By the centring rule a length of 36 gives column 42, and 67 gives 53 / 2 = 26.5, which rounds to
// the even 26.
const std::string ghost_nose = "What is in a ghost's nose? Boo-gers.";                         // 36
const std::string werewolf = "Why did the werewolf book a haircut? He was having a bad hair moon.";  // 67

// The test cipher: every plain letter is written as the next one, Z as A.
std::string encipher(const std::string& joke) {
  // Lower case is raised to capitals first so the shift below applies to it too; every output
  // letter is a capital and other bytes pass through, so "Boo-gers." becomes "CPP-HFST.".
  std::string out = joke;
  for (char& ch : out) {
    if (ch >= 'a' && ch <= 'z') ch = static_cast<char>(ch - 'a' + 'A');
    if (ch >= 'A' && ch <= 'Z') ch = ch == 'Z' ? 'A' : static_cast<char>(ch + 1);
  }
  return out;
}

// Replaces each ASCII letter with '*' and keeps every other byte, the undecoded form of a line:
// "Boo-gers." becomes "***-****.".
std::string stars(const std::string& joke) {
  std::string out = joke;
  for (char& ch : out)
    if ((ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z')) ch = '*';
  return out;
}

// A puzzle of the joke with decoding line `decoded`, code letter `selected` highlighted and
// the code table's guesses as one 26-character text ("-" for none).
void set_board(const std::string& joke, const std::string& decoded, float selected,
               const std::string& guesses = std::string(26, '-'), float mode = 0) {
  block_colour_white = white;
  block_colour_yellow = yellow;
  // Both tables are filled for indices 1 to 26, and guesses is read one character per code letter,
  // at k − 1 for letter k, so it needs 26 characters to fill every slot.
  plain_letters.make(1, 26);
  guess_map.make(1, 26);
  for (int k = 1; k <= 26; ++k) {
    plain_letters(k) = std::string(1, static_cast<char>('A' + k - 1));
    guess_map(k) = guesses.substr(static_cast<std::size_t>(k - 1), 1);
  }
  joke_text = joke;
  // The cipher line is always derived from the joke, so a case only supplies the plain joke and
  // its decoding.
  cipher_text = encipher(joke);
  decoded_text = decoded;
  // selected is the code letter's index, 1 for A to 26 for Z; the tests convert it to int to find
  // the highlighted column.
  selected_code = selected;
  input_mode = mode;
}

// Every board test starts from a cleared screen so that untouched() can show a cell was never
// drawn.
class board : public ::testing::Test {
 protected:
  void SetUp() override { text_cells::fresh_screen(); }
};

// Inputs for one board plus the first column of rows 17 and 18, the text row 18 should show and a
// mask of blue cells; a mask shorter than shown, or empty, leaves the remaining cells on brown.
struct decoding_case {
  const char* name;
  std::string joke;
  std::string decoded;
  float selected;
  std::string guesses;
  int first_col;
  std::string shown;  // row 18 as it should read
  std::string blue;   // '#' under every cell of row 18 that stands on blue
  // Printing only the name lets gtest failure messages identify the case.
  friend std::ostream& operator<<(std::ostream& os, const decoding_case& c) { return os << c.name; }
};

class board_decoding : public board, public ::testing::WithParamInterface<decoding_case> {};

const std::string no_guess(26, '-');

// Returns the no-guess row with one slot set; guesses_with(24, 'W') puts W at index 23, the slot
// for code letter X.
std::string guesses_with(int code, char letter) {
  std::string g = no_guess;
  g[static_cast<std::size_t>(code - 1)] = letter;
  return g;
}

// Under encipher code letter k stands for plain letter k − 1, so selecting 20 (T) highlights every
// S or s: in ghost_nose the first s is at position 6, the first '#' of its mask.
INSTANTIATE_TEST_SUITE_P(
    cases, board_decoding,
    ::testing::Values(
        // Code letter A stands for Z, which the joke lacks: no blue on row 18.
        decoding_case{"start_highlight_not_in_joke", ghost_nose, stars(ghost_nose), 1, no_guess, 42,
                      "**** ** ** * *****'* ****? ***-****.", ""},
        // Code letter T stands for S.
        decoding_case{"start_highlight_in_joke", ghost_nose, stars(ghost_nose), 20, no_guess, 42,
                      "**** ** ** * *****'* ****? ***-****.",
                      "      #         #  #   #          # "},
        // W guessed right for code letter X: shown in the joke's own case, decoded cells on brown.
        decoding_case{"right_guess_in_joke_case", werewolf,
                      "W** *** *** W***W*** **** * *******? ** W** ****** * *** **** ****.", 24,
                      guesses_with(24, 'W'), 26,
                      "W** *** *** w***w*** **** * *******? ** w** ****** * *** **** ****.", ""},
        // Q guessed wrong for code letter I (plain H); code letter B (plain A) highlighted.
        decoding_case{"wrong_guess_upper_case", werewolf,
                      "*Q* *** *Q* ******** **** * Q******? Q* *** Q***** * *** Q*** ****.", 2,
                      guesses_with(9, 'Q'), 26,
                      "*Q* *** *Q* ******** **** * Q******? Q* *** Q***** * *** Q*** ****.",
                      "                          #  #           #   #     #  #   #        "},
        decoding_case{"whole_answer_reads_as_joke", werewolf,
                      "WHY DID THE WEREWOLF BOOK A HAIRCUT? HE WAS HAVING A BAD HAIR MOON.", 1,
                      no_guess, 26, werewolf, ""}),
    [](const auto& info) { return std::string(info.param.name); });

// Draws with flag 1 and checks the cipher row, the decoding row and the code table, each bounded
// by untouched cells on both sides out to column 120.
TEST_P(board_decoding, rows_and_code_table) {
  const decoding_case& c = GetParam();
  set_board(c.joke, c.decoded, c.selected, c.guesses);
  draw_board(1);

  // last_col is inclusive: 42 + 36 − 1 = 77 for ghost_nose.
  const int last_col = c.first_col + static_cast<int>(c.joke.size()) - 1;
  EXPECT_TRUE(cells_are(17, c.first_col, encipher(c.joke), yellow, brown_background));
  EXPECT_TRUE(untouched(17, 1, c.first_col - 1));
  EXPECT_TRUE(untouched(17, last_col + 1, 120));

  // Row 18 is checked one cell at a time because its background varies per cell; the bounds check
  // on blue lets a short mask stand for trailing brown.
  for (std::size_t p = 0; p < c.shown.size(); ++p) {
    const bool blue = p < c.blue.size() && c.blue[p] == '#';
    EXPECT_TRUE(cells_are(18, c.first_col + static_cast<int>(p), c.shown.substr(p, 1), white,
                          blue ? highlight_blue : brown_background));
  }
  EXPECT_TRUE(untouched(18, 1, c.first_col - 1));
  EXPECT_TRUE(untouched(18, last_col + 1, 120));

  for (int k = 1; k <= 26; ++k) {
    // Code letters sit four columns apart from column 9, so Z (k = 26) lands on 109 and columns
    // 110 to 120 stay untouched; the three-cell gaps after each letter but the last must stay
    // clear.
    const int col = 9 + 4 * (k - 1);
    const bool selected = k == static_cast<int>(c.selected);
    const std::string letter(1, static_cast<char>('A' + k - 1));
    // The selected column is blue in both rows, and its guess is yellow instead of white.
    EXPECT_TRUE(cells_are(21, col, letter, yellow, selected ? highlight_blue : brown_background));
    EXPECT_TRUE(cells_are(22, col, c.guesses.substr(static_cast<std::size_t>(k - 1), 1),
                          selected ? yellow : white, selected ? highlight_blue : brown_background));
    if (k < 26) {
      EXPECT_TRUE(untouched(21, col + 1, col + 3));
      EXPECT_TRUE(untouched(22, col + 1, col + 3));
    }
  }
  EXPECT_TRUE(untouched(21, 1, 8));
  EXPECT_TRUE(untouched(21, 110, 120));
}

// Expected prompt layout for one input mode and transparency flag: the text, column and colour on
// row 24, the bar's length and column on row 25, and where the cursor ends.
struct prompt_case {
  const char* name;
  float mode;
  float transparent;
  std::string prompt;
  int prompt_col;
  colour32 fg;
  int bar_length;  // 0: no bar
  int bar_col;
  int cursor_row, cursor_col;
  friend std::ostream& operator<<(std::ostream& os, const prompt_case& c) { return os << c.name; }
};

class board_prompt : public board, public ::testing::WithParamInterface<prompt_case> {};

// Columns follow the centring rule: the 34-character mode 0 prompt gives (120 − 34) / 2 = 43, and
// the 59-wide bar gives 30.5 → 30, so the cursor ends at 30 + 59 = 89; with no bar it stops after
// the prompt, at 43 + 34 = 77.
INSTANTIATE_TEST_SUITE_P(
    cases, board_prompt,
    ::testing::Values(
        prompt_case{"mode0_on_brown", 0, 0, " Keypress a Menu # or Code Letter ", 43, yellow, 59, 30, 25, 89},
        prompt_case{"mode1_on_brown", 1, 0, "  Guess Solve Letter or Menu # ", 44, white, 59, 30, 25, 89},
        prompt_case{"mode3_on_brown", 3, 0, "     Select Letter to Find     ", 44, white, 53, 34, 25, 87},
        prompt_case{"mode0_transparent", 0, 1, " Keypress a Menu # or Code Letter ", 43, yellow, 0, 0, 24, 77},
        prompt_case{"mode1_transparent", 1, 1, "  Guess Solve Letter or Menu # ", 44, white, 0, 0, 24, 75},
        prompt_case{"mode3_transparent", 3, 1, "     Select Letter to Find     ", 44, white, 0, 0, 24, 75},
        // Any non-zero flag counts as transparent.
        prompt_case{"mode3_flag_half", 3, 0.5f, "     Select Letter to Find     ", 44, white, 0, 0, 24, 75}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_P(board_prompt, prompt_bar_cursor_and_colours) {
  const prompt_case& c = GetParam();
  // Code letter A is selected, and A stands for Z, which ghost_nose lacks, so row 18 has no blue.
  set_board(ghost_nose, stars(ghost_nose), 1, no_guess, c.mode);
  const float flag = c.transparent;
  draw_board(flag);

  // With a transparent flag no background is passed to cells_are for the prompt, and the image
  // background is expected to be 0 afterwards.
  const std::optional<colour32> bg =
      c.transparent != 0 ? std::nullopt : std::optional<colour32>(brown_background);
  const int prompt_end = c.prompt_col + static_cast<int>(c.prompt.size()) - 1;
  EXPECT_TRUE(cells_are(24, c.prompt_col, c.prompt, c.fg, bg));
  EXPECT_TRUE(untouched(24, 1, c.prompt_col - 1));
  EXPECT_TRUE(untouched(24, prompt_end + 1, 120));
  // The bar is a run of 'W' cells in the prompt's colour on brown, drawn only when the flag is
  // zero.
  if (c.bar_length > 0) {
    EXPECT_TRUE(cells_are(25, c.bar_col, std::string(static_cast<std::size_t>(c.bar_length), 'W'),
                          c.fg, brown_background));
    EXPECT_TRUE(untouched(25, 1, c.bar_col - 1));
    EXPECT_TRUE(untouched(25, c.bar_col + c.bar_length, 120));
  } else {
    EXPECT_TRUE(untouched(25, 1, 120));
  }

  // draw_board leaves the cursor just past the last text it drew and the prompt's colours still
  // selected.
  EXPECT_EQ(text_cursor_row(), c.cursor_row);
  EXPECT_EQ(text_cursor_col(), c.cursor_col);
  EXPECT_EQ(image_foreground_color(), c.fg);
  EXPECT_EQ(image_background_color(), c.transparent != 0 ? 0u : brown_background);

  // The flag changes the prompt rows alone.
  EXPECT_TRUE(cells_are(17, 42, encipher(ghost_nose), yellow, brown_background));
  EXPECT_TRUE(cells_are(18, 42, stars(ghost_nose), white, brown_background));
  EXPECT_TRUE(cells_are(21, 9, "A", yellow, highlight_blue));
  EXPECT_TRUE(cells_are(22, 13, "-", white, brown_background));
  // Every row the board does not draw stays clear across all 120 columns, whatever the flag.
  for (int row : {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14, 15, 16, 19, 20, 23, 26, 27, 28, 29, 30})
    EXPECT_TRUE(untouched(row, 1, 120)) << "row " << row;
}

// A joke and the inclusive columns its rows 17 and 18 should span; the suite names each case by
// the joke's length.
struct length_case {
  std::string joke;
  int first_col, last_col;
  friend std::ostream& operator<<(std::ostream& os, const length_case& c) { return os << c.joke; }
};

class board_length : public board, public ::testing::WithParamInterface<length_case> {};

// 111 characters give (120 − 111) / 2 = 4.5 → 4, ending at 114; 37 characters give 41.5 → 42,
// ending at 78.
INSTANTIATE_TEST_SUITE_P(
    cases, board_length,
    ::testing::Values(
        length_case{"Why did the three witches wear name tags to the big Halloween party? So no-one had "
                    "to ask which witch is which.",
                    4, 114},
        length_case{"What do witches devour? Spell-ghetti.", 42, 78},
        length_case{ghost_nose, 42, 77}),
    [](const auto& info) { return "length_" + std::to_string(info.param.joke.size()); });

TEST_P(board_length, lines_centred_by_joke_length) {
  const length_case& c = GetParam();
  // Guards the table itself: the span must equal the joke's length.
  ASSERT_EQ(static_cast<int>(c.joke.size()), c.last_col - c.first_col + 1);
  set_board(c.joke, stars(c.joke), 1);
  draw_board(0);
  for (int row : {17, 18}) {
    EXPECT_TRUE(untouched(row, 1, c.first_col - 1)) << "row " << row;
    EXPECT_TRUE(untouched(row, c.last_col + 1, 120)) << "row " << row;
  }
  EXPECT_TRUE(cells_are(17, c.first_col, encipher(c.joke), yellow, brown_background));
  EXPECT_TRUE(cells_are(18, c.first_col, stars(c.joke), white, brown_background));
}

// A row to pass, possibly fractional, a text length, and the row and column where the text should
// start.
struct centred_case {
  float row;
  int length;
  int want_row, want_col;
  friend std::ostream& operator<<(std::ostream& os, const centred_case& c) {
    return os << "row " << c.row << " length " << c.length;
  }
};

class print_centered_cases : public board, public ::testing::WithParamInterface<centred_case> {};

// Rows round half to even as columns do: 4.5 gives 4, 5.5 gives 6 and 5.4 gives 5; a one-character
// text gives 119 / 2 = 59.5 → 60.
INSTANTIATE_TEST_SUITE_P(
    cases, print_centered_cases,
    ::testing::Values(centred_case{19, 39, 19, 40},     // the win message
                      centred_case{4, 57, 4, 32}, centred_case{7, 71, 7, 24},
                      centred_case{25, 59, 25, 30}, centred_case{25, 53, 25, 34},
                      centred_case{24, 34, 24, 43}, centred_case{17, 111, 17, 4},
                      centred_case{17, 118, 17, 1}, centred_case{10, 1, 10, 60},
                      centred_case{4.5f, 20, 4, 50},    // rows round half to even too
                      centred_case{5.5f, 20, 6, 50}, centred_case{5.4f, 20, 5, 50}));

TEST_P(print_centered_cases, column_and_cursor) {
  const centred_case& c = GetParam();
  std::string text;
  // The text cycles through lower-case letters, so a shift or truncation fails the cell check.
  for (int i = 0; i < c.length; ++i) text += static_cast<char>('a' + i % 26);
  image_set_colors(title_orange, brown_background);
  const float row = c.row;
  print_centered(row, text);

  EXPECT_TRUE(cells_are(c.want_row, c.want_col, text, title_orange, brown_background));
  EXPECT_TRUE(untouched(c.want_row, 1, c.want_col - 1));
  EXPECT_TRUE(untouched(c.want_row, c.want_col + c.length, 120));
  EXPECT_EQ(text_cursor_row(), c.want_row);
  // The cursor is expected just past the text, at want_col + length.
  EXPECT_EQ(text_cursor_col(), c.want_col + c.length);
}

// By the same rounding, 119 characters give (120 − 119) / 2 = 0.5 → 0, a column off the screen,
// and the call is expected to report an error through the installed backend instead of printing.
TEST_F(board, print_centered_too_long_reports_illegal_function_call) {
  main_body_test::scripted_backend backend;
  platform_install(&backend);
  image_set_colors(title_orange, brown_background);
  text_locate(3, 1);
  print_centered(10, std::string(119, 'x'));
  // Uninstalling before any assertion means a failing ASSERT cannot leave the scripted backend
  // installed.
  platform_install(nullptr);

  ASSERT_EQ(backend.error_texts.size(), 1u);
  // rfind(prefix, 0) == 0 tests that the error text starts with the prefix.
  EXPECT_EQ(backend.error_texts[0].rfind("Unhandled Error #5 ", 0), 0u) << backend.error_texts[0];
  // The cursor stayed on row 3, so nothing reached row 10.
  EXPECT_TRUE(untouched(10, 1, 120));
}

}  // namespace
