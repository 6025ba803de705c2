// The jack-o'-lantern of scene 2, with smaller ones in its eyes, and its random whole numbers.
#pragma once

#include <cstdint>

#include "runtime.hpp"

// lo to hi, both included, from the next random value (lo <= hi). Draws nothing.
std::int16_t rand_int(const std::int16_t& lo, const std::int16_t& hi);
// The same for a given value 0 <= r < 1: floor(r * count) + lo, the product in single precision.
std::int16_t rand_int_from(const float& r, const std::int16_t& lo, const std::int16_t& hi);

// A pumpkin face centred on (x, y), s its horizontal semi-axis, with pumpkins of one depth
// less in its eyes while depth is 1 or more. The body and ribs go on the current destination,
// drawn in its foreground colour, which they set to red and then to opaque black; the face
// goes on image, which is the destination afterwards. So when image is the destination
// already, everything lands on it and it is left the destination with opaque black as its
// foreground; its background is not touched. The source stays.
// A size of 0 or below, or not finite, draws nothing and leaves the destination and its
// colours as they were.
void draw_pumpkin(const image_handle& image, const float& x, const float& y, const float& s,
                  const float& depth);
