#include "shapes.hpp"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace {

// One row of a disc, as a filled box one pixel high.
void fill_span(std::int32_t x1, std::int32_t x2, std::int32_t y, colour32 colour) {
  image_line(static_cast<float>(x1), static_cast<float>(y), static_cast<float>(x2),
             static_cast<float>(y), line_kind_fill, colour);
}

// A one-pixel image of the colour, mapped over the triangle on the current destination.
void map_colour_triangle(const image_handle& dest, const float& x1, const float& y1,
                         const float& x2, const float& y2, const float& x3, const float& y3,
                         const colour32& colour) {
  image_handle dot = image_new(1, 1, 32);
  image_set_dest(dot);
  image_pset(0, 0, colour);
  image_set_dest(dest);
  image_map_triangle(0, 0, 0, 0, 0, 0, dot, x1, y1, x2, y2, x3, y3);
  image_free(dot);
}

}  // namespace

void fill_circle(const std::int32_t& cx, const std::int32_t& cy, const std::int32_t& r,
                 const colour32& colour) {
  std::int32_t rad = std::abs(r);
  std::int32_t err = -rad;
  std::int32_t x = rad;
  std::int32_t y = 0;
  if (rad == 0) {
    image_pset(static_cast<float>(cx), static_cast<float>(cy), colour);
    return;
  }
  fill_span(cx - x, cx + x, cy, colour);
  while (x > y) {
    err = err + 2 * y + 1;
    if (err >= 0) {
      // The outer pair would repeat the rows the next inner pair fills.
      if (x != y + 1) {
        fill_span(cx - y, cx + y, cy - x, colour);
        fill_span(cx - y, cx + y, cy + x, colour);
      }
      x = x - 1;
      err = err - 2 * x;
    }
    y = y + 1;
    fill_span(cx - x, cx + x, cy - y, colour);
    fill_span(cx - x, cx + x, cy + y, colour);
  }
}

void draw_glow_disc(const float& x, const float& y, const float& r, const colour32& colour) {
  std::int32_t red = image_red32(colour);
  std::int32_t green = image_green32(colour);
  std::int32_t blue = image_blue32(colour);
  for (std::int32_t rad = to_i32(r); rad >= 0; --rad) {
    float k = 1.25f - static_cast<float>(rad) / r;
    colour32 ring = image_rgb32(to_i32(static_cast<float>(red) * k),
                                to_i32(static_cast<float>(green) * k),
                                to_i32(static_cast<float>(blue) * k));
    fill_circle(to_i32(x), to_i32(y), rad, ring);
  }
}

void fill_triangle(const float& x1, const float& y1, const float& x2, const float& y2,
                   const float& x3, const float& y3, const colour32& colour) {
  map_colour_triangle(0, x1, y1, x2, y2, x3, y3, colour);
}

void fill_triangle_on(const image_handle& dest, const float& x1, const float& y1,
                      const float& x2, const float& y2, const float& x3, const float& y3,
                      const colour32& colour) {
  map_colour_triangle(dest, x1, y1, x2, y2, x3, y3, colour);
}

void fill_quad(const std::int16_t& x1, const std::int16_t& y1, const std::int16_t& x2,
               const std::int16_t& y2, const std::int16_t& x3, const std::int16_t& y3,
               const std::int16_t& x4, const std::int16_t& y4, const colour32& colour) {
  // Both triangles share the diagonal from corner 1 to corner 4.
  fill_triangle(x1, y1, x2, y2, x4, y4, colour);
  fill_triangle(x3, y3, x4, y4, x1, y1, colour);
}

