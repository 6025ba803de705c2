// The crawling spiders of scene 0: where one enters, and how one is drawn. The scene moves
// them itself; spider_leg_phase in shared.hpp is the only state kept between calls.
#pragma once

#include <cstdint>

#include "runtime.hpp"

// Spider i of spiders gets a new scale, a diagonal velocity into the screen, a start on one of
// its edges and a colour. Draws nothing; leaves destination and source alone.
void spawn_spider(const std::int16_t& i);

// Advances spider_leg_phase, then draws the spider centred on (x, y), facing heading
// (radians, towards growing y), every length a multiple of size. The alpha of colour is
// ignored. Draws on the screen; afterwards the screen is the destination and the source.
void draw_spider(const std::int16_t& x, const std::int16_t& y, const float& size,
                 const float& heading, const colour32& colour);

// One leg segment: a capsule from (x1, y1) with radius r1 to (x2, y2) with radius r2.
// Draws on the screen; afterwards the screen is the destination, the source as it was.
void draw_limb(const float& x1, const float& y1, const float& r1, const float& x2,
               const float& y2, const float& r2, const colour32& colour);
