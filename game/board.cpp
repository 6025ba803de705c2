// The puzzle board: enciphered line, decoding line, code table and the prompt of the input mode.
#include <string>

#include "game.hpp"

namespace {

// The character at position p (from 1) as a one-character text; empty past the end.
std::string char_at(const std::string& text, std::size_t p) {
  if (p < 1 || p > text.size()) return std::string();
  return text.substr(p - 1, 1);
}

void print_here(const std::string& text) {
  text_wrap_before(text);
  text_print(text);
}

}  // namespace

void print_centered(const float& row, const std::string& text) {
  // The halving is exact, so an odd length lands on the even neighbour.
  long double col = (120.0L - static_cast<long double>(text.size())) / 2.0L;
  text_locate(to_i32(row), to_i32(col));
  print_here(text);
}

void draw_board(const float& transparent) {
  const std::size_t length = joke_text.size();
  const std::int32_t start_col =
      to_i32((120.0L - static_cast<long double>(length)) / 2.0L);

  image_set_colors(block_colour_yellow, brown_background);
  text_locate(17, start_col);
  print_here(cipher_text);

  // One character at a time from where the last one left the cursor.
  image_set_colors(block_colour_white, brown_background);
  text_locate(18, start_col);
  const std::string highlighted = plain_letters(selected_code);
  for (std::size_t p = 1; p <= length; ++p) {
    const std::string d = char_at(decoded_text, p);
    const std::string c = char_at(cipher_text, p);
    const std::string j = char_at(joke_text, p);
    if (d == "*") {
      image_set_colors(block_colour_white, c == highlighted ? highlight_blue : brown_background);
      print_here("*");
    } else {
      // A right guess shows in the joke's own case, a wrong one as typed.
      image_set_colors(block_colour_white, brown_background);
      print_here(d == upper_case(j) ? j : d);
    }
  }

  for (std::int32_t k = 1; k <= 26; ++k) {
    const std::int32_t col = 9 + 4 * (k - 1);
    const bool selected = static_cast<float>(k) == selected_code;
    image_set_colors(block_colour_yellow, selected ? highlight_blue : brown_background);
    text_locate(21, col);
    print_here(plain_letters(k));
    image_set_colors(selected ? block_colour_yellow : block_colour_white,
                     selected ? highlight_blue : brown_background);
    text_locate(22, col);
    print_here(guess_map(k));
  }

  std::string prompt = " Keypress a Menu # or Code Letter ";
  colour32 prompt_colour = block_colour_yellow;
  std::size_t bar_length = 59;
  if (input_mode == 1) {
    prompt = "  Guess Solve Letter or Menu # ";
    prompt_colour = block_colour_white;
  } else if (input_mode == 3) {
    prompt = "     Select Letter to Find     ";
    prompt_colour = block_colour_white;
    bar_length = 53;
  }
  if (transparent != 0) {
    image_set_colors(prompt_colour, 0);
    print_centered(24, prompt);
  } else {
    // The bar sits under the key row so that worms keep off it too.
    image_set_colors(prompt_colour, brown_background);
    print_centered(24, prompt);
    print_centered(25, std::string(bar_length, 'W'));
  }
}
