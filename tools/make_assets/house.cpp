// "Haunted House.jpg": a house on a hill under a big moon. The help text stands over the
// middle of the sky, so the moon and the lit house keep to the sides and below it.
#include <array>
#include <cstdint>

#include "paint.hpp"

namespace {

// The moon's centre and radius in canvas pixels; the sky glow, stars, clouds and fog all measure
// distances from this circle.
constexpr float moon_x = 1096.0f, moon_y = 112.0f, moon_r = 86.0f;

// The house is drawn about (house_from) and then placed, smaller, at house_at on the hill top.
constexpr point house_from{461.0f, 455.0f}, house_at{190.0f, 452.0f};
// placed() divides by this scale, so the house drawn around house_from appears at 0.8 times its
// size around house_at.
constexpr float house_scale = 0.8f;

// Ground line at x, where larger y is lower on the canvas: d = (x - 190) / 430, so at x = 190 the
// exponential term is 0 and the crest sits near 445, while at x = 620 d = 1 and the ground drops
// about 205 * (1 - 1/e), roughly 130 pixels, to about 575.
float hill_y(float x) {
  float d = (x - house_at.x) / 430.0f;
  return 445.0f + 205.0f * (1.0f - std::exp(-d * d)) + 7.0f * (fbm(x / 60.0f, 3.0f, 3, 71) - 0.5f);
}

// A farther ridge around y 520: a sine of amplitude 28 plus a noise term.
float far_hill_y(float x) {
  return 520.0f + 28.0f * std::sin(x / 170.0f + 1.0f) + 40.0f * (fbm(x / 220.0f, 9.0f, 4, 72) - 0.5f);
}

struct xform {  // a lean: rotation by `angle` about a pivot
  float px, py, angle;
  // With y pointing down, a positive angle turns points clockwise on the canvas about the pivot,
  // which itself stays fixed.
  point operator()(point p) const {
    float s = std::sin(angle), c = std::cos(angle);
    float dx = p.x - px, dy = p.y - py;
    return {px + dx * c - dy * s, py + dx * s + dy * c};
  }
};

// The polygon is taken by value, so the caller's list is left unrotated.
std::vector<point> shaped(std::vector<point> poly, const xform& t) {
  for (point& p : poly) p = t(p);
  return poly;
}

std::vector<point> rect(float x0, float y0, float x1, float y1) {
  return {{x0, y0}, {x1, y0}, {x1, y1}, {x0, y1}};
}

// Arched window: a rectangle with a pointed top.
std::vector<point> arch(float x0, float y0, float x1, float y1) {
  // The point rises 0.6 of the width above the sides: the door at 466 to 496 is 30 wide, so its
  // sides start 18 pixels below the apex at y0.
  float mx = (x0 + x1) * 0.5f, rise = (x1 - x0) * 0.6f;
  return {{x0, y0 + rise}, {x0 + (x1 - x0) * 0.15f, y0 + rise * 0.35f}, {mx, y0},
          {x1 - (x1 - x0) * 0.15f, y0 + rise * 0.35f}, {x1, y0 + rise}, {x1, y1}, {x0, y1}};
}

void sky(canvas& c) {
  const rgb top{0.015f, 0.02f, 0.07f}, mid{0.07f, 0.06f, 0.19f}, low{0.24f, 0.15f, 0.28f};
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float fy = static_cast<float>(y) / static_cast<float>(c.h);
      // Two linear ramps: top to mid over the upper half of the canvas, mid to low over the lower
      // half.
      rgb col = fy < 0.5f ? mix(top, mid, fy / 0.5f) : mix(mid, low, (fy - 0.5f) / 0.5f);
      // d is the distance from the moon's rim and is 0 inside the disc, where the glow reaches its
      // largest value, 0.55 + 0.28 = 0.83.
      float d = std::max(0.0f, std::hypot(static_cast<float>(x) - moon_x, static_cast<float>(y) - moon_y) - moon_r);
      float glow = 0.55f * std::exp(-d / 60.0f) + 0.28f * std::exp(-d / 260.0f);
      c.at(x, y) = col + rgb{0.75f, 0.72f, 0.55f} * glow;
    }
}

