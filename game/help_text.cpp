// The help text above the board: title, instructions and the four menu lines.
#include <string>

#include "state.hpp"

void print_at(const float& row, const float& col, const std::string& text) {
  text_locate(to_i32(row), to_i32(col));
  text_wrap_before(text);
  text_print(text);
}

void show_help(const float& clear) {
  // Strong colours on brown over a cleared screen; pale ones over a picture.
  if (clear != 0) {
    image_set_colors(title_orange, brown_background);
    screen_clear();
  } else {
    image_set_colors(title_orange, 0);
  }
  print_centered(4, "*** Murkletterix Puzzles of Halloween One-Liner Jokes ***");

  image_set_colors(clear != 0 ? colour32{0xFFFF2222} : image_rgb32(200, 200, 255));
  print_centered(7, "Solve puzzle by keying a Code letter then keying a Guess letter for it.");
  print_centered(8, "Use the escape key to quit immediately.");
  print_centered(10, "Use menu numbers 1 to 4 as follows:");

  image_set_colors(clear != 0 ? colour32{0xFF33BB33} : image_rgb32(230, 230, 255));
  print_at(11, 35, "Select 1 to get the answer and move onto next puzzle.");
  print_at(12, 35, "Select 2 to decode current highlighted letter (fix a wrong guess).");
  print_at(13, 35, "Select 3 to solve a letter, then select letter to find.");
  print_at(14, 35, "Select 4 to clear a guess at highlighted Code letter.");
}
