// The game's program-wide variables and its routines, shared by every file of the game.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "runtime.hpp"
#include "shared.hpp"

// These colours are shared across files. brown_background is the clear colour behind scene 0, the
// help text and the win message, and title_orange colours the title and the win message.
constexpr colour32 brown_background = 0xFF251812;
constexpr colour32 highlight_blue = 0xFF0000FF;
constexpr colour32 title_orange = 0xFFFF8800;

// The game's program-wide variables, each with its start value: one line a variable, which
// declares it, defines it and gives set_start_values its value.
#define GAME_VARIABLES(V)                                                     \
  V(checked_array<std::string>, joke_list, 1, 100)                            \
  V(std::int16_t, joke_count, 0)                                              \
  V(std::string, joke_text)                                                   \
  V(std::string, cipher_text)                                                 \
  V(std::string, decoded_text)                                                \
  V(checked_array<std::string>, plain_letters, 1, 26)                         \
  V(checked_array<std::string>, cipher_map, 1, 26)                            \
  V(checked_array<std::string>, guess_map, 1, 26)                             \
  V(float, selected_code, 0)                                                  \
  V(float, input_mode, 0)                                                     \
  V(std::int16_t, scene_number, 0)                                            \
  V(image_handle, house_picture, 0)                                           \
  V(image_handle, heads_picture, 0)                                           \
  V(sound_handle, music_sound, 0)                                             \
  V(sound_handle, bats_sound, 0)                                              \
  V(sound_handle, sting_sound, 0)                                             \
  V(sound_handle, wolves_sound, 0)                                            \
  V(sound_handle, bell_sound, 0)                                              \
  V(std::int16_t, worms_need_init, 0)                                         \
  V(std::int16_t, spider_count, 0)                                            \
  V(std::int16_t, frame_count, 0)                                             \
  V(image_handle, overlay_image, 0)                                           \
  V(float, last_bat, 0)                                                       \
  V(float, bats_volume, 0)                                                    \
  V(float, pumpkin_x, 0)                                                      \
  V(float, pumpkin_y, 0)                                                      \
  V(float, pumpkin_size, 0)                                                   \
  V(std::int32_t, overlay_alpha, 0)                                           \
  V(float, overlay_alpha_step, 0)                                             \
  V(float, pumpkin_wait, 0)                                                   \
  V(float, pumpkin_mark, 0)                                                   \
  /* puzzles set up since start, for the trace only */                        \
  V(std::int32_t, puzzle_counter, 0)                                          \
  /* working variables of run_game */                                         \
  V(std::int16_t, loop_index, 0)                                              \
  V(std::int16_t, char_code, 0)                                               \
  V(std::int16_t, choice_position, 0)                                         \
  V(std::string, key_choice)                                                  \
  V(std::string, work_letter)                                                 \
  V(std::string, data_item)                                                   \
  V(std::int16_t, bitmap_col, 0)                                              \
  V(std::int16_t, bitmap_row, 0)

// Each V(type, name, start...) line of the list expands here to an extern declaration, and the ...
// absorbs the start values so this expansion can ignore them. state.cpp expands the same list
// twice more: into definitions with empty braces, and into reset_game_variables as name =
// type{start...}. So V(checked_array<std::string>, joke_list, 1, 100) is reset to
// checked_array<std::string>{1, 100}, and V(std::string, joke_text), which has no start value, is
// reset to an empty string. Adding, renaming or retyping a variable therefore takes one edit to
// the list.
#define GAME_DECLARE_VARIABLE(type, name, ...) extern type name;
GAME_VARIABLES(GAME_DECLARE_VARIABLE)
#undef GAME_DECLARE_VARIABLE

// Every variable above back to its start value.
void reset_game_variables();

// The built-in data: the jokes, "EOD", then the two bat bitmaps.
extern const std::string_view game_data_block;

// Board and help text.
void draw_board(const float& transparent);
void print_centered(const float& row, const std::string& text);
// This is called every frame after the scene's backdrop is drawn: scene 0 passes 1, while scenes 1
// and 2 pass 0 to keep their pictures.
void show_help(const float& clear);
// Rows and columns are floats. print_at converts them with to_i32 and calls text_wrap_before ahead
// of text_print, and show_help uses it to place its four menu lines at column 35.
void print_at(const float& row, const float& col, const std::string& text);
