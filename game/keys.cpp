// One key a frame, acted on by input mode, and the helps.
#include <cstddef>
#include <string>
#include <string_view>

#include "game.hpp"

namespace {

// Views, not strings: nothing of the game's is allocated before the program runs.
constexpr std::string_view accepted_keys = "1234ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZ";
constexpr std::string_view menu_digits = "1234";
constexpr std::string_view key_row_all = " 1 2 3 4 A B C D E F G H I J K L M N O P Q R S T U V W X Y Z ";
constexpr std::string_view key_row_letters = " A B C D E F G H I J K L M N O P Q R S T U V W X Y Z ";
constexpr std::string_view blank_run = "                               ";  // 31 spaces

// Position from 1 of a one-character key in text, 0 when absent.
std::int16_t position_in(std::string_view text, const std::string& key) {
  const std::size_t at = text.find(key);
  return at == std::string_view::npos ? std::int16_t{0} : static_cast<std::int16_t>(at + 1);
}

// Every position whose code letter is `code` shows `shown` in the decoding line.
void fill_code_letter(const std::string& code, const std::string& shown) {
  const int length = static_cast<int>(decoded_text.size());
  for (loop_index = 1; loop_index <= length; loop_index = wrap_i16(loop_index + 1)) {
    const auto at = static_cast<std::size_t>(loop_index - 1);
    if (cipher_text.compare(at, 1, code) == 0) decoded_text[at] = shown[0];
  }
}

void run_help(const std::int16_t& number) {
  if (number == 1)
    menu_reveal_all();
  else if (number == 2)
    menu_reveal_selected();
  else if (number == 3)
    input_mode = 3;
  else if (number == 4)
    menu_clear_selected();
}

}  // namespace

std::string read_choice(const float& row, const float& col, const std::string& choices) {
  const colour32 kept_fore = image_foreground_color();
  const colour32 kept_back = image_background_color();
  const auto kept_row = static_cast<std::int16_t>(text_cursor_row());
  const auto kept_col = static_cast<std::int16_t>(text_cursor_col());

  // The one place where the game looks at Escape.
  if (key_is_down(key_escape) != 0) {
    close_program_flag = 1;
    prog_end_thread();
  }

  const int length = static_cast<int>(choices.size());
  for (std::int16_t i = 1; i <= length; i = wrap_i16(i + 1)) {
    image_set_colors(kept_fore, kept_back);
    text_locate(to_i32(row), to_i32(col - 1.0f + static_cast<float>(i)));
    text_print(choices.substr(static_cast<std::size_t>(i - 1), 1));
  }
  image_set_colors(kept_fore, kept_back);

  const std::string key = upper_case(key_inkey());
  std::string result;
  if (key.size() == 1 && accepted_keys.find(key[0]) != std::string_view::npos) result = key;

  text_locate(kept_row, kept_col);
  return result;
}

void key_step() {
  // Made once, at the first key read: inside the program, where a lack of memory is reported,
  // and not again every frame.
  static const std::string row_all(key_row_all), row_letters(key_row_letters), blank(blank_run);
  if (input_mode == 3)
    key_choice = read_choice(25.0f, 33.0f, row_letters);
  else
    key_choice = read_choice(25.0f, 29.0f, row_all);
  if (key_choice.empty()) return;
  trace_event("key " + key_choice);

  const bool is_letter = position_in(letters, key_choice) != 0;
  if (input_mode == 0) {
    choice_position = position_in(letters, key_choice);
    if (choice_position != 0) {
      selected_code = choice_position;
      input_mode = 1;
    } else {
      choice_position = position_in(menu_digits, key_choice);
      run_help(choice_position);
    }
  } else if (input_mode == 1) {
    if (is_letter) {
      guess_map(selected_code) = key_choice;
      fill_code_letter(plain_letters(selected_code), key_choice);
      input_mode = 0;
    } else {
      run_help(position_in(menu_digits, key_choice));
    }
  } else if (input_mode == 3) {
    // Only a letter leaves this mode; digits are ignored.
    if (is_letter) {
      text_locate(25, 44);
      text_print(blank);
      work_letter = cipher_map(position_in(letters, key_choice));
      guess_map(position_in(letters, work_letter)) = key_choice;
      fill_code_letter(work_letter, key_choice);
      input_mode = 0;
    }
  }
}

void menu_reveal_all() {
  decoded_text = upper_case(joke_text);
  input_mode = 0;
}

void menu_reveal_selected() {
  const std::string code = plain_letters(selected_code);
  for (loop_index = 1; loop_index <= 26; loop_index = wrap_i16(loop_index + 1)) {
    if (cipher_map(loop_index) == code) {
      work_letter = plain_letters(loop_index);
      break;
    }
  }
  guess_map(selected_code) = work_letter;
  fill_code_letter(code, work_letter);
  input_mode = 0;
}

void menu_clear_selected() {
  guess_map(selected_code).assign(1, '-');  // assign(): GCC 12 warns falsely on = "-" here
  fill_code_letter(plain_letters(selected_code), "*");
  input_mode = 0;
  // Shown at once, in the frame about to be presented.
  draw_board(scene_number == 1 ? 0.0f : 1.0f);
}