void fill_rotated_ellipse(const image_handle& dest, const float& cx, const float& cy,
                          const float& a, const float& b, const float& angle,
                          const colour32& colour) {
  const colour32 marker = image_rgba32(255, 255, 255, 255);
  const std::int64_t marker_read = static_cast<std::int64_t>(marker);

  // One pixel of margin round the larger semi-axis.
  std::int16_t r = to_i16(a > b ? a + 1.0f : b + 1.0f);
  std::int16_t n = static_cast<std::int16_t>(2 * r);

  image_handle scratch = image_new(n, n);
  if (scratch == -1) {
    // Refused (a side of 0 or less): nothing to trace, so nothing is drawn.
    image_set_dest(dest);
    image_set_source(0);
    return;
  }
  image_set_dest(scratch);
  image_set_source(scratch);

  // The outline, traced into the scratch image. The step runs in single precision like
  // the angle it feeds, so the last point lands just past a full turn and closes the loop.
  const double ca = std::cos(static_cast<double>(angle));
  const double sa = std::sin(static_cast<double>(angle));
  const double da = static_cast<double>(a);
  const double db = static_cast<double>(b);
  const double dr = static_cast<double>(r);
  float lx = 0, ly = 0;
  bool first = true;
  for (double step = 0; step <= 6.3332;) {
    float t = static_cast<float>(step);
    double ct = std::cos(static_cast<double>(t));
    double st = std::sin(static_cast<double>(t));
    std::int16_t px = to_i16(static_cast<float>(dr + ca * (da * ct) + sa * (db * st)));
    std::int16_t py = to_i16(static_cast<float>(dr + sa * (da * ct) - ca * (db * st)));
    if (first) {
      image_pset(px, py, marker);
      first = false;
    } else {
      image_line(lx, ly, px, py, line_kind_line, marker);
    }
    lx = px;
    ly = py;
    step = static_cast<double>(t) + 0.1;
  }

  checked_array<std::int16_t> left_edge(0, n);
  checked_array<std::int16_t> right_edge(0, n);
  // The pixel is read before the bound is tested, also at x = n (outside: -1).
  for (std::int16_t y = 0; y <= n; ++y) {
    std::int16_t x = 0;
    while (image_point(x, y) != marker_read && x < n) ++x;
    left_edge(y) = x;
    while (image_point(x, y) == marker_read && x < n) ++x;
    while (image_point(x, y) != marker_read && x < n) ++x;
    right_edge(y) = x == n ? left_edge(y) : x;
  }

  image_set_dest(dest);
  for (std::int16_t y = 0; y <= n; ++y) {
    if (left_edge(y) == n) continue;
    float row = cy + static_cast<float>(y) - static_cast<float>(r);
    image_line(cx + static_cast<float>(left_edge(y)) - static_cast<float>(r), row,
               cx + static_cast<float>(right_edge(y)) - static_cast<float>(r), row,
               line_kind_fill, colour);
  }
  // The scratch image is the source, so the screen takes its place.
  image_free(scratch);
}

namespace {

// b / a rounded once to single precision (the double quotient of two 32-bit integers is
// close enough that narrowing it gives the same float).
float axis_ratio(std::int32_t a, std::int32_t b) {
  return static_cast<float>(static_cast<double>(b) / static_cast<double>(a));
}

// The squares are taken in 64 bits: the same as 32 bits wherever those hold them, and no
// overflow for a semi-axis past 46340.
std::int32_t half_height(float k, std::int64_t aa, std::int64_t x) {
  return to_i32(static_cast<double>(k) * num_sqrt(static_cast<double>(aa - x * x)));
}

void fill_row(std::int32_t x1, std::int32_t x2, std::int32_t y) {
  image_line(static_cast<float>(x1), static_cast<float>(y), static_cast<float>(x2),
             static_cast<float>(y), line_kind_fill);
}

void draw_segment(std::int32_t x1, std::int32_t y1, std::int32_t x2, std::int32_t y2) {
  image_line(static_cast<float>(x1), static_cast<float>(y1), static_cast<float>(x2),
             static_cast<float>(y2), line_kind_line);
}

}  // namespace

// The same pixels as the columns cx, cx +- 1, ... cx +- a, each from cy - y to cy + y, but
// filled a row at a time: the columns only shrink outwards, so each row is one span, and
// every pixel is still painted once.
void fill_ellipse(const std::int32_t& cx, const std::int32_t& cy, const std::int32_t& a,
                  const std::int32_t& b) {
  float k = axis_ratio(a, b);  // not finite for a = 0, but then no column uses it
  const std::int64_t aa = std::int64_t{a} * a;
  // A column's half height, worked out only as the span narrows to it.
  auto reach_of = [&](std::int32_t x) {
    return x == 0 ? std::abs(b) : std::abs(half_height(k, aa, x));
  };
  std::int32_t span = std::max(a, 0);
  std::int32_t reach = reach_of(span);
  for (std::int32_t dy = 0; dy <= std::abs(b); ++dy) {
    while (reach < dy) reach = reach_of(--span);
    fill_row(cx - span, cx + span, cy - dy);
    if (dy != 0) fill_row(cx - span, cx + span, cy + dy);
  }
}

void draw_ellipse(const std::int32_t& cx, const std::int32_t& cy, const std::int32_t& a,
                  const std::int32_t& b) {
  float k = axis_ratio(a, b);
  std::int64_t aa = std::int64_t{a} * a;
  image_pset(static_cast<float>(cx), static_cast<float>(cy - b));
  image_pset(static_cast<float>(cx), static_cast<float>(cy + b));
  std::int32_t lx = 0;
  std::int32_t ly = b;
  for (std::int32_t x = 1; x <= a; ++x) {
    std::int32_t y = half_height(k, aa, x);
    draw_segment(cx + lx, cy - ly, cx + x, cy - y);
    draw_segment(cx + lx, cy + ly, cx + x, cy + y);
    draw_segment(cx - lx, cy - ly, cx - x, cy - y);
    draw_segment(cx - lx, cy + ly, cx - x, cy + y);
    lx = x;
    ly = y;
  }
}
