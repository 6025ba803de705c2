// The glowing worms of scene 0: their rectangle, their spawn and one frame of their crawl.
// What lives between calls is in shared.hpp (worms, worm_trail_x/y, play_area, canvas_image).
#pragma once

#include <cstdint>

#include "runtime.hpp"

// The attempts one move may take before the worm gives up for the frame. A worm with any
// free step nearby finds it within a few dozen; only one boxed in by text printed over it
// (a new prompt, a longer bar of "W") reaches this, and the frame must still end.
inline constexpr std::int32_t worm_move_attempts = 1000;

// Stores the rectangle into play_area's x, y, w and h. Leaves destination and source alone.
void set_play_area(const float& x, const float& y, const float& w, const float& h);

// Worm i (rounded) on a random edge of the play area, moving inward, with a trail length and
// a colour; its trail slots are left as they are. Draws nothing; leaves destination and
// source alone.
void spawn_worm(const float& i);

// One frame of all 25 worms. A non-zero flag first spawns them, clears their trails and is set
// to 0. Reads the screen's pixels and punches each head into canvas_image. Afterwards the
// screen is both the source and the destination, also when a held Escape cuts the frame short.
void update_worms(std::int16_t& need_init);
