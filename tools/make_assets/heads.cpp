// "haunted heads.jpg": pale ghostly heads drifting in a dark, misty space.
#include "paint.hpp"

namespace {

struct head {
  float x, y, size, tilt, opacity, mouth;  // mouth: how wide it gapes
  std::uint32_t seed;
};

float smin(float a, float b, float k) {
  float h = clamp01(0.5f + 0.5f * (b - a) / k);
  return b + (a - b) * h - k * h * (1.0f - h);
}

void mist(canvas& c) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float fx = static_cast<float>(x) / 400.0f, fy = static_cast<float>(y) / 400.0f;
      // Warped noise makes the mist swirl instead of blot.
      float wx = fbm(fx * 1.5f, fy * 1.5f, 4, 301), wy = fbm(fx * 1.5f + 7.0f, fy * 1.5f, 4, 302);
      float n = fbm(fx * 2.0f + 2.5f * wx, fy * 2.0f + 2.5f * wy, 5, 303);
      float dx = static_cast<float>(x) / static_cast<float>(c.w) - 0.5f;
      float dy = static_cast<float>(y) / static_cast<float>(c.h) - 0.45f;
      float centre = std::exp(-(dx * dx * 3.0f + dy * dy * 4.0f));
      rgb base = mix(rgb{0.01f, 0.025f, 0.035f}, rgb{0.04f, 0.10f, 0.11f}, centre);
      float m = smooth(0.35f, 0.85f, n);
      c.at(x, y) = base + rgb{0.09f, 0.21f, 0.20f} * (m * (0.5f + 0.6f * centre));
    }
}

void specks(canvas& c) {
  const int cell = 24;
  for (int cy = 0; cy * cell < c.h; ++cy)
    for (int cx = 0; cx * cell < c.w; ++cx) {
      float h = cell_hash(cx, cy, 401);
      if (h < 0.8f) continue;
      float sx = (static_cast<float>(cx) + cell_hash(cx, cy, 402)) * static_cast<float>(cell);
      float sy = (static_cast<float>(cy) + cell_hash(cx, cy, 403)) * static_cast<float>(cell);
      float size = 0.8f + 2.2f * cell_hash(cx, cy, 404);
      float b = 0.15f + 0.5f * (h - 0.8f) / 0.2f;
      for (int y = floor_int(sy - 4 * size); y <= floor_int(sy + 4 * size); ++y)
        for (int x = floor_int(sx - 4 * size); x <= floor_int(sx + 4 * size); ++x) {
          if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
          float dx = static_cast<float>(x) + 0.5f - sx, dy = static_cast<float>(y) + 0.5f - sy;
          float g = std::exp(-(dx * dx + dy * dy) / (size * size));
          c.at(x, y) = c.at(x, y) + rgb{0.45f, 0.85f, 0.75f} * (g * b);
        }
    }
}

// Distance (in head units) to the head with its fading tail; `fade` is the tail's opacity.
float head_shape(float u, float v, float& fade, std::uint32_t seed) {
  float cranium = sd_ellipse(u, v, 0.0f, -0.2f, 0.78f, 0.86f);
  float jaw = sd_ellipse(u, v, 0.0f, 0.42f, 0.5f, 0.5f);
  float d = smin(cranium, jaw, 0.25f);
  fade = 1.0f;
  if (v > 0.3f) {
    float t = (v - 0.3f) / 1.9f;
    float centre = 0.12f * std::sin(v * 4.0f + static_cast<float>(seed % 7)) * t;
    float width = 0.45f * std::pow(std::max(0.0f, 1.0f - t), 0.8f);
    float tail = std::fabs(u - centre) - width;
    d = smin(d, tail, 0.2f);
    fade = 1.0f - smooth(0.4f, 2.1f, v);
  }
  return d;
}

