/*
 * Implements the painting helpers that paint.hpp declares: hashed value noise and its fractal sum,
 * signed distances and polygon bounds for add_shape, a box blur, an area-averaging downscale, a
 * vignette and JPEG output through stb_image_write. The noise is layered: mix_bits scrambles an
 * integer, cell_hash turns a lattice cell into a value in [0, 1), noise2 smoothly blends four
 * cells, and fbm sums octaves of noise2. Both shrunk and blurred work as two one-dimensional
 * passes, rows then columns, where a stride picks the direction through the flat row-major pixel
 * array.
 */
#include "paint.hpp"

#include <stb/stb_image_write.h>

#include "runtime.hpp"

// Rounds down, so -0.5 gives -1 where a cast would give 0; add_shape uses it on box edges that may
// lie left of or above the canvas.
int floor_int(float v) { return round_to<int>(std::floor(v)); }

// Alternating xor-shifts and odd multiplications so every input bit affects every output bit.
static std::uint32_t mix_bits(std::uint32_t h) {
  h ^= h >> 16;
  h *= 0x7feb352dU;
  h ^= h >> 15;
  h *= 0x846ca68bU;
  h ^= h >> 16;
  return h;
}

// The top 24 bits divided by 2^24 give a float in [0, 1) with no rounding up to 1; y is mixed
// first so cells (x, y) and (y, x) differ.
float cell_hash(int x, int y, std::uint32_t seed) {
  std::uint32_t h = mix_bits(static_cast<std::uint32_t>(x) * 0x9e3779b1U ^
                             mix_bits(static_cast<std::uint32_t>(y) * 0x85ebca77U ^ seed));
  return static_cast<float>(h >> 8) * (1.0f / 16777216.0f);
}

float noise2(float x, float y, std::uint32_t seed) {
  float fx = std::floor(x), fy = std::floor(y);
  int ix = round_to<int>(fx), iy = round_to<int>(fy);
  float tx = x - fx, ty = y - fy;
  // Smoothstep fade, so the blend has zero slope at cell edges and the lattice does not crease.
  tx = tx * tx * (3.0f - 2.0f * tx);
  ty = ty * ty * (3.0f - 2.0f * ty);
  float a = cell_hash(ix, iy, seed), b = cell_hash(ix + 1, iy, seed);
  float c = cell_hash(ix, iy + 1, seed), d = cell_hash(ix + 1, iy + 1, seed);
  // Blends a to b and c to d along x, then those two results along y.
  return (a + (b - a) * tx) + ((c + (d - c) * tx) - (a + (b - a) * tx)) * ty;
}

// Each octave halves in weight and gets its own seed; dividing by the summed weights keeps the
// result in [0, 1], e.g. 3 octaves divide by 0.875.
float fbm(float x, float y, int octaves, std::uint32_t seed) {
  float sum = 0.0f, amp = 0.5f, norm = 0.0f;
  for (int i = 0; i < octaves; ++i) {
    sum += amp * noise2(x, y, seed + static_cast<std::uint32_t>(i) * 1013U);
    norm += amp;
    // Rotate between octaves so the lattice does not show.
    float nx = 1.6f * x + 1.2f * y, ny = -1.2f * x + 1.6f * y;
    x = nx + 17.3f;
    y = ny + 5.1f;
    amp *= 0.5f;
  }
  return sum / norm;
}

float sd_circle(float px, float py, float cx, float cy, float r) {
  return std::hypot(px - cx, py - cy) - r;
}

float sd_ellipse(float px, float py, float cx, float cy, float rx, float ry) {
  // Scaled-circle approximation, corrected by the gradient length: good enough at the edge.
  float dx = (px - cx) / rx, dy = (py - cy) / ry;
  // k is the distance in units of the radii, 1 on the edge; dividing k - 1 by the gradient length
  // converts it back to pixels near the boundary.
  float k = std::sqrt(dx * dx + dy * dy);
  float gx = dx / rx, gy = dy / ry;
  float g = std::sqrt(gx * gx + gy * gy);
  // At the centre the gradient vanishes, so the depth is taken as the smaller radius.
  if (g < 1e-6f) return -std::min(rx, ry);
  return (k - 1.0f) * k / g;
}

float sd_segment(float px, float py, float ax, float ay, float bx, float by, float r) {
  float pax = px - ax, pay = py - ay, bax = bx - ax, bay = by - ay;
  // The projection onto the line is clamped to the segment, so r rounds it into a capsule.
  float hh = clamp01((pax * bax + pay * bay) / (bax * bax + bay * bay));
  return std::hypot(pax - bax * hh, pay - bay * hh) - r;
}

float sd_polygon(float px, float py, const std::vector<point>& v) {
  // Tracks squared distance to the nearest edge and flips the sign each time an edge crosses the
  // point's row on the matching side, so an odd count means inside and a negative result.
  float d = (px - v[0].x) * (px - v[0].x) + (py - v[0].y) * (py - v[0].y);
  float s = 1.0f;
  // j trails i and starts at the last vertex, so the closing edge is included.
  for (std::size_t i = 0, j = v.size() - 1; i < v.size(); j = i, ++i) {
    float ex = v[j].x - v[i].x, ey = v[j].y - v[i].y;
    float wx = px - v[i].x, wy = py - v[i].y;
    float t = clamp01((wx * ex + wy * ey) / (ex * ex + ey * ey));
    float bx = wx - ex * t, by = wy - ey * t;
    d = std::min(d, bx * bx + by * by);
    bool c1 = py >= v[i].y, c2 = py < v[j].y, c3 = ex * wy > ey * wx;
    if ((c1 && c2 && c3) || (!c1 && !c2 && !c3)) s = -s;
  }
  return s * std::sqrt(d);
}

