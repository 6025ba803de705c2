// The spiders: a random entry on an edge, and eight three-jointed legs, a head and an abdomen.
#include "spiders.hpp"

#include <cmath>

#include "shapes.hpp"
#include "shared.hpp"

namespace {

// Written out so that pi times it is pi / 12 in double precision.
constexpr double one_twelfth = 0.08333333333333333;

// Adds signed offsets to each channel before rounding it with to_i32, so one base colour gives
// several tones: a red of 100 with dr = 20 becomes 120.
colour32 shade(const float& r, const float& g, const float& b, std::int32_t dr, std::int32_t dg,
               std::int32_t db) {
  return image_rgb32(to_i32(r + static_cast<float>(dr)), to_i32(g + static_cast<float>(dg)),
                     to_i32(b + static_cast<float>(db)));
}

// length from (x, y) at angle, in double, stored single.
float ahead_x(const float& x, const double& length, const float& angle) {
  return static_cast<float>(static_cast<double>(x) + length * std::cos(static_cast<double>(angle)));
}
float ahead_y(const float& y, const double& length, const float& angle) {
  return static_cast<float>(static_cast<double>(y) + length * std::sin(static_cast<double>(angle)));
}

}  // namespace

void spawn_spider(const std::int16_t& i) {
  critter& s = spiders(i);
  // Random values are drawn in a fixed order (size, sign, two speeds, side, position, then the
  // colour), so reordering these lines changes every later value.
  s.size = static_cast<float>(0.4 * static_cast<double>(num_rnd()) + 0.2);
  // dx and dy share this one sign; the switch below then turns only the component that crosses the
  // entry edge.
  const float sign = num_rnd() < 0.5f ? -1.0f : 1.0f;
  // Each speed's magnitude is 1.25 (2 r size + 2); for example, size 0.4 and r = 0.5 give 1.25 ×
  // 2.4 = 3.
  s.dx = static_cast<float>(static_cast<double>(sign * (2.0f * num_rnd() * s.size + 2.0f)) * 1.25);
  s.dy = static_cast<float>(static_cast<double>(sign * (2.0f * num_rnd() * s.size + 2.0f)) * 1.25);
  const std::int32_t side = to_i32(std::floor(4.0 * static_cast<double>(num_rnd())));
  const float r = num_rnd();
  switch (side) {
    case 0:  // top
      // 60 + 840 r keeps the entry point 60 pixels clear of both corners of its edge.
      s.x = 60.0f + (screen_width - 120) * r;
      s.y = 0;
      // The speed across the edge is made to point into the screen: from the top edge, dy ≥ 0
      // moves the spider down.
      if (s.dy < 0) s.dy = -s.dy;
      break;
    case 1:  // bottom
      s.x = 60.0f + (screen_width - 120) * r;
      s.y = screen_height;
      if (s.dy > 0) s.dy = -s.dy;
      break;
    case 2:  // left
      s.x = 0;
      s.y = 60.0f + (screen_height - 120) * r;
      if (s.dx < 0) s.dx = -s.dx;
      break;
    default:  // right
      s.x = screen_width;
      s.y = 60.0f + (screen_height - 120) * r;
      if (s.dx > 0) s.dx = -s.dx;
      break;
  }
  const std::int32_t base = to_i32(90.0f * num_rnd() + 30.0f);
  // Red is base (30 to 120); blue stays below a quarter of it and green below a half.
  const std::int32_t blue = to_i32(static_cast<double>(num_rnd()) * 0.25 * base);
  const std::int32_t green = to_i32(static_cast<double>(num_rnd()) * 0.5 * base);
  s.colour = image_rgb32(base, green, blue);
}