void stars(canvas& c) {
  const int cell = 13;
  // Stars use 13-pixel cells over only the upper three quarters of the canvas, with at most one
  // star per cell.
  for (int cy = 0; cy * cell < c.h * 3 / 4; ++cy)
    for (int cx = 0; cx * cell < c.w; ++cx) {
      float h = cell_hash(cx, cy, 5);
      if (h < 0.86f) continue;
      float sx = (static_cast<float>(cx) + cell_hash(cx, cy, 6)) * static_cast<float>(cell);
      float sy = (static_cast<float>(cy) + cell_hash(cx, cy, 7)) * static_cast<float>(cell);
      float md = std::hypot(sx - moon_x, sy - moon_y);
      // The fade grows with distance from the moon's rim and shrinks further down the sky, so few
      // stars show in the moon's glow or near the hills.
      float fade = smooth(moon_r + 30.0f, moon_r + 220.0f, md) * (1.0f - smooth(300.0f, 520.0f, sy));
      // Brightness runs from 0.25 at the 0.86 cut-off to 1.0 at a hash of 1.0.
      float bright = (0.25f + 0.75f * (h - 0.86f) / 0.14f) * fade;
      float size = h > 0.985f ? 1.6f : 0.8f;
      rgb tint = mix(rgb{0.8f, 0.85f, 1.0f}, rgb{1.0f, 0.9f, 0.7f}, cell_hash(cx, cy, 8));
      // Each star is drawn only within 4 pixels of its cell pixel; the Gaussian is cut off there.
      for (int y = floor_int(sy) - 4; y <= floor_int(sy) + 4; ++y)
        for (int x = floor_int(sx) - 4; x <= floor_int(sx) + 4; ++x) {
          if (x < 0 || y < 0 || x >= c.w || y >= c.h) continue;
          float dx = static_cast<float>(x) + 0.5f - sx, dy = static_cast<float>(y) + 0.5f - sy;
          float g = std::exp(-(dx * dx + dy * dy) / (size * size));
          if (h > 0.985f) g += 0.25f * std::exp(-std::fabs(dx) * 1.5f - dy * dy * 2.0f) + 0.25f * std::exp(-std::fabs(dy) * 1.5f - dx * dx * 2.0f);
          c.at(x, y) = c.at(x, y) + tint * (g * bright);
        }
    }
}

void moon(canvas& c) {
  // The bounding square of the disc with a 2-pixel margin, so the soft edge is not clipped.
  for (int y = floor_int(moon_y - moon_r) - 2; y <= floor_int(moon_y + moon_r) + 2; ++y)
    for (int x = floor_int(moon_x - moon_r) - 2; x <= floor_int(moon_x + moon_r) + 2; ++x) {
      float fx = static_cast<float>(x) + 0.5f, fy = static_cast<float>(y) + 0.5f;
      float d = sd_circle(fx, fy, moon_x, moon_y, moon_r);
      // a gives a one-pixel soft edge around d = 0; pixels wholly outside the disc are skipped.
      float a = clamp01(0.5f - d);
      if (a <= 0.0f) continue;
      float r = std::hypot(fx - moon_x, fy - moon_y) / moon_r;
      // Limb darkening: 1.0 at the centre (r = 0) down to 0.82 at the rim (r = 1).
      float limb = 0.82f + 0.18f * std::sqrt(std::max(0.0f, 1.0f - r * r));
      float maria = smooth(0.48f, 0.68f, fbm(fx / 38.0f, fy / 38.0f, 5, 11));
      float craters = smooth(0.6f, 0.75f, fbm(fx / 9.0f, fy / 9.0f, 3, 12)) * 0.25f;
      float shade = limb * (1.0f - 0.22f * maria - 0.1f * craters);
      // Brighter than it shows: the vignette dims this corner of the sky.
      rgb col = rgb{1.0f, 0.96f, 0.80f} * (shade * 1.25f);
      c.at(x, y) = mix(c.at(x, y), col, a);
    }
}

