// Filled shapes the backdrops are built from: circles, glowing discs, triangles, quads
// and ellipses. Everything is drawn through the runtime; nothing is kept between calls.
#pragma once

#include <cstdint>

#include "runtime.hpp"

constexpr colour32 opaque_black = 0xFF000000u;

// The disc of radius |r| around the pixel (cx, cy), on the current destination.
void fill_circle(const std::int32_t& cx, const std::int32_t& cy, const std::int32_t& r,
                 const colour32& colour);

// Concentric discs from radius r (rounded) down to 0, each brighter than the last.
// The alpha of colour is ignored; every ring is opaque.
void draw_glow_disc(const float& x, const float& y, const float& r, const colour32& colour);

// A triangle on the screen; the screen is the destination afterwards.
void fill_triangle(const float& x1, const float& y1, const float& x2, const float& y2,
                   const float& x3, const float& y3, const colour32& colour);

// A triangle on dest; dest is the destination afterwards.
void fill_triangle_on(const image_handle& dest, const float& x1, const float& y1,
                      const float& x2, const float& y2, const float& x3, const float& y3,
                      const colour32& colour);

// The quadrilateral whose corners run round in the order 1, 2, 4, 3, on the screen.
void fill_quad(const std::int16_t& x1, const std::int16_t& y1, const std::int16_t& x2,
               const std::int16_t& y2, const std::int16_t& x3, const std::int16_t& y3,
               const std::int16_t& x4, const std::int16_t& y4, const colour32& colour);

// An ellipse turned by angle (radians, towards growing y) on dest. Afterwards dest is the
// destination and the screen is the source.
void fill_rotated_ellipse(const image_handle& dest, const float& cx, const float& cy,
                          const float& a, const float& b, const float& angle,
                          const colour32& colour);

// An upright ellipse, filled or outlined, in the destination's foreground colour.
void fill_ellipse(const std::int32_t& cx, const std::int32_t& cy, const std::int32_t& a,
                  const std::int32_t& b);
void draw_ellipse(const std::int32_t& cx, const std::int32_t& cy, const std::int32_t& a,
                  const std::int32_t& b);
