// The screen as the game's start-up leaves it, for the tests of the game and its backdrops.
#pragma once

#include "pixels.hpp"
#include "runtime.hpp"
#include "shared.hpp"

// One 960 x 480 screen for every test of the program, the destination and the source of
// drawing, cleared, with the block colours that start-up sets.
inline void start_up_screen() {
  static const image_handle screen = image_new(screen_width, screen_height, 32);
  screen_set(screen);
  image_set_dest(0);
  image_set_source(0);
  fill_image(0, 0);
  block_colour_white = image_rgb32(255, 255, 255);
  block_colour_yellow = image_rgb32(255, 255, 0);
}