void draw_spider(const std::int16_t& x, const std::int16_t& y, const float& size,
                 const float& heading, const colour32& colour) {
  // The shared phase goes p to (p + 2) % 16 + 1, for example 0, 3, 6, …, 15, 2; it ranges over 1
  // to 16 and matches a leg only when it is 8 or less. Every call moves it, whichever spider is
  // drawn.
  spider_leg_phase = wrap_i16(spider_leg_phase + 2);
  spider_leg_phase = wrap_i16(spider_leg_phase % 16 + 1);
  const auto r = static_cast<float>(image_red32(colour));
  const auto g = static_cast<float>(image_green32(colour));
  const auto b = static_cast<float>(image_blue32(colour));
  const float s = size;
  const auto fx = static_cast<float>(x);
  const auto fy = static_cast<float>(y);

  // The head centre lies 10 s ahead of (x, y); length then doubles to 20 s for the thigh.
  float length = 10.0f * s;
  const float head_x = ahead_x(fx, length, heading);
  const float head_y = ahead_y(fy, length, heading);
  length = length + length;

  // Legs 1 to 4 on the right, clockwise from the heading; 5 to 8 mirror them.
  for (std::int16_t k = 1; k <= 8; ++k) {
    const bool right = k <= 4;
    // Right legs fan out at heading + 0.18 π k, so from 0.18 π to 0.72 π; the left legs use the
    // same angles on the other side.
    float a1 = right ? static_cast<float>(static_cast<double>(heading) +
                                          num_pi(0.2) * (static_cast<double>(k) * 0.9))
                     : static_cast<float>(static_cast<double>(heading) -
                                          num_pi(0.2) * (static_cast<double>(static_cast<float>(k - 4)) * 0.9));
    // The lifted leg swings towards the heading.
    if (k == spider_leg_phase)
      a1 = static_cast<float>(static_cast<double>(a1) + (right ? -num_pi(0.1) : num_pi(0.1)));
    const float knee_x = ahead_x(head_x, length, a1);
    const float knee_y = ahead_y(head_y, length, a1);
    draw_limb(head_x, head_y, 3.0f * s, knee_x, knee_y, 2.0f * s, shade(r, g, b, 20, 10, 5));

    // The front four bend forward, the rear four backward.
    const double bend = (k <= 2 || k >= 7) ? -1.0 : 1.0;
    const auto a2 = static_cast<float>(static_cast<double>(a1) + num_pi(one_twelfth) * bend);
    // The shin and the foot are each 1.5 × 20 s = 30 s long.
    const double reach = static_cast<double>(length) * 1.5;
    const float foot_x = ahead_x(knee_x, reach, a2);
    const float foot_y = ahead_y(knee_y, reach, a2);
    draw_limb(knee_x, knee_y, 2.0f * s, foot_x, foot_y, s, shade(r, g, b, 35, 17, 8));

    // Each frame, q from 1 to 8 turns the foot by up to π/8 more, in the same direction as the
    // knee bend.
    const double q = std::floor(8.0 * static_cast<double>(num_rnd())) + 1.0;
    const auto a3 = static_cast<float>(static_cast<double>(a2) + q * (bend * num_pi(0.125)) / 8.0);
    const float toe_x = ahead_x(foot_x, reach, a3);
    const float toe_y = ahead_y(foot_y, reach, a3);
    draw_limb(foot_x, foot_y, s, toe_x, toe_y, s, shade(r, g, b, 50, 25, 12));
  }

  // The head disc has radius 10 s, drawn after the legs so it covers their roots; the eyes have
  // radius 2 s and sit 1 + 10 s out at 15° either side of the heading.
  length = static_cast<float>(0.5 * static_cast<double>(length));
  fill_circle(to_i32(head_x), to_i32(head_y), to_i32(length), shade(r, g, b, -20, -10, -5));
  for (const double side : {-1.0, 1.0}) {
    const double angle = static_cast<double>(heading) + side * num_pi(one_twelfth);
    const double eye_distance = static_cast<double>(1.0f + length);
    fill_circle(to_i32(static_cast<double>(head_x) + eye_distance * std::cos(angle)),
                to_i32(static_cast<double>(head_y) + eye_distance * std::sin(angle)),
                to_i32(static_cast<double>(length) * 0.2), opaque_black);
  }

  // The abdomen's centre is 18 s behind (x, y); its semi-axes are 20 s and 14 s, aligned with the
  // reverse heading.
  length = length + length;
  const double behind = static_cast<double>(heading) + num_pi();
  const float belly_x = static_cast<float>(static_cast<double>(fx) + (static_cast<double>(length) * 0.9) * std::cos(behind));
  const float belly_y = static_cast<float>(static_cast<double>(fy) + (static_cast<double>(length) * 0.9) * std::sin(behind));
  fill_rotated_ellipse(0, belly_x, belly_y, length, static_cast<float>(0.7 * static_cast<double>(length)),
                       static_cast<float>(behind), shade(r, g, b, 0, 0, 0));
}

void draw_limb(const float& x1, const float& y1, const float& r1, const float& x2,
               const float& y2, const float& r2, const colour32& colour) {
  // Each end's two corners lie at ±90° from the limb's direction, so the quad's 1, 2, 4, 3 order
  // runs round its outline.
  const auto a = static_cast<float>(std::atan2(static_cast<double>(y2 - y1), static_cast<double>(x2 - x1)));
  const auto a1 = static_cast<float>(static_cast<double>(a) + num_pi(0.5));
  const auto a2 = static_cast<float>(static_cast<double>(a) - num_pi(0.5));
  fill_quad(to_i16(ahead_x(x1, r1, a1)), to_i16(ahead_y(y1, r1, a1)), to_i16(ahead_x(x1, r1, a2)),
            to_i16(ahead_y(y1, r1, a2)), to_i16(ahead_x(x2, r2, a1)), to_i16(ahead_y(y2, r2, a1)),
            to_i16(ahead_x(x2, r2, a2)), to_i16(ahead_y(y2, r2, a2)), colour);
  // fill_quad leaves the screen as destination, so these end caps land on the screen with the
  // quad.
  fill_circle(to_i32(x1), to_i32(y1), to_i32(r1), colour);
  fill_circle(to_i32(x2), to_i32(y2), to_i32(r2), colour);
}
