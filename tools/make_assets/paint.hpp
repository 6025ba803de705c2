// Procedural painting: a float RGB canvas, noise, distance shapes and blending.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

struct rgb {
  float r, g, b;
};

inline rgb operator+(rgb a, rgb b) { return {a.r + b.r, a.g + b.g, a.b + b.b}; }
inline rgb operator*(rgb a, float k) { return {a.r * k, a.g * k, a.b * k}; }
inline rgb mix(rgb a, rgb b, float t) { return a * (1.0f - t) + b * t; }

struct canvas {
  int w = 0, h = 0;
  std::vector<rgb> px;
  canvas(int width, int height) : w(width), h(height), px(static_cast<std::size_t>(width * height)) {}
  rgb& at(int x, int y) { return px[static_cast<std::size_t>(y * w + x)]; }
};

// A coverage mask the size of the canvas; shapes are unioned into it.
struct mask {
  int w = 0, h = 0;
  std::vector<float> a;
  mask(int width, int height) : w(width), h(height), a(static_cast<std::size_t>(width * height), 0.0f) {}
  float& at(int x, int y) { return a[static_cast<std::size_t>(y * w + x)]; }
};

struct box2 {
  float x0, y0, x1, y1;
};

inline float clamp01(float v) { return std::clamp(v, 0.0f, 1.0f); }
inline float smooth(float e0, float e1, float x) {
  float t = clamp01((x - e0) / (e1 - e0));
  return t * t * (3.0f - 2.0f * t);
}

// Value noise in [0, 1] on an integer lattice, and its fractal sum.
float noise2(float x, float y, std::uint32_t seed);
float fbm(float x, float y, int octaves, std::uint32_t seed);
// A hash of a lattice cell in [0, 1).
float cell_hash(int x, int y, std::uint32_t seed);
// Darkens towards the corners by up to `strength`, with a faint grain against banding.
void vignette(canvas& c, float strength, float inner, float outer, std::uint32_t seed);
int floor_int(float v);

// Signed distances in pixels (negative inside).
float sd_circle(float px, float py, float cx, float cy, float r);
float sd_ellipse(float px, float py, float cx, float cy, float rx, float ry);
float sd_segment(float px, float py, float ax, float ay, float bx, float by, float r);
struct point {
  float x, y;
};
float sd_polygon(float px, float py, const std::vector<point>& poly);

// Unions a shape into the mask over its bounding box: coverage from the distance.
template <class F>
void add_shape(mask& m, box2 b, F sd) {
  int x0 = std::max(0, floor_int(b.x0) - 2), x1 = std::min(m.w - 1, floor_int(b.x1) + 2);
  int y0 = std::max(0, floor_int(b.y0) - 2), y1 = std::min(m.h - 1, floor_int(b.y1) + 2);
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float c = clamp01(0.5f - sd(static_cast<float>(x) + 0.5f, static_cast<float>(y) + 0.5f));
      float& v = m.at(x, y);
      v = std::max(v, c);
    }
}

box2 poly_box(const std::vector<point>& poly);
void add_polygon(mask& m, const std::vector<point>& poly);

// Paints colour(x, y) over the canvas wherever the mask covers it, times `opacity`.
template <class F>
void paint_mask(canvas& c, const mask& m, float opacity, F colour) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float a = m.a[static_cast<std::size_t>(y * c.w + x)] * opacity;
      if (a <= 0.0f) continue;
      rgb& p = c.at(x, y);
      p = mix(p, colour(x, y), a);
    }
}

// Gaussian-ish blur (three box passes) of a mask, for glows.
mask blurred(const mask& m, int radius);

// The canvas scaled down to w x h, each pixel the average of what it covers.
canvas shrunk(const canvas& c, int w, int h);

bool write_jpg(const std::string& path, const canvas& c, int quality);

void paint_haunted_house(canvas& c);
void paint_haunted_heads(canvas& c);
