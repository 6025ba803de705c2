// The main body's routines: start-up, puzzle set-up, the scenes, the key step and the win.
#pragma once

#include <cstdint>
#include <string>

#include "state.hpp"

// The program's own entry point: start-up, then puzzle after puzzle without end.
void run_game();

// Only the bytes a to z change.
std::string upper_case(const std::string& text);

// floor(r * count) + 1, the product in single precision: 1 to count for 0 <= r < 1.
std::int16_t random_index(const float& r, const std::int16_t& count);

// Start-up. Every program-wide variable, the game's and the backdrops', back to its start value.
void set_start_values();
void read_builtin_data();
void start_up();

// The puzzle cycle.
void puzzle_setup();
bool puzzle_solved();
bool run_frame();  // true when the puzzle was solved in this frame
void win_sequence();

// Scenes.
void setup_scene();
void setup_scene_0();
void setup_scene_1();
void setup_scene_2();
void scene_frame();
void frame_scene_0();
void add_spider();     // one more every 300 frames of scene 0, up to five
void crawl_spiders();  // each spider drawn, moved, and placed anew once well past an edge
void frame_scene_1();
void frame_scene_2();
float fade_wait(const float& r);  // 56 + 25 r in single precision
void fade_step();
void raise_bats_volume();  // one step of the bat sound's swell, for each new bat
void add_bat();  // frame step: one random draw, a new bat with chance 1 in 4 up to 10,000

// Keys and helps.
std::string read_choice(const float& row, const float& col, const std::string& choices);
void key_step();
void menu_reveal_all();
void menu_reveal_selected();
void menu_clear_selected();