void clouds(canvas& c) {
  // Clouds are computed only for rows 0 to 469; band shapes them into a strip within that range.
  for (int y = 0; y < 470; ++y)
    for (int x = 0; x < c.w; ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float n = fbm(fx / 330.0f, fy / 55.0f, 5, 21);
      float band = smooth(0.0f, 80.0f, fy) * (1.0f - smooth(330.0f, 470.0f, fy));
      float a = smooth(0.52f, 0.78f, n) * band * 0.75f;
      if (a <= 0.0f) continue;
      float md = std::max(0.0f, std::hypot(fx - moon_x, fy - moon_y) - moon_r);
      // lit is 1 at the moon's rim and about 0.37 at 140 pixels from it, so clouds near the moon
      // take the lighter colour.
      float lit = std::exp(-md / 140.0f);
      rgb col = mix(rgb{0.07f, 0.07f, 0.14f}, rgb{0.62f, 0.6f, 0.58f}, lit * 0.8f);
      c.at(x, y) = mix(c.at(x, y), col, a);
    }
}

void bats(canvas& c) {
  // One bat outline in unit coordinates, wing tip to wing tip from x = -1 to 1.
  const std::vector<point> shape = {
      {-1.0f, -0.3f}, {-0.8f, 0.05f}, {-0.65f, -0.05f}, {-0.5f, 0.15f}, {-0.35f, 0.0f},
      {-0.2f, 0.2f}, {-0.08f, 0.25f}, {0.0f, 0.35f}, {0.08f, 0.25f}, {0.2f, 0.2f},
      {0.35f, 0.0f}, {0.5f, 0.15f}, {0.65f, -0.05f}, {0.8f, 0.05f}, {1.0f, -0.3f},
      {0.6f, -0.15f}, {0.3f, -0.2f}, {0.12f, -0.12f}, {0.1f, -0.3f}, {0.04f, -0.18f},
      {-0.04f, -0.18f}, {-0.1f, -0.3f}, {-0.12f, -0.12f}, {-0.3f, -0.2f}, {-0.6f, -0.15f}};
  struct bat {
    float x, y, size, tilt, flap;
  };
  const bat flock[] = {{1030, 215, 24, 0.15f, 1.0f}, {1150, 250, 16, -0.2f, 0.6f}, {1120, 45, 12, 0.1f, -0.3f},
                       {960, 40, 10, -0.1f, 0.8f},   {1165, 170, 9, 0.3f, 0.2f},  {890, 260, 8, 0.0f, -0.5f}};
  mask m(c.w, c.h);
  for (const bat& b : flock) {
    std::vector<point> p;
    for (point q : shape) {
      // The flap shift grows with x squared: at a tip (|x| = 1) with flap 1 the point rises by
      // 0.35, and a negative flap such as -0.3 lowers the tips instead.
      float y = q.y - b.flap * 0.35f * std::fabs(q.x) * std::fabs(q.x);
      p.push_back({q.x, y});
    }
    // Rotation about the origin comes before scaling and moving, so each bat tilts about its own
    // centre.
    p = shaped(p, {0.0f, 0.0f, b.tilt});
    for (point& q : p) q = {b.x + q.x * b.size, b.y + q.y * b.size};
    add_polygon(m, p);
  }
  // Every bat goes into one mask, painted once in a single colour.
  paint_mask(c, m, 1.0f, [](int, int) { return rgb{0.01f, 0.01f, 0.02f}; });
}

