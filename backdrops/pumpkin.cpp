// The jack-o'-lantern: body, ribs, a face of random pale triangles, and pumpkins in its eyes.
#include "pumpkin.hpp"

#include <cmath>

#include "shapes.hpp"

std::int16_t rand_int_from(const float& r, const std::int16_t& lo, const std::int16_t& hi) {
  const std::int32_t count = std::int32_t{hi} - std::int32_t{lo} + 1;
  // r < 1 keeps the single-precision product below count, so hi + 1 never comes out.
  return to_i16(static_cast<double>(lo) + std::floor(r * static_cast<float>(count)));
}

std::int16_t rand_int(const std::int16_t& lo, const std::int16_t& hi) {
  return rand_int_from(num_rnd(), lo, hi);
}

namespace {

constexpr colour32 body_red = 0xFFFF0000u;
constexpr colour32 rib_black = 0xFF000000u;

// Pale yellow to light orange, green drawn before red.
colour32 face_colour() {
  const std::int32_t green = to_i32(200.0f + 55.0f * num_rnd());
  const std::int32_t red = to_i32(200.0f + 55.0f * num_rnd());
  return image_rgb(red, green, 120);
}

// The body's vertical semi-axis, in extended precision.
long double body_height(float s) { return static_cast<long double>(s) * (29.0L / 35.0L); }

void draw_ribs(float x, float y, float s) {
  const std::int32_t cx = to_i32(x), cy = to_i32(y), b = to_i32(body_height(s));
  float w = static_cast<float>(static_cast<long double>(s) * (2.0L / 7.0L));
  // Each outline closes half the gap to the body's edge and a little more: four in all.
  const float last_gap = static_cast<float>(static_cast<long double>(s) * (1.0L / 80.0L));
  for (;;) {
    draw_ellipse(cx, cy, to_i32(w), b);
    const float drawn = w;
    const double halfway = static_cast<double>(s - w) * 0.5 + static_cast<double>(w);
    w = static_cast<float>(static_cast<long double>(halfway) +
                           static_cast<long double>(s) * (1.0L / 35.0L));
    // For the tiniest sizes w can stand still and would repeat the same outline for ever.
    if (last_gap > s - w || w == drawn) break;
  }
}

void draw_teeth(const image_handle& image, float x, float y, float s) {
  const std::int16_t n = rand_int(4, 8);
  const float t = s / static_cast<float>(n);
  const float mouth_left = x - 6.0f * s / 12.0f;
  const float base = y + 5.0f * s / 12.0f;
  const double half_tooth = 0.5 * static_cast<double>(t);
  for (float k = 1; k <= static_cast<float>(n); k = k + 1) {
    const float left = t * (k - 1) + mouth_left;
    const float middle = static_cast<float>(static_cast<double>(left) + half_tooth);
    const float right = left + t;
    const float upper_tip = y + s * (4.0f - num_rnd()) / 12.0f;
    const float lower_tip = y + s * (6.0f + num_rnd()) / 12.0f;
    fill_triangle_on(image, left, base, middle, upper_tip, right, base, face_colour());
    // The lower row sits half a tooth to the right of the upper one.
    fill_triangle_on(image, static_cast<float>(static_cast<double>(left) + half_tooth), base,
                     static_cast<float>(static_cast<double>(middle) + half_tooth), lower_tip,
                     static_cast<float>(static_cast<double>(right) + half_tooth), base,
                     face_colour());
  }
}

void draw_face(const image_handle& image, float x, float y, float s) {
  // k twelfths of the size, the product and the quotient in single precision.
  auto at = [s](float k) { return k * s / 12.0f; };
  auto triangle = [&image](float x1, float y1, float x2, float y2, float x3, float y3) {
    const colour32 colour = face_colour();
    fill_triangle_on(image, x1, y1, x2, y2, x3, y3, colour);
  };
  triangle(x - at(9), y - at(2), x - at(7), y - at(6), x - at(3), y);
  triangle(x - at(7), y - at(6), x - at(3), y, x - at(2), y - at(3));
  triangle(x + at(9), y - at(2), x + at(7), y - at(6), x + at(3), y);
  triangle(x + at(7), y - at(6), x + at(3), y, x + at(2), y - at(3));

  // The nose's colour is drawn before its shape.
  const colour32 nose_colour = face_colour();
  const std::int16_t a = rand_int(1, 2);
  const std::int16_t b = rand_int(2, 5);
  fill_triangle_on(image, x, y - at(static_cast<float>(b)), x - at(2), y + at(2),
                   x + at(static_cast<float>(a)), y + at(2), nose_colour);

  triangle(x - at(9), y + at(1), x - at(7), y + at(7), x - at(6), y + at(5));
  triangle(x + at(9), y + at(1), x + at(7), y + at(7), x + at(6), y + at(5));
  draw_teeth(image, x, y, s);
}

}  // namespace

void draw_pumpkin(const image_handle& image, const float& x, const float& y, const float& s,
                  const float& depth) {
  // The ribs would never reach the edge of a body of no size.
  if (!(s > 0.0f) || !std::isfinite(s)) return;

  image_set_colors(body_red);
  fill_ellipse(to_i32(x), to_i32(y), to_i32(s), to_i32(body_height(s)));
  image_set_colors(rib_black);
  draw_ribs(x, y, s);
  draw_face(image, x, y, s);

  // Below 1, fractional or negative, the eyes stay empty, so every depth comes to an end.
  if (depth >= 1.0f) {
    const float inner_y =
        static_cast<float>(static_cast<double>(y) - 2.5 * static_cast<double>(s) / 12.0);
    const float inner_size = static_cast<float>(0.15 * static_cast<double>(s));
    const float inner_depth = std::floor(depth - 1.0f);
    draw_pumpkin(image, x - 5.0f * s / 12.0f, inner_y, inner_size, inner_depth);
    draw_pumpkin(image, x + 5.0f * s / 12.0f, inner_y, inner_size, inner_depth);
  }
}
