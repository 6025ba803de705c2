// The built-in data block: its item format, the jokes' properties and the two bat bitmaps.
#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <set>
#include <string>
#include <vector>

#include "main_body_fixture.hpp"
#include "state.hpp"

namespace {

// Checks game_data_block by reading it two ways. parse_block reads it strictly, as quoted texts
// and bare 0 or 1 numbers each ended by a comma, and the game's own data_attach and data_read_*
// reader must return the same items. The first 72 texts are the jokes, and the tests pin their
// length, punctuation, letter counts and a few facts of the list as a whole; a 73rd text, EOD,
// follows them. The 512 numbers after it are two 16 by 16 bitmaps, compared cell by cell with
// wings_b and wings_a.
struct block_items {
  std::vector<std::string> texts;  // in block order
  std::vector<int> numbers;        // in block order
  std::size_t count = 0;
  std::string fault;               // empty when the block keeps the format
};

// A strict reading of the format: "text", or a bare 0 or 1, each followed by one comma,
// nothing else anywhere.
block_items parse_block(std::string_view block) {
  // Reads item by item until the end or the first fault; an empty block gives no items and no
  // fault, and count covers items of both kinds.
  block_items out;
  std::size_t pos = 0;
  while (pos < block.size() && out.fault.empty()) {
    if (block[pos] == '"') {
      // A text runs to the next quote, so no text can contain a quote character.
      const std::size_t close = block.find('"', pos + 1);
      if (close == std::string_view::npos) {
        out.fault = "unclosed quote at " + std::to_string(pos);
        break;
      }
      // Every text must come before the first number; the text is still stored so the item can be
      // finished.
      if (!out.numbers.empty()) out.fault = "text after the numbers at " + std::to_string(pos);
      out.texts.emplace_back(block.substr(pos + 1, close - pos - 1));
      pos = close + 1;
    } else if (block[pos] == '0' || block[pos] == '1') {
      out.numbers.push_back(block[pos] - '0');
      pos += 1;
    } else {
      out.fault = "unexpected byte at " + std::to_string(pos);
      break;
    }
    // A comma must follow every item, the last one included, so a block not ending in a comma
    // faults.
    if (pos >= block.size() || block[pos] != ',') {
      out.fault = "no comma after the item ending at " + std::to_string(pos);
      break;
    }
    ++pos;
    ++out.count;
  }
  return out;
}

// Keeps at most the first 72 texts, leaving out the EOD text that follows them.
std::vector<std::string> jokes_of(const block_items& items) {
  return std::vector<std::string>(items.texts.begin(),
                                  items.texts.begin() + std::min<std::ptrdiff_t>(72, std::ssize(items.texts)));
}

bool is_letter(char ch) { return (ch >= 'a' && ch <= 'z') || (ch >= 'A' && ch <= 'Z'); }

TEST(builtin_data, block_keeps_the_item_format) {
  const block_items items = parse_block(game_data_block);
  ASSERT_EQ(items.fault, "");
  // 585 = 73 texts + 512 numbers, and 512 = 2 × 16 × 16 bitmap cells.
  EXPECT_EQ(items.count, 585u);
  ASSERT_EQ(items.texts.size(), 73u);
  EXPECT_EQ(items.texts[72], "EOD");
  EXPECT_EQ(items.numbers.size(), 512u);
  EXPECT_EQ(game_data_block.back(), ',');
}

// What the game's reader takes from the block agrees with the strict reading, and
// the block holds nothing after the last bitmap value.
TEST(builtin_data, runtime_reader_reads_every_item) {
  const block_items items = parse_block(game_data_block);
  ASSERT_EQ(items.fault, "");
  main_body_test::scripted_backend backend;
  platform_install(&backend);
  data_attach(game_data_block);
  std::vector<std::string> texts;
  for (int i = 0; i < 73; ++i) texts.push_back(data_read_string());
  std::vector<int> numbers;
  // Reads 73 strings and then 512 numbers in block order; one further string read past the end
  // must then report error #4, exactly once.
  for (int i = 0; i < 512; ++i) numbers.push_back(data_read_number());
  EXPECT_TRUE(backend.error_texts.empty());
  data_read_string();
  platform_install(nullptr);

  EXPECT_EQ(texts, items.texts);
  EXPECT_EQ(numbers, items.numbers);
  ASSERT_EQ(backend.error_texts.size(), 1u);
  EXPECT_EQ(backend.error_texts[0].rfind("Unhandled Error #4 ", 0), 0u) << backend.error_texts[0];
}

TEST(builtin_data, every_joke_has_the_listed_form) {
  const std::vector<std::string> jokes = jokes_of(parse_block(game_data_block));
  ASSERT_EQ(jokes.size(), 72u);
  const std::string allowed_marks = " ?'.!-,";
  for (const std::string& joke : jokes) {
    SCOPED_TRACE(joke);
    // The length range matches the board's centring cases: 36 centres at column 42 and 111 spans
    // columns 4 to 114.
    EXPECT_GE(joke.size(), 36u);
    EXPECT_LE(joke.size(), 111u);
    EXPECT_EQ(std::count(joke.begin(), joke.end(), '?'), 1);
    const std::size_t mark = joke.find('?');
    ASSERT_NE(mark, std::string::npos);
    // At least two characters must follow the question mark: the space and the start of the
    // answer.
    ASSERT_LT(mark + 2, joke.size());
    EXPECT_EQ(joke[mark + 1], ' ') << "the answer follows a space";
    EXPECT_TRUE(is_letter(joke[0])) << "the question opens the entry";
    for (char ch : joke) {
      const auto byte = static_cast<unsigned char>(ch);
      EXPECT_TRUE(is_letter(ch) || allowed_marks.find(ch) != std::string::npos)
          << "byte " << static_cast<int>(byte);
    }
    std::set<char> distinct;
    int letters = 0;
    for (char ch : joke)
      if (is_letter(ch)) {
        ++letters;
        // Letters are counted with case folded, so "Boo" has two distinct letters.
        distinct.insert(static_cast<char>(std::toupper(static_cast<unsigned char>(ch))));
      }
    EXPECT_GE(letters, 26);
    EXPECT_LE(letters, 87);
    EXPECT_GE(distinct.size(), 12u);
    EXPECT_LE(distinct.size(), 23u);
    const char last = joke.back();
    EXPECT_TRUE(last == '.' || last == '!' || last == '\'' || is_letter(last)) << last;
  }
}

TEST(builtin_data, joke_list_as_a_whole) {
  const std::vector<std::string> jokes = jokes_of(parse_block(game_data_block));
  ASSERT_EQ(jokes.size(), 72u);

  int two_spaces = 0, end_letter = 0, end_stop = 0, quoted = 0, capital_words = 0;
  int commas = 0, comma_in_question = 0, upper = 0, lower = 0;
  std::vector<std::size_t> lengths;
  for (const std::string& joke : jokes) {
    const std::size_t mark = joke.find('?');
    // The answer is everything after the '?'; if none were found, npos + 1 wraps to 0 and the
    // whole joke is taken.
    const std::string answer = joke.substr(std::min(mark + 1, joke.size()));
    two_spaces += answer.rfind("  ", 0) == 0 ? 1 : 0;
    EXPECT_NE(answer.rfind("   ", 0), 0u) << joke;
    end_letter += is_letter(joke.back()) ? 1 : 0;
    end_stop += joke.back() == '.' || joke.back() == '!' ? 1 : 0;
    // Leading spaces are dropped before checking whether the answer is wrapped in single quotes.
    const std::string spoken = answer.substr(answer.find_first_not_of(' '));
    quoted += spoken.front() == '\'' && spoken.back() == '\'' ? 1 : 0;
    // A word of two or more capitals in the answer.
    int run = 0;
    for (char ch : answer) {
      // A run of capitals counts once, when it reaches its second letter, so "BOO" adds one.
      run = ch >= 'A' && ch <= 'Z' ? run + 1 : 0;
      if (run == 2) ++capital_words;
    }
    for (std::size_t i = 0; i < joke.size(); ++i) {
      if (joke[i] == ',') {
        ++commas;
        // Together with commas == 1, this places the only comma before the '?'.
        comma_in_question += i < mark ? 1 : 0;
      }
      upper += joke[i] >= 'A' && joke[i] <= 'Z' ? 1 : 0;
      lower += joke[i] >= 'a' && joke[i] <= 'z' ? 1 : 0;
    }
    lengths.push_back(joke.size());
  }
  EXPECT_EQ(two_spaces, 1);
  EXPECT_EQ(end_letter, 2);
  EXPECT_GT(end_stop, 36) << "most end with a full stop or an exclamation mark";
  EXPECT_GE(quoted, 2) << "a few answers are spoken words in single quotes";
  EXPECT_GE(capital_words, 1);
  EXPECT_EQ(commas, 1);
  EXPECT_EQ(comma_in_question, 1);
  EXPECT_GT(upper, 0);
  EXPECT_GT(lower, 0);
  // The board's edge cases of centring.
  for (std::size_t length : {36u, 37u, 111u})
    EXPECT_NE(std::find(lengths.begin(), lengths.end(), length), lengths.end()) << length;

  // The 8th and 68th entries are identical and are the only duplicate, so the set holds 71 of the
  // 72 entries.
  EXPECT_EQ(jokes[7], jokes[67]);
  std::set<std::string> unique(jokes.begin(), jokes.end());
  EXPECT_EQ(unique.size(), 71u) << "only the 8th entry stands twice";
  for (const char* known : {"What is in a ghost's nose? Boo-gers.",
                            "Where does a ghost go on vacation? Mali-boo."})
    EXPECT_EQ(unique.count(known), 1u) << known;
}

// Row by row from the top, each row from the left.
const std::vector<std::string> wings_b = {
    "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000",
    "0000000000000000", "0000000000000000", "0000000000000000", "0011000000011000",
    "1100100100100110", "0000011111000000", "0000001110000000", "0000000000000000",
    "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000"};
const std::vector<std::string> wings_a = {
    "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000",
    "0000000000000000", "0000000000000000", "0000000000000000", "0000000000000000",
    "0000000100000000", "0000011111100000", "0000101110010000", "0001000000001000",
    "0010000000000100", "0100000000000010", "0100000000000010", "0000000000000000"};

TEST(builtin_data, bat_bitmaps) {
  const block_items items = parse_block(game_data_block);
  ASSERT_EQ(items.numbers.size(), 512u);
  // (column, row) as the bitmaps are indexed.
  auto b = [&](int col, int row) { return items.numbers[static_cast<std::size_t>(row * 16 + col)]; };
  // Cell (col, row) is item row * 16 + col, and the second bitmap starts at item 256; a(7, 8) is
  // item 256 + 128 + 7 = 391.
  auto a = [&](int col, int row) { return items.numbers[static_cast<std::size_t>(256 + row * 16 + col)]; };

  // These spot checks catch a swap of rows and columns: b(2, 7) is set but b(7, 2) is not.
  EXPECT_EQ(b(2, 7), 1);
  EXPECT_EQ(b(12, 7), 1);
  EXPECT_EQ(b(7, 2), 0);
  EXPECT_EQ(a(7, 8), 1);
  EXPECT_EQ(a(8, 7), 0);

  int set_b = 0, set_a = 0;
  for (int row = 0; row < 16; ++row)
    for (int col = 0; col < 16; ++col) {
      set_b += b(col, row);
      set_a += a(col, row);
      EXPECT_EQ(b(col, row), wings_b[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] - '0')
          << "first bitmap, column " << col << " row " << row;
      EXPECT_EQ(a(col, row), wings_a[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] - '0')
          << "second bitmap, column " << col << " row " << row;
    }
  // 19 and 20 are the counts of '1' in wings_b and wings_a.
  EXPECT_EQ(set_b, 19);
  EXPECT_EQ(set_a, 20);
  // These are exactly the rows of each table that have no set cell.
  for (int row : {0, 1, 2, 3, 4, 5, 6, 11, 12, 13, 14, 15})
    for (int col = 0; col < 16; ++col) EXPECT_EQ(b(col, row), 0) << "empty row " << row;
  for (int row : {0, 1, 2, 3, 4, 5, 6, 7, 15})
    for (int col = 0; col < 16; ++col) EXPECT_EQ(a(col, row), 0) << "empty row " << row;
}

}  // namespace