float features(float u, float v, float mouth) {
  // Eye sockets droop at their outer corners; the mouth hangs open.
  float eyes = 1e9f;
  for (float side : {-1.0f, 1.0f}) {
    float ex = u - side * 0.3f, ey = v + 0.05f;
    float a = side * 0.35f;
    float ru = ex * std::cos(a) + ey * std::sin(a), rv = -ex * std::sin(a) + ey * std::cos(a);
    eyes = std::min(eyes, sd_ellipse(ru, rv, 0.0f, 0.0f, 0.19f, 0.14f));
  }
  float mouth_d = sd_ellipse(u, v, 0.0f, 0.5f, 0.09f + 0.1f * mouth, 0.12f + 0.2f * mouth);
  float nose = std::min(sd_circle(u, v, -0.05f, 0.23f, 0.035f), sd_circle(u, v, 0.05f, 0.23f, 0.035f));
  return std::min(std::min(eyes, mouth_d), nose);
}

void paint_head(canvas& c, const head& h) {
  const rgb pale{0.80f, 0.97f, 0.93f}, glow_col{0.35f, 0.85f, 0.75f}, hollow{0.0f, 0.02f, 0.025f};
  float s = std::sin(h.tilt), co = std::cos(h.tilt);
  int x0 = std::max(0, floor_int(h.x - 1.8f * h.size)), x1 = std::min(c.w - 1, floor_int(h.x + 1.8f * h.size));
  int y0 = std::max(0, floor_int(h.y - 1.7f * h.size)), y1 = std::min(c.h - 1, floor_int(h.y + 2.4f * h.size));
  for (int y = y0; y <= y1; ++y)
    for (int x = x0; x <= x1; ++x) {
      float dx = (static_cast<float>(x) + 0.5f - h.x) / h.size, dy = (static_cast<float>(y) + 0.5f - h.y) / h.size;
      float u = dx * co + dy * s, v = -dx * s + dy * co;
      // Ectoplasm wobbles: warp the head's frame a little.
      float wu = u + 0.06f * (fbm(u * 2.5f, v * 2.5f, 3, h.seed) - 0.5f);
      float wv = v + 0.06f * (fbm(u * 2.5f + 4.0f, v * 2.5f, 3, h.seed + 1) - 0.5f);
      float fade = 1.0f;
      float d = head_shape(wu, wv, fade, h.seed);
      float px = 1.0f / h.size;  // one pixel in head units
      float inside = clamp01(0.5f - d / px) * fade;
      float outer = std::exp(-std::max(d, 0.0f) * 4.0f) * 0.42f * fade;
      rgb& p = c.at(x, y);
      p = p + glow_col * (outer * h.opacity);
      if (inside <= 0.0f) continue;
      float rim = smooth(-0.3f, 0.0f, d);
      float wisps = fbm(u * 3.0f, v * 6.0f - 2.0f, 4, h.seed + 2);
      float shade = 0.78f + 0.4f * rim + 0.35f * (wisps - 0.5f) - 0.15f * smooth(-0.6f, 0.9f, v);
      // Soft hollows round the eyes and cheeks.
      float f = features(wu, wv, h.mouth);
      float hole = clamp01(0.5f - f / px);
      float socket = std::exp(-std::max(f, 0.0f) * 9.0f) * 0.45f;
      shade *= 1.0f - socket;
      rgb face = mix(pale * shade, hollow, hole * 0.92f);
      p = mix(p, face, clamp01(inside * h.opacity * (0.65f + 0.3f * (1.0f - rim) + 0.6f * hole)));
    }
}

}  // namespace

void paint_haunted_heads(canvas& c) {
  mist(c);
  specks(c);
  // The help text stands over the middle of the upper half: the bright heads keep to the
  // sides and below it, and the one behind it is only a faint apparition.
  const head heads[] = {
      {170, 545, 52, 0.25f, 0.45f, 0.7f, 11},  {930, 590, 58, -0.3f, 0.5f, 1.0f, 12},
      {455, 600, 44, 0.1f, 0.4f, 0.4f, 13},    {1125, 92, 40, -0.15f, 0.45f, 0.8f, 14},
      {122, 215, 86, -0.22f, 0.95f, 0.9f, 15}, {1095, 335, 88, 0.2f, 0.95f, 0.6f, 16},
      {605, 250, 130, 0.03f, 0.3f, 1.0f, 17},
  };
  // Darken the corners so the heads float out of the dark.
  vignette(c, 0.45f, 0.3f, 1.8f, 501);
  for (const head& h : heads) paint_head(c, h);
}