void hills(canvas& c) {
  mask far(c.w, c.h), near(c.w, c.h);
  for (int x = 0; x < c.w; ++x) {
    float fx = static_cast<float>(x) + 0.5f;
    // Both ground lines depend only on x, so they are computed once per column.
    float fh = far_hill_y(fx), nh = hill_y(fx);
    for (int y = 0; y < c.h; ++y) {
      float fy = static_cast<float>(y) + 0.5f;
      // Coverage ramps across one pixel: with fh = 520, a centre at 520.5 gives 1 and one at 519.5
      // gives 0.
      far.at(x, y) = clamp01(fy - fh + 0.5f);
      near.at(x, y) = clamp01(fy - nh + 0.5f);
    }
  }
  // The far hill is painted before the near one, so the near hill covers it where they overlap.
  paint_mask(c, far, 1.0f, [](int, int y) {
    float t = smooth(500.0f, 700.0f, static_cast<float>(y));
    return mix(rgb{0.08f, 0.065f, 0.15f}, rgb{0.05f, 0.04f, 0.09f}, t);
  });
  paint_mask(c, near, 1.0f, [](int x, int y) {
    float edge = static_cast<float>(y) - hill_y(static_cast<float>(x));
    // edge is 0 on the hill line, where the rim light is 0.06; it falls by a factor of e every 5
    // pixels below, and blue takes the full amount, so the crest gets a cool edge.
    float rim = std::exp(-edge / 5.0f) * 0.06f;
    float grass = 0.012f * fbm(static_cast<float>(x) / 3.0f, static_cast<float>(y) / 9.0f, 2, 73);
    return rgb{0.02f + rim * 0.6f + grass, 0.02f + rim * 0.7f + grass, 0.04f + rim + grass};
  });
}

// Draws one branch and recurses; seed is passed by reference, so every call draws from one shared
// sequence and the order of the calls fixes the tree's shape.
void tree_branch(mask& m, std::uint32_t& seed, float x, float y, float angle, float len, float width, int depth) {
  auto rnd = [&seed]() {
    seed = seed * 1664525U + 1013904223U;
    // The top 24 bits of the linear congruential state divided by 2 to the 24 give a value in [0,
    // 1).
    return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
  };
  // A bent branch: two segments with a kink.
  float kink = (rnd() - 0.5f) * 0.5f;
  float mx = x + std::cos(angle + kink) * len * 0.5f, my = y + std::sin(angle + kink) * len * 0.5f;
  float ex = mx + std::cos(angle - kink * 0.5f) * len * 0.5f, ey = my + std::sin(angle - kink * 0.5f) * len * 0.5f;
  float w0 = width, w1 = width * 0.8f;
  // The box is each segment's extent padded by its width argument on every side.
  add_shape(m, {std::min(x, mx) - w0, std::min(y, my) - w0, std::max(x, mx) + w0, std::max(y, my) + w0},
            [&](float px, float py) { return sd_segment(px, py, x, y, mx, my, w0); });
  add_shape(m, {std::min(mx, ex) - w1, std::min(my, ey) - w1, std::max(mx, ex) + w1, std::max(my, ey) + w1},
            [&](float px, float py) { return sd_segment(px, py, mx, my, ex, ey, w1); });
  // Starting from depth 8 gives up to nine levels of branches.
  if (depth == 0) return;
  // A draw below 0.3 gives three children, otherwise two.
  int n = rnd() < 0.3f ? 3 : 2;
  for (int i = 0; i < n; ++i) {
    // The children fan around the parent's angle: with n = 2, i = 0 gets -0.375 and i = 1 gets
    // +0.375, each plus a jitter within ±0.25.
    float spread = (static_cast<float>(i) - static_cast<float>(n - 1) * 0.5f) * 0.75f + (rnd() - 0.5f) * 0.5f;
    tree_branch(m, seed, ex, ey, angle + spread, len * (0.62f + 0.2f * rnd()), width * 0.68f, depth - 1);
  }
}

void tree(canvas& c) {
  mask m(c.w, c.h);
  std::uint32_t seed = 1234;
  // The root sits 6 pixels below the ground line, so the roots sink into the hill.
  float root_x = 1010.0f, root_y = hill_y(1010.0f) + 6.0f;
  // Roots spread along the ground, the trunk leans away from the house.
  for (float a : {2.7f, 2.95f, 0.35f, 0.15f})
    add_shape(m, {root_x - 60, root_y - 20, root_x + 60, root_y + 20}, [&](float px, float py) {
      return sd_segment(px, py, root_x, root_y - 4, root_x + std::cos(a) * 45.0f, root_y + std::sin(a) * 14.0f, 3.5f);
    });
  // An angle of -1.32 rad points up (negative y) with a positive cosine, so the trunk leans right,
  // away from the house at x 190.
  tree_branch(m, seed, root_x, root_y, -1.32f, 110.0f, 13.0f, 8);
  paint_mask(c, m, 1.0f, [](int, int) { return rgb{0.012f, 0.01f, 0.02f}; });
}

