// The game's program-wide variables and its routines, shared by every file of the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime.hpp"
#include "shared.hpp"

constexpr colour32 brown_background = 0xFF251812;
constexpr colour32 highlight_blue = 0xFF0000FF;
constexpr colour32 title_orange = 0xFFFF8800;

extern checked_array<std::string> joke_list;  // 1 to 100
extern std::int16_t joke_count;
extern std::string joke_text;
extern std::string cipher_text;
extern std::string decoded_text;
extern checked_array<std::string> plain_letters;  // 1 to 26
extern checked_array<std::string> cipher_map;     // 1 to 26
extern checked_array<std::string> guess_map;      // 1 to 26
extern float selected_code;
extern float input_mode;
extern std::int16_t scene_number;
extern image_handle house_picture;
extern image_handle heads_picture;
extern sound_handle music_sound;
extern sound_handle bats_sound;
extern sound_handle sting_sound;
extern sound_handle wolves_sound;
extern sound_handle bell_sound;
extern std::int16_t worms_need_init;
extern std::int16_t spider_count;
extern std::int16_t frame_count;
extern image_handle overlay_image;
extern float last_bat;
extern float bats_volume;
extern float pumpkin_x, pumpkin_y, pumpkin_size;
extern std::int32_t overlay_alpha;
extern float overlay_alpha_step;
extern float pumpkin_wait, pumpkin_mark;
// Working variables of run_game.
extern std::int16_t loop_index;
extern std::int16_t char_code;
extern std::int16_t choice_position;
extern std::string key_choice, work_letter;
extern std::string data_item;
extern std::int16_t bitmap_col, bitmap_row;

// The built-in data: the jokes, "EOD", then the two bat bitmaps.
extern const std::string_view game_data_block;

// Board and help text.
void draw_board(const float& transparent);
void print_centered(const float& row, const std::string& text);
void show_help(const float& clear);
void print_at(const float& row, const float& col, const std::string& text);
