// Program-wide state that the game makes and the backdrops read or change.
#pragma once

#include <cstdint>

#include "runtime.hpp"

// How many of each creature the arrays below hold. The worms are always all there; spiders
// and bats come one by one up to theirs (bat records run from 0, and the last is never used).
constexpr std::int32_t max_worms = 25;
constexpr std::int32_t max_spiders = 5;
constexpr std::int32_t max_bats = 10000;

// The images the game makes for the creatures to draw on: the screen (and scene 0's canvas,
// which covers it) and the overlay of scenes 1 and 2.
constexpr std::int32_t screen_width = 960, screen_height = 480;
constexpr std::int32_t overlay_width = 1200, overlay_height = 700;

// One record serves worms, spiders, bats and the play area.
struct critter {
  float x = 0, y = 0, w = 0, h = 0, dx = 0, dy = 0, phase = 0, size = 0;
  std::int16_t frame = 0;
  colour32 colour = 0;
};

// The program-wide variables, each with its start value: one line a variable, which declares
// it, defines it and gives reset_shared_variables its value.
#define SHARED_VARIABLES(V)                                                   \
  V(checked_array<critter>, worms, 1, max_worms)                              \
  V(checked_array<critter>, spiders, 1, max_spiders)                          \
  V(checked_array<critter>, bats, 0, max_bats)                                \
  /* x, y, w, h only */                                                       \
  V(critter, play_area)                                                       \
  /* worm by trail point */                                                   \
  V(checked_array2<float>, worm_trail_x, 1, max_worms, 1, 20)                 \
  V(checked_array2<float>, worm_trail_y, 1, max_worms, 1, 20)                 \
  V(image_handle, canvas_image, 0)                                            \
  /* (column, row) */                                                         \
  V(checked_array2<std::int16_t>, bat_bitmap_a, 0, 15, 0, 15)                 \
  V(checked_array2<std::int16_t>, bat_bitmap_b, 0, 15, 0, 15)                 \
  V(colour32, block_colour_white, 0)                                          \
  V(colour32, block_colour_yellow, 0)                                         \
  V(std::int16_t, spider_leg_phase, 0)

#define SHARED_DECLARE_VARIABLE(type, name, ...) extern type name;
SHARED_VARIABLES(SHARED_DECLARE_VARIABLE)
#undef SHARED_DECLARE_VARIABLE

// Every variable above back to its start value.
void reset_shared_variables();