// The mask moved and scaled by the house's placement, sampled between pixels.
mask placed(const mask& m) {
  mask out(m.w, m.h);
  for (int y = 0; y < m.h; ++y)
    for (int x = 0; x < m.w; ++x) {
      // Inverse mapping: for each output pixel centre, find the source point to sample. Output
      // pixel 190 gives 461 + 0.5 / 0.8 - 0.5, about 461.1, so house_from lands on house_at.
      float sx = house_from.x + (static_cast<float>(x) + 0.5f - house_at.x) / house_scale - 0.5f;
      float sy = house_from.y + (static_cast<float>(y) + 0.5f - house_at.y) / house_scale - 0.5f;
      int x0 = floor_int(sx), y0 = floor_int(sy);
      float fx = sx - static_cast<float>(x0), fy = sy - static_cast<float>(y0);
      auto at = [&m](int px, int py) {
        // Points outside the source mask read as coverage 0.
        return px < 0 || py < 0 || px >= m.w || py >= m.h ? 0.0f : m.a[static_cast<std::size_t>(py * m.w + px)];
      };
      // Bilinear interpolation of the four neighbouring source pixels.
      float top = at(x0, y0) * (1.0f - fx) + at(x0 + 1, y0) * fx;
      float bottom = at(x0, y0 + 1) * (1.0f - fx) + at(x0 + 1, y0 + 1) * fx;
      out.at(x, y) = top * (1.0f - fy) + bottom * fy;
    }
  return out;
}

