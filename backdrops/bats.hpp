// The bats of scene 1: each one climbs a widening spiral over the house, in overlay pixels,
// and starts again at the bottom right once it is well above the top edge.
#pragma once

#include "runtime.hpp"
#include "shared.hpp"

// Places bat i (rounded half to even; outside 0 to 10000: error 9, bat 0 instead) below the
// bottom right of the overlay as a speck: x, y, frame and phase from three random values.
// Draws nothing; the destination and the source stay as they were.
void spawn_bat(const float& i);

// Moves bat i by one frame (a spiral step in its flight window, else a drift step of two
// random values), places it anew once it is above y = -160, advances its wing beat and draws
// it with draw_bat. The destination, its colours and the source stay as they were.
void update_bat(const float& i);

// Bat i where it stands, on the current destination: one filled box of the bat colour for
// each set cell of its bitmap, the grid's corner at (x, y) and each cell s = 0.006 (600 - y)
// pixels wide. The destination, its colours and the source stay as they were.
void draw_bat(const float& i);
