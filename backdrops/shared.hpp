// Program-wide state that the game makes and the backdrops read or change.
#pragma once

#include <cstdint>

#include "runtime.hpp"

// One record serves worms, spiders, bats and the play area.
struct critter {
  float x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0, phase = 0, size = 0;
  std::int16_t frame = 0;
  colour32 colour = 0;
};

extern checked_array<critter> worms;    // 1 to 25
extern checked_array<critter> spiders;  // 1 to 5
extern checked_array<critter> bats;     // 0 to 10000
extern critter play_area;               // x, y, w, h only
extern checked_array2<float> worm_trail_x;  // 1 to 25 by 1 to 20
extern checked_array2<float> worm_trail_y;
extern image_handle canvas_image;
extern checked_array2<std::int16_t> bat_bitmap_a;  // (column, row), 0 to 15 each
extern checked_array2<std::int16_t> bat_bitmap_b;
extern colour32 block_colour_white;
extern colour32 block_colour_yellow;
extern std::int16_t spider_leg_phase;