void house(canvas& c) {
  mask body(c.w, c.h), lit(c.w, c.h);
  // Each part leans about its own pivot, so the walls, wing, tower, roof and chimney lean at
  // different angles.
  const xform main_lean{480, 450, -0.025f}, wing_lean{335, 450, 0.06f}, tower_lean{590, 450, 0.05f},
      roof_lean{480, 305, 0.03f}, chimney_lean{410, 270, -0.12f};
  // Walls and roofs.
  add_polygon(body, shaped(rect(360, 300, 600, 455), main_lean));
  add_polygon(body, shaped({{340, 308}, {405, 267}, {470, 212}, {494, 216}, {557, 269}, {620, 308}}, roof_lean));  // sagging
  add_polygon(body, shaped({{398, 280}, {432, 238}, {466, 280}}, roof_lean));   // dormer
  add_polygon(body, shaped(rect(404, 274, 462, 300), roof_lean));
  add_polygon(body, shaped(rect(298, 345, 372, 455), wing_lean));
  add_polygon(body, shaped({{288, 350}, {336, 298}, {382, 350}}, wing_lean));
  add_polygon(body, shaped(rect(398, 205, 420, 270), chimney_lean));
  add_polygon(body, shaped(rect(393, 198, 425, 208), chimney_lean));
  add_polygon(body, shaped(rect(562, 182, 620, 455), tower_lean));
  add_polygon(body, shaped(rect(556, 178, 626, 188), tower_lean));
  add_polygon(body, shaped({{548, 182}, {585, 105}, {592, 88}, {596, 104}, {634, 182}}, tower_lean));
  add_shape(body, {585, 50, 600, 95}, [&](float x, float y) {
    point a = tower_lean({592, 92}), b = tower_lean({594, 58});
    return sd_segment(x, y, a.x, a.y, b.x, b.y, 1.3f);
  });
  // Porch: a sagging awning on thin posts.
  add_polygon(body, shaped({{440, 392}, {520, 388}, {530, 402}, {432, 404}}, main_lean));
  for (float px : {438.0f, 522.0f}) add_polygon(body, shaped(rect(px, 400, px + 4, 455), main_lean));
  // Lit windows (a few stay dark).
  auto window = [&](std::vector<point> w, const xform& t, bool on) {
    // Windows with on false go into body and turn as dark as the walls.
    add_polygon(on ? lit : body, shaped(std::move(w), t));
  };
  window(rect(378, 318, 404, 350), main_lean, true);
  window(rect(446, 318, 472, 350), main_lean, false);
  window(rect(512, 318, 538, 350), main_lean, true);
  window(rect(376, 372, 408, 412), main_lean, true);
  window(rect(545, 372, 575, 412), main_lean, true);
  window(arch(466, 405, 496, 455), main_lean, true);  // the open door
  window(arch(578, 215, 604, 258), tower_lean, true);
  window(arch(578, 300, 604, 340), tower_lean, true);
  window(rect(318, 372, 346, 400), wing_lean, true);
  // A round dormer window, lit, centred on the leaned point (433, 288).
  add_shape(lit, {420, 276, 446, 300}, [&](float x, float y) {
    point p = roof_lean({433, 288});
    return sd_circle(x, y, p.x, p.y, 8.0f);
  });
  // Window bars over the light.
  mask bars(c.w, c.h);
  auto bar = [&](point a, point b, const xform& t) {
    point p = t(a), q = t(b);
    add_shape(bars, {std::min(p.x, q.x) - 2, std::min(p.y, q.y) - 2, std::max(p.x, q.x) + 2, std::max(p.y, q.y) + 2},
              [&](float x, float y) { return sd_segment(x, y, p.x, p.y, q.x, q.y, 1.1f); });
  };
  // Four of the lit main windows get a cross: one vertical and one horizontal bar through the
  // centre.
  for (auto [x0, y0, x1, y1] : {std::array<float, 4>{378, 318, 404, 350}, {512, 318, 538, 350}, {376, 372, 408, 412}, {545, 372, 575, 412}}) {
    bar({(x0 + x1) / 2, y0}, {(x0 + x1) / 2, y1}, main_lean);
    bar({x0, (y0 + y1) / 2}, {x1, (y0 + y1) / 2}, main_lean);
  }
  bar({591, 240}, {591, 258}, tower_lean);
  bar({578, 320}, {604, 320}, tower_lean);
  bar({332, 372}, {332, 400}, wing_lean);
  bar({420, 288}, {446, 288}, roof_lean);

  // The house is drawn at full size and then placed; all three masks go through the same mapping
  // so they stay aligned.
  body = placed(body);
  lit = placed(lit);
  bars = placed(bars);
  // Warm light spills from the windows into the night.
  mask glow = blurred(lit, 11);
  paint_mask(c, glow, 0.55f, [](int, int) { return rgb{1.0f, 0.65f, 0.2f}; });
  paint_mask(c, body, 1.0f, [](int x, int y) {
    float boards = 0.008f * std::sin(static_cast<float>(y) * 0.9f) + 0.01f * fbm(static_cast<float>(x) / 6.0f, static_cast<float>(y) / 30.0f, 2, 81);
    return rgb{0.025f + boards, 0.02f + boards, 0.035f + boards};
  });
  paint_mask(c, lit, 1.0f, [](int x, int y) {
    float flicker = fbm(static_cast<float>(x) / 14.0f, static_cast<float>(y) / 14.0f, 3, 82);
    return mix(rgb{0.95f, 0.55f, 0.12f}, rgb{1.0f, 0.92f, 0.45f}, flicker);
  });
  paint_mask(c, bars, 1.0f, [](int, int) { return rgb{0.03f, 0.02f, 0.03f}; });
}

