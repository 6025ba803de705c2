// Puzzle set-up: a random joke under a fresh random alphabet.
#include <cmath>
#include <string>
#include <utility>

#include "game.hpp"

std::int16_t random_index(const float& r, const std::int16_t& count) {
  const float product = r * static_cast<float>(count);
  // For r from 0 up to but below 1, this gives 1 to count. For example, r = 0.5 with count = 26
  // gives floor(13) + 1 = 14, and r = 0.999 gives floor(25.974) + 1 = 26.
  return to_i16(std::floor(static_cast<double>(product)) + 1.0);
}

void puzzle_setup() {
  const std::int16_t joke_index = random_index(num_rnd(), joke_count);
  joke_text = joke_list(joke_index);

  for (loop_index = 1; loop_index <= 26; loop_index = wrap_i16(loop_index + 1))
    guess_map(loop_index).assign(1, '-');  // assign(): GCC 12 warns falsely on = "-"
  for (loop_index = 1; loop_index <= 26; loop_index = wrap_i16(loop_index + 1)) {
    plain_letters(loop_index) = std::string(1, static_cast<char>(loop_index + 64));
    cipher_map(loop_index) = plain_letters(loop_index);
  }
  // 25 draws, i = 26 down to 2; a letter may stay in place.
  for (loop_index = 26; loop_index >= 2; loop_index = wrap_i16(loop_index - 1)) {
    // j runs from 1 to loop_index, so each pass picks the letter for position loop_index from
    // those not yet fixed above it, which makes this a Fisher–Yates shuffle.
    const std::int16_t j = random_index(num_rnd(), loop_index);
    std::swap(cipher_map(loop_index), cipher_map(j));
  }

  cipher_text.clear();
  decoded_text.clear();
  const std::string upper = upper_case(joke_text);
  const int length = static_cast<int>(joke_text.size());
  for (loop_index = 1; loop_index <= length; loop_index = wrap_i16(loop_index + 1)) {
    const auto at = static_cast<std::size_t>(loop_index - 1);
    char_code = static_cast<std::int16_t>(static_cast<unsigned char>(upper[at]));
    // Codes 65 to 90 are A to Z, so 'H' (72) is written as cipher_map(8) and shown as '*'.
    // Anything else is copied to both lines, so both keep joke_text's length, which
    // fill_code_letter relies on.
    if (char_code > 64 && char_code <= 90) {
      cipher_text += cipher_map(char_code - 64);
      decoded_text += "*";
    } else {
      cipher_text += joke_text[at];
      decoded_text += joke_text[at];
    }
  }

  // This cycles 0, 1, 2, 0, and must be set before setup_scene, which builds the scene for the new
  // number.
  scene_number = wrap_i16((scene_number + 1) % 3);
  puzzle_counter += 1;
  trace_event("setup " + std::to_string(puzzle_counter) + " scene " + std::to_string(scene_number) +
              " joke " + std::to_string(joke_index));
  setup_scene();

  selected_code = 1;
  input_mode = 0;
}