box2 poly_box(const std::vector<point>& poly) {
  box2 b{poly[0].x, poly[0].y, poly[0].x, poly[0].y};
  for (const point& p : poly) {
    b.x0 = std::min(b.x0, p.x);
    b.y0 = std::min(b.y0, p.y);
    b.x1 = std::max(b.x1, p.x);
    b.y1 = std::max(b.y1, p.y);
  }
  return b;
}

void add_polygon(mask& m, const std::vector<point>& poly) {
  add_shape(m, poly_box(poly), [&](float x, float y) { return sd_polygon(x, y, poly); });
}

static void box_pass(std::vector<float>& a, int n, int stride, int count, int step, int radius) {
  // Blurs `count` lines of `n` values each, clamping at the ends.
  std::vector<float> line(static_cast<std::size_t>(n));
  // Running-sum blur: the window of 2r+1 values slides by adding the entering value and dropping
  // the leaving one; clamped indices repeat the edge values.
  float inv = 1.0f / static_cast<float>(2 * radius + 1);
  for (int l = 0; l < count; ++l) {
    auto idx = [&](int i) { return static_cast<std::size_t>(l * step + std::clamp(i, 0, n - 1) * stride); };
    float sum = 0.0f;
    for (int i = -radius; i <= radius; ++i) sum += a[idx(i)];
    for (int i = 0; i < n; ++i) {
      line[static_cast<std::size_t>(i)] = sum * inv;
      sum += a[idx(i + radius + 1)] - a[idx(i - radius)];
    }
    // Results wait in line until the whole line is done, since the sums still read unblurred
    // values.
    for (int i = 0; i < n; ++i) a[idx(i)] = line[static_cast<std::size_t>(i)];
  }
}

namespace {

// Each output pixel of a line the average of the stretch of input it covers.
void shrink_line(const rgb* in, int n_in, int in_stride, rgb* out, int n_out, int out_stride) {
  // Input pixels per output pixel: shrinking 1200 to 800 gives 1.5, so output 1 takes half of
  // input 1 and all of input 2, divided by 1.5.
  double ratio = static_cast<double>(n_in) / static_cast<double>(n_out);
  for (int i = 0; i < n_out; ++i) {
    double start = i * ratio, end = (i + 1) * ratio;
    double r = 0, g = 0, b = 0;
    for (int j = static_cast<int>(std::floor(start)); j < n_in && j < end; ++j) {
      double w = std::min<double>(j + 1, end) - std::max<double>(j, start);
      const rgb& p = in[static_cast<std::ptrdiff_t>(j) * in_stride];
      r += p.r * w;
      g += p.g * w;
      b += p.b * w;
    }
    out[static_cast<std::ptrdiff_t>(i) * out_stride] = {static_cast<float>(r / ratio), static_cast<float>(g / ratio),
                                                        static_cast<float>(b / ratio)};
  }
}

}  // namespace

canvas shrunk(const canvas& c, int w, int h) {
  // Rows are shrunk into across, which keeps the source height; its columns are then shrunk into
  // out.
  canvas across(w, c.h), out(w, h);
  for (int y = 0; y < c.h; ++y)
    shrink_line(&c.px[static_cast<std::size_t>(y * c.w)], c.w, 1, &across.px[static_cast<std::size_t>(y * w)], w, 1);
  for (int x = 0; x < w; ++x)
    shrink_line(&across.px[static_cast<std::size_t>(x)], c.h, w, &out.px[static_cast<std::size_t>(x)], h, w);
  return out;
}

mask blurred(const mask& m, int radius) {
  mask out = m;
  // Three box passes each way approximate a Gaussian.
  for (int pass = 0; pass < 3; ++pass) {
    box_pass(out.a, m.w, 1, m.h, m.w, radius);
    box_pass(out.a, m.h, m.w, m.w, 1, radius);
  }
  return out;
}

bool write_jpg(const std::string& path, const canvas& c, int quality) {
  std::vector<unsigned char> bytes;
  bytes.reserve(c.px.size() * 3);
  auto to_byte = [](float v) {
    // Clamped to [0, 1] first so bright overshoot or negative grain cannot wrap in the byte.
    return static_cast<unsigned char>(round_to<int>(std::clamp(v, 0.0f, 1.0f) * 255.0f));
  };
  for (const rgb& p : c.px) {
    bytes.push_back(to_byte(p.r));
    bytes.push_back(to_byte(p.g));
    bytes.push_back(to_byte(p.b));
  }
  // stb_image_write returns 0 on failure, which is turned into false here.
  return stbi_write_jpg(path.c_str(), c.w, c.h, 3, bytes.data(), quality) != 0;
}

void vignette(canvas& c, float strength, float inner, float outer, std::uint32_t seed) {
  for (int y = 0; y < c.h; ++y)
    for (int x = 0; x < c.w; ++x) {
      // dx and dy run from -1 to just under 1 across the canvas, so dx² + dy² reaches about 2 in
      // the corners.
      float dx = (static_cast<float>(x) / static_cast<float>(c.w) - 0.5f) * 2.0f;
      float dy = (static_cast<float>(y) / static_cast<float>(c.h) - 0.5f) * 2.0f;
      float v = 1.0f - strength * smooth(inner, outer, dx * dx + dy * dy);
      // Grain of at most ±0.006, from a hash per pixel.
      float grain = (cell_hash(x, y, seed) - 0.5f) * 0.012f;
      rgb& p = c.at(x, y);
      p = rgb{p.r * v + grain, p.g * v + grain, p.b * v + grain};
    }
}