void fence_and_graves(canvas& c) {
  mask m(c.w, c.h);
  // Every draw comes from this one sequence in a fixed order, so the fence and graves come out the
  // same from seed 99 each time.
  std::uint32_t seed = 99;
  auto rnd = [&seed]() {
    seed = seed * 1664525U + 1013904223U;
    return static_cast<float>(seed >> 8) * (1.0f / 16777216.0f);
  };
  // Pickets down the right slope, crooked, some missing.
  for (float x = 640.0f; x < 930.0f; x += 17.0f) {
    float lean = (rnd() - 0.5f) * 0.3f;
    // A draw below 0.12 leaves a gap; the lean has already been drawn for that slot.
    if (rnd() < 0.12f) continue;
    float base = hill_y(x) + 8.0f, height = 46.0f + rnd() * 10.0f;
    xform t{x, base, lean};
    // Each picket is 6 wide with a point 8 pixels above its post, leaned about its base.
    add_polygon(m, shaped({{x - 3, base}, {x - 3, base - height}, {x, base - height - 8}, {x + 3, base - height}, {x + 3, base}}, t));
  }
  // Two rails run 16 and 36 pixels above the picket bases, in 34-pixel segments.
  for (float off : {16.0f, 36.0f}) {
    for (float x = 640.0f; x < 925.0f; x += 34.0f) {
      float ax = x, bx = x + 34.0f;
      // Only each segment's far end is jittered, by up to ±2.5, so neighbouring segments meet at
      // slight kinks.
      float ay = hill_y(ax) + 8.0f - off, by = hill_y(bx) + 8.0f - off + (rnd() - 0.5f) * 5.0f;
      add_shape(m, {ax, std::min(ay, by) - 3, bx, std::max(ay, by) + 3},
                [&](float x2, float y2) { return sd_segment(x2, y2, ax, ay, bx, by, 1.8f); });
    }
  }
  // Graves on the lower slope.
  struct grave {
    float x, w, h, lean;
    bool cross;
  };
  for (const grave& g : {grave{420, 24, 34, -0.12f, false}, grave{474, 20, 44, 0.1f, true},
                         grave{522, 26, 30, 0.16f, false}, grave{1120, 30, 40, -0.08f, false}}) {
    float base = hill_y(g.x) + 10.0f;
    xform t{g.x, base, g.lean};
    // A cross: an upright 7 wide with a crossbar 26 wide, 10 to 17 pixels below its top.
    if (g.cross) {
      add_polygon(m, shaped(rect(g.x - 3.5f, base - g.h, g.x + 3.5f, base), t));
      add_polygon(m, shaped(rect(g.x - 13, base - g.h + 10, g.x + 13, base - g.h + 17), t));
      continue;
    }
    // A headstone: a rectangle whose top edge is the centre of a circle of diameter w, giving a
    // rounded top.
    point top = t({g.x, base - g.h + g.w * 0.5f});
    add_polygon(m, shaped(rect(g.x - g.w * 0.5f, base - g.h + g.w * 0.5f, g.x + g.w * 0.5f, base), t));
    add_shape(m, {top.x - g.w, top.y - g.w, top.x + g.w, top.y + g.w},
              [&](float x, float y) { return sd_circle(x, y, top.x, top.y, g.w * 0.5f); });
  }
  paint_mask(c, m, 1.0f, [](int, int) { return rgb{0.018f, 0.016f, 0.03f}; });
}

void fog(canvas& c) {
  // Fog is computed only from row 300 down.
  for (int y = 300; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      float fx = static_cast<float>(x), fy = static_cast<float>(y);
      float n = fbm(fx / 260.0f + fy / 400.0f, fy / 38.0f, 5, 91);
      float low = smooth(380.0f, 660.0f, fy);
      // A Gaussian band around y 470, peak 0.6 with a scale of 28 pixels, thickens the fog about
      // the hill top.
      float band = std::exp(-((fy - 470.0f) / 28.0f) * ((fy - 470.0f) / 28.0f)) * 0.6f;  // around the hill top
      float a = smooth(0.35f, 0.8f, n) * (low * 0.75f + band) * 0.7f;
      float md = std::hypot(fx - moon_x, fy - moon_y);
      // Fog within a few hundred pixels of the moon takes the lighter colour.
      rgb col = mix(rgb{0.32f, 0.33f, 0.45f}, rgb{0.5f, 0.5f, 0.58f}, std::exp(-md / 500.0f));
      c.at(x, y) = mix(c.at(x, y), col, clamp01(a));
    }
}


}  // namespace

// Each step paints over the ones before, so the order is the depth order: sky and moon at the
// back, fog over the whole scene, and the vignette last.
void paint_haunted_house(canvas& c) {
  sky(c);
  stars(c);
  moon(c);
  clouds(c);
  bats(c);
  hills(c);
  house(c);
  tree(c);
  fence_and_graves(c);
  fog(c);
  vignette(c, 0.35f, 0.4f, 1.6f, 101);
}
