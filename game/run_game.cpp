// The game's main body: start-up, then puzzle after puzzle without end.
#include "game.hpp"

std::string upper_case(const std::string& text) {
  std::string out = text;
  for (char& c : out)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return out;
}

void set_start_values() {
  reset_game_variables();
  reset_shared_variables();
}

void read_builtin_data() {
  data_attach(game_data_block);
  for (loop_index = 1; loop_index <= 100; loop_index = wrap_i16(loop_index + 1)) {
    data_item = data_read_string();
    if (data_item == "EOD") break;
    joke_list(loop_index) = data_item;
    joke_count = wrap_i16(joke_count + 1);
  }
  for (bitmap_row = 0; bitmap_row <= 15; bitmap_row = wrap_i16(bitmap_row + 1))
    for (bitmap_col = 0; bitmap_col <= 15; bitmap_col = wrap_i16(bitmap_col + 1))
      bat_bitmap_b(bitmap_col, bitmap_row) = data_read_number();
  for (bitmap_row = 0; bitmap_row <= 15; bitmap_row = wrap_i16(bitmap_row + 1))
    for (bitmap_col = 0; bitmap_col <= 15; bitmap_col = wrap_i16(bitmap_col + 1))
      bat_bitmap_a(bitmap_col, bitmap_row) = data_read_number();
}

// The order matters: the seed before the first draw, the 32-bit screen before the
// pictures load, the colours before the first board, the sounds before a scene loops one.
void start_up() {
  num_setup_thread();
  set_start_values();
  win_set_title("Halloween Grimwatch: Murkletterix Puzzle");
  screen_set(image_new(screen_width, screen_height, 32));
  num_randomize(timer_seconds());
  win_fullscreen();
  block_colour_white = image_rgb32(255, 255, 255);
  block_colour_yellow = image_rgb32(255, 255, 0);
  read_builtin_data();
  house_picture = image_load("Haunted House.jpg");
  heads_picture = image_load("haunted heads.jpg");
  music_sound = sound_open("happy-halloween-scary-creepy-music-1382.mp3");
  bats_sound = sound_open("Lotsofbats.wav");
  sting_sound = sound_open("vralk.wav");
  wolves_sound = sound_open("Wolves Howling.wav");
  bell_sound = sound_open("Zen Bell.wav");
  // The first set-up advances this to scene 0.
  scene_number = 2;
}

bool puzzle_solved() { return decoded_text == upper_case(joke_text); }

// The board is drawn before the key is acted on, so a key shows in the next frame.
bool run_frame() {
  scene_frame();
  key_step();
  timer_limit_rate(30);
  screen_display();
  if (!puzzle_solved()) return false;
  trace_event("win");
  return true;
}

void win_sequence() {
  if (scene_number == 0)
    sound_stop(music_sound);
  else if (scene_number == 1)
    sound_stop(bats_sound);
  else
    sound_stop(wolves_sound);  // a sting still playing goes on
  sound_play(bell_sound);
  // Over the frame just presented: shows the completed line.
  draw_board(scene_number == 0 ? 0.0f : 1.0f);
  image_set_colors(title_orange, brown_background);
  print_centered(19.0f, "You got it!    5 secs to next puzzle...");
  screen_display();
  timer_delay_seconds(5);
  screen_clear();
}

void run_game() {
  start_up();
  for (;;) {
    puzzle_setup();
    while (!run_frame()) {
    }
    win_sequence();
  }
}
