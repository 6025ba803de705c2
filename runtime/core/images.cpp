// Images: the handle registry, colours, blending and every drawing operation.
//
// Sections, in order:
//   storage     the image slots, the screen and the current destination and source; the live
//               screen handed over when an image is looked up
//   blending    one straight-alpha pixel over another
//   pixel work  rectangles, lines and stretched copies on one image; the handle check
//   colours     making and taking apart 32-bit colours
//   registry    making, freeing, choosing and loading images
//   screen      which image is the screen, its presentation, the request for its live copy
//   drawing     copies, points, lines, the images' colours and alpha, mapped triangles
#include <stb_image.h>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <memory>
#include <new>

#include "internal.hpp"
#include "platform.hpp"

// ---------------------------------------------------------------- storage
namespace rt {
namespace {

// Handle h names slot -h - 2, so -1 (a failed load) and 0 (the screen) name no slot.
std::vector<std::unique_ptr<image>> slots;
std::vector<std::size_t> free_slots;
image* screen = nullptr;
image_handle screen_handle = 0;
image_handle dest_handle = 0;
image_handle source_handle = 0;

// Set by the backend's thread, taken by the program thread (see screen_want_live).
std::atomic<bool> live_wanted{false};
// Once the screen is presented, the backend shows only what is presented: no more live copies.
bool screen_presented = false;

constexpr long long max_pixels = 1LL << 28;
// Freed images keep their buffer for reuse up to this size (every triangle makes a 1 x 1).
constexpr std::size_t keep_capacity = 1 << 16;
// Drawing coordinates are clamped here, which keeps the integer arithmetic in 64 bits.
constexpr long long coord_limit = 1LL << 29;

image* slot_image(image_handle h) {
  if (h >= -1) return nullptr;
  auto index = static_cast<std::size_t>(-static_cast<long long>(h) - 2);
  if (index >= slots.size() || !slots[index]->in_use) return nullptr;
  return slots[index].get();
}

// Clamped before rounding, so an infinite or huge coordinate lies far off the image like any
// other, and a NaN too (its comparisons fail), with nothing to report.
long long coord(float v) {
  constexpr auto limit = static_cast<float>(coord_limit);
  if (!(v > -limit)) return -coord_limit;
  if (v > limit) return coord_limit;
  return round_half_even_ll(v, src_loc::current());
}

}  // namespace

void live_screen_now() {
  live_wanted.store(false, std::memory_order_relaxed);
  if (screen && !screen_presented) platform().live(screen->pixels.data(), screen->width, screen->height);
}

void live_screen_if_wanted() {
  if (live_wanted.load(std::memory_order_relaxed)) live_screen_now();
}

// Every drawing operation finds its images here before it draws: a moment to hand the live
// screen over.
image* find_image(image_handle handle) {
  live_screen_if_wanted();
  return handle == 0 ? screen : slot_image(handle);
}
image* dest_image() { return find_image(dest_handle); }
image* source_image() { return find_image(source_handle); }

// ---------------------------------------------------------------- blending
// Source-over of straight (not premultiplied) colours, in integers, every division rounded
// to nearest:
//   out_alpha = sa + da * (255 - sa) / 255
//   out_c     = (sc * sa * 255 + dc * da * (255 - sa)) / (out_alpha * 255)
// Over an opaque destination this is out_c = (sc * sa + dc * (255 - sa)) / 255, done for red
// and blue at once in the two 16-bit halves of a 32-bit word. x / 255 rounded is
// (x + 128 + ((x + 128) >> 8)) >> 8, exact for 0 <= x <= 255 * 255; x / 255 has no ties.
colour32 blend_pixel(colour32 src, colour32 dst) {
  std::uint32_t sa = src >> 24, da = dst >> 24, na = 255 - sa;
  if (da == 255) {
    std::uint32_t rb = (src & 0x00FF00FFu) * sa + (dst & 0x00FF00FFu) * na + 0x00800080u;
    rb = ((rb + ((rb >> 8) & 0x00FF00FFu)) >> 8) & 0x00FF00FFu;
    std::uint32_t g = ((src >> 8) & 0xFFu) * sa + ((dst >> 8) & 0xFFu) * na + 0x80u;
    g = ((g + (g >> 8)) >> 8) & 0xFFu;
    return 0xFF000000u | rb | (g << 8);
  }
  std::uint32_t den = sa * 255 + da * na;  // out_alpha * 255, > 0 because sa > 0
  auto mix = [&](int shift) {
    std::uint32_t sc = (src >> shift) & 0xFFu, dc = (dst >> shift) & 0xFFu;
    return ((sc * sa * 255 + dc * da * na + den / 2) / den) << shift;
  };
  std::uint32_t out_a = (den + 127) / 255;
  return (out_a << 24) | mix(16) | mix(8) | mix(0);
}

// ---------------------------------------------------------------- pixel work
namespace {

void fill_rect(image* d, long long x0, long long y0, long long x1, long long y1, colour32 c) {
  if (x0 > x1) std::swap(x0, x1);
  if (y0 > y1) std::swap(y0, y1);
  x0 = std::max(x0, 0LL);
  y0 = std::max(y0, 0LL);
  x1 = std::min(x1, static_cast<long long>(d->width) - 1);
  y1 = std::min(y1, static_cast<long long>(d->height) - 1);
  if (x0 > x1 || y0 > y1) return;
  std::uint32_t a = c >> 24;
  if (a == 0) return;
  auto w = static_cast<std::size_t>(d->width);
  auto n = static_cast<std::size_t>(x1 - x0 + 1);
  for (long long y = y0; y <= y1; ++y) {
    colour32* row = d->pixels.data() + static_cast<std::size_t>(y) * w + static_cast<std::size_t>(x0);
    if (a == 255) {
      std::fill_n(row, n, c);
    } else {
      for (std::size_t i = 0; i < n; ++i) row[i] = blend_pixel(c, row[i]);
    }
  }
}

inline void plot(image* d, long long x, long long y, colour32 c) {
  if (x < 0 || y < 0 || x >= d->width || y >= d->height) return;
  blend_into(d->pixels[static_cast<std::size_t>(y) * static_cast<std::size_t>(d->width) +
                       static_cast<std::size_t>(x)],
             c);
}

// Bresenham's line in closed form: step i of the major axis has minor offset
// floor((2 i minor + major) / (2 major)), so only the steps inside the image are visited.
void draw_line(image* d, long long x1, long long y1, long long x2, long long y2, colour32 c) {
  if ((c >> 24) == 0) return;
  long long dx = std::llabs(x2 - x1), dy = std::llabs(y2 - y1);
  long long sx = x2 >= x1 ? 1 : -1, sy = y2 >= y1 ? 1 : -1;
  bool x_major = dx >= dy;
  long long major = x_major ? dx : dy, minor = x_major ? dy : dx;
  long long start = x_major ? x1 : y1, step = x_major ? sx : sy;
  long long extent = x_major ? d->width : d->height;
  // Steps whose major coordinate lies inside 0 .. extent - 1.
  long long lo, hi;
  if (step > 0) {
    lo = -start;
    hi = extent - 1 - start;
  } else {
    lo = start - (extent - 1);
    hi = start;
  }
  lo = std::max(lo, 0LL);
  hi = std::min(hi, major);
  for (long long i = lo; i <= hi; ++i) {
    long long off = major == 0 ? 0 : (2 * i * minor + major) / (2 * major);
    if (x_major)
      plot(d, x1 + sx * i, y1 + sy * off, c);
    else
      plot(d, x1 + sx * off, y1 + sy * i, c);
  }
}

// The source pixel for each destination pixel of a stretch, by pixel centres.
const std::vector<std::uint32_t>& stretch_table(int which, std::int32_t from, std::int32_t to) {
  struct cached {
    std::int32_t from = -1, to = -1;
    std::vector<std::uint32_t> index;
  };
  static cached tables[2];
  cached& t = tables[which];
  if (t.from != from || t.to != to) {
    t.from = from;
    t.to = to;
    t.index.resize(static_cast<std::size_t>(to));
    for (std::int64_t i = 0; i < to; ++i)
      t.index[static_cast<std::size_t>(i)] = static_cast<std::uint32_t>((2 * i + 1) * from / (2 * static_cast<std::int64_t>(to)));
  }
  return t.index;
}

#if defined(__SSE2__)
// Four pixels of source over four opaque destination pixels: blend_pixel's opaque formula
// in 16-bit lanes, which holds every product (at most 255 * 255) and the rounding step.
inline __m128i blend4_over_opaque(__m128i s, __m128i d) {
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(255), half = _mm_set1_epi16(128);
  auto half_blend = [&](__m128i s16, __m128i d16) {
    __m128i a = _mm_shufflehi_epi16(_mm_shufflelo_epi16(s16, 0xFF), 0xFF);
    __m128i x = _mm_add_epi16(_mm_mullo_epi16(s16, a), _mm_mullo_epi16(d16, _mm_sub_epi16(full, a)));
    __m128i t = _mm_add_epi16(x, half);
    return _mm_srli_epi16(_mm_add_epi16(t, _mm_srli_epi16(t, 8)), 8);
  };
  __m128i lo = half_blend(_mm_unpacklo_epi8(s, zero), _mm_unpacklo_epi8(d, zero));
  __m128i hi = half_blend(_mm_unpackhi_epi8(s, zero), _mm_unpackhi_epi8(d, zero));
  return _mm_or_si128(_mm_packus_epi16(lo, hi), _mm_set1_epi32(static_cast<int>(0xFF000000u)));
}
#endif

// One destination row from its source pixels (through the column table when one is given).
void blend_row(colour32* drow, const colour32* srow, const std::uint32_t* col, std::size_t n) {
  std::size_t x = 0;
#if defined(__SSE2__)
  const __m128i alpha = _mm_set1_epi32(static_cast<int>(0xFF000000u)), zero = _mm_setzero_si128();
  for (; x + 4 <= n; x += 4) {
    __m128i s = col ? _mm_set_epi32(static_cast<int>(srow[col[x + 3]]), static_cast<int>(srow[col[x + 2]]),
                                    static_cast<int>(srow[col[x + 1]]), static_cast<int>(srow[col[x]]))
                    : _mm_loadu_si128(reinterpret_cast<const __m128i*>(srow + x));
    __m128i sa = _mm_and_si128(s, alpha);
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, alpha)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(drow + x), s);
      continue;
    }
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(sa, zero)) == 0xFFFF) continue;
    __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(drow + x));
    if (_mm_movemask_epi8(_mm_cmpeq_epi32(_mm_and_si128(d, alpha), alpha)) == 0xFFFF) {
      _mm_storeu_si128(reinterpret_cast<__m128i*>(drow + x), blend4_over_opaque(s, d));
      continue;
    }
    for (std::size_t i = x; i < x + 4; ++i) blend_into(drow[i], col ? srow[col[i]] : srow[i]);
  }
#endif
  for (; x < n; ++x) blend_into(drow[x], col ? srow[col[x]] : srow[x]);
}

void stretch(const image* s, image* d) {
  auto sw = static_cast<std::size_t>(s->width), dw = static_cast<std::size_t>(d->width);
  auto dh = static_cast<std::size_t>(d->height);
  if (s == d) {
    // The same image over itself: every pixel over itself.
    for (colour32& p : d->pixels) blend_into(p, p);
    return;
  }
  const std::vector<std::uint32_t>& cols = stretch_table(0, s->width, d->width);
  const std::vector<std::uint32_t>& rows = stretch_table(1, s->height, d->height);
  const std::uint32_t* col = sw == dw ? nullptr : cols.data();
  for (std::size_t y = 0; y < dh; ++y)
    blend_row(d->pixels.data() + y * dw, s->pixels.data() + rows[y] * sw, col, dw);
}

image* checked(image_handle h, src_loc loc) {
  image* img = find_image(h);
  if (!img) raise_error(258, loc);
  return img;
}

}  // namespace
}  // namespace rt

using rt::image;

// ---------------------------------------------------------------- colours
namespace {
std::uint32_t clamp_byte(std::int32_t v) { return static_cast<std::uint32_t>(std::clamp(v, 0, 255)); }
}  // namespace

colour32 image_rgba32(std::int32_t r, std::int32_t g, std::int32_t b, std::int32_t a) {
  return (clamp_byte(a) << 24) | (clamp_byte(r) << 16) | (clamp_byte(g) << 8) | clamp_byte(b);
}
colour32 image_rgb32(std::int32_t r, std::int32_t g, std::int32_t b) { return image_rgba32(r, g, b, 255); }
colour32 image_rgb(std::int32_t r, std::int32_t g, std::int32_t b) { return image_rgba32(r, g, b, 255); }
std::int32_t image_red32(colour32 c) { return static_cast<std::int32_t>((c >> 16) & 0xFFu); }
std::int32_t image_green32(colour32 c) { return static_cast<std::int32_t>((c >> 8) & 0xFFu); }
std::int32_t image_blue32(colour32 c) { return static_cast<std::int32_t>(c & 0xFFu); }
std::int32_t image_alpha32(colour32 c) { return static_cast<std::int32_t>(c >> 24); }

// ---------------------------------------------------------------- registry
image_handle image_new(std::int32_t width, std::int32_t height, std::int32_t mode, src_loc loc) {
  using namespace rt;
  if ((mode != 0 && mode != 32) || width <= 0 || height <= 0 ||
      static_cast<long long>(width) * height > max_pixels) {
    raise_error(5, loc);
    return -1;
  }
  std::size_t index;
  if (!free_slots.empty()) {
    index = free_slots.back();
    free_slots.pop_back();
  } else {
    index = slots.size();
    slots.push_back(std::make_unique<image>());
  }
  image& img = *slots[index];
  try {
    img.pixels.assign(static_cast<std::size_t>(width) * static_cast<std::size_t>(height), 0u);
  } catch (const std::bad_alloc&) {
    free_slots.push_back(index);
    raise_critical(7, loc);
  }
  img.width = width;
  img.height = height;
  img.foreground = 0xFFFFFFFFu;
  img.background = 0xFF000000u;
  img.cursor_row = 1;
  img.cursor_col = 1;
  img.in_use = true;
  return -static_cast<image_handle>(index) - 2;
}

void image_free(image_handle handle, src_loc loc) {
  using namespace rt;
  image* img = slot_image(handle);
  if (!img) {
    raise_error(258, loc);
    return;
  }
  if (img == screen) {
    raise_error(258, loc);
    return;
  }
  img->in_use = false;
  if (dest_handle == handle) dest_handle = 0;
  if (source_handle == handle) source_handle = 0;
  if (img->pixels.capacity() > keep_capacity) std::vector<colour32>().swap(img->pixels);
  free_slots.push_back(static_cast<std::size_t>(-static_cast<long long>(handle) - 2));
}

void image_set_dest(image_handle handle, src_loc loc) {
  if (!rt::find_image(handle)) {
    raise_error(258, loc);
    return;
  }
  rt::dest_handle = handle == rt::screen_handle ? 0 : handle;
}

void image_set_source(image_handle handle, src_loc loc) {
  if (!rt::find_image(handle)) {
    raise_error(258, loc);
    return;
  }
  rt::source_handle = handle == rt::screen_handle ? 0 : handle;
}

image_handle image_dest() { return rt::dest_handle; }
image_handle image_source() { return rt::source_handle; }

std::int32_t image_width(image_handle handle, src_loc loc) {
  image* img = rt::checked(handle, loc);
  return img ? img->width : 0;
}

std::int32_t image_height(image_handle handle, src_loc loc) {
  image* img = rt::checked(handle, loc);
  return img ? img->height : 0;
}

colour32* image_pixels(image_handle handle) {
  image* img = rt::find_image(handle);
  return img ? img->pixels.data() : nullptr;
}

image_handle image_load(const std::string& file, src_loc loc) {
  image_handle result = -1;
  bool out_of_memory = false;
  int fd = rt::open_regular_file(file);
  FILE* f = fd < 0 ? nullptr : fdopen(fd, "rb");
  if (fd >= 0 && !f) close(fd);
  if (f) {
    int w = 0, h = 0, channels = 0;
    // A damaged header may claim a huge picture; it is refused before any decoding work, which
    // would take seconds and gigabytes only to give -1.
    bool too_big = stbi_info_from_file(f, &w, &h, &channels) && static_cast<long long>(w) * h > rt::max_pixels;
    std::unique_ptr<unsigned char, void (*)(void*)> data(
        too_big ? nullptr : stbi_load_from_file(f, &w, &h, &channels, 4), stbi_image_free);
    std::fclose(f);
    const char* why = data ? nullptr : stbi_failure_reason();
    out_of_memory = !too_big && why && std::strcmp(why, "outofmem") == 0;
    if (data && w > 0 && h > 0 && static_cast<long long>(w) * h <= rt::max_pixels) {
      result = image_new(w, h, 32, loc);
      image* img = rt::find_image(result);
      const unsigned char* p = data.get();
      for (colour32& px : img->pixels) {
        px = (colour32{p[3]} << 24) | (colour32{p[0]} << 16) | (colour32{p[1]} << 8) | colour32{p[2]};
        p += 4;
      }
    }
  }
  if (out_of_memory) raise_critical(7, loc);
  platform().trace("picture \"" + file + "\" " + (result == -1 ? "failed" : "loaded"));
  return result;
}

// ---------------------------------------------------------------- screen
void screen_set(image_handle handle, src_loc loc) {
  image* img = rt::find_image(handle);
  if (!img) {
    raise_error(258, loc);
    return;
  }
  if (handle == 0) return;
  rt::screen = img;
  rt::screen_handle = handle;
  rt::screen_presented = false;
  rt::dest_handle = 0;
  rt::source_handle = 0;
}

void screen_display() {
  image* s = rt::screen;
  if (!s) return;
  platform().present(s->pixels.data(), s->width, s->height);
  rt::screen_presented = true;
}

void screen_want_live() { rt::live_wanted.store(true, std::memory_order_relaxed); }

// ---------------------------------------------------------------- drawing
void image_put_image(image_handle source, src_loc loc) { image_put_image(source, rt::dest_handle, loc); }

void image_put_image(image_handle source, image_handle dest, src_loc loc) {
  if (source == -1) return;
  image* s = rt::checked(source, loc);
  if (!s) return;
  image* d = rt::checked(dest, loc);
  if (!d) return;
  rt::stretch(s, d);
}

void image_line(float x1, float y1, float x2, float y2, int kind, std::optional<colour32> colour,
                bool relative) {
  image* d = rt::dest_image();
  if (!d) return;
  if (relative) {
    x2 = x1 + x2;
    y2 = y1 + y2;
  }
  colour32 c = colour.value_or(d->foreground);
  long long ax = rt::coord(x1), ay = rt::coord(y1), bx = rt::coord(x2), by = rt::coord(y2);
  switch (kind) {
    case line_kind_line:
      rt::draw_line(d, ax, ay, bx, by, c);
      break;
    case line_kind_box: {
      long long l = std::min(ax, bx), r = std::max(ax, bx), t = std::min(ay, by), b = std::max(ay, by);
      rt::fill_rect(d, l, t, r, t, c);
      if (b != t) rt::fill_rect(d, l, b, r, b, c);
      if (b - t >= 2) {
        rt::fill_rect(d, l, t + 1, l, b - 1, c);
        if (r != l) rt::fill_rect(d, r, t + 1, r, b - 1, c);
      }
      break;
    }
    default:
      rt::fill_rect(d, ax, ay, bx, by, c);
      break;
  }
}

void image_pset(float x, float y, std::optional<colour32> colour) {
  image* d = rt::dest_image();
  if (!d) return;
  rt::plot(d, rt::coord(x), rt::coord(y), colour.value_or(d->foreground));
}

std::int64_t image_point(float x, float y) {
  image* s = rt::source_image();
  if (!s) return -1;
  long long px = rt::coord(x), py = rt::coord(y);
  if (px < 0 || py < 0 || px >= s->width || py >= s->height) return -1;
  return s->pixels[static_cast<std::size_t>(py) * static_cast<std::size_t>(s->width) + static_cast<std::size_t>(px)];
}

void image_set_colors(std::optional<colour32> foreground, std::optional<colour32> background) {
  image* d = rt::dest_image();
  if (!d) return;
  if (foreground) d->foreground = *foreground;
  if (background) d->background = *background;
}

colour32 image_foreground_color(image_handle handle, src_loc loc) {
  image* img = rt::checked(handle == 0 ? rt::dest_handle : handle, loc);
  return img ? img->foreground : 0;
}

colour32 image_background_color(image_handle handle, src_loc loc) {
  image* img = rt::checked(handle == 0 ? rt::dest_handle : handle, loc);
  return img ? img->background : 0;
}

void image_set_alpha(std::int32_t alpha, image_handle handle, src_loc loc) {
  image* img = rt::checked(handle == 0 ? rt::dest_handle : handle, loc);
  if (!img) return;
  if (alpha < 0 || alpha > 255) {
    raise_error(5, loc);
    return;
  }
  colour32 a = static_cast<colour32>(alpha) << 24;
  for (colour32& p : img->pixels) p = (p & 0x00FFFFFFu) | a;
}

void image_map_triangle(float sx1, float sy1, float sx2, float sy2, float sx3, float sy3,
                        image_handle source, float dx1, float dy1, float dx2, float dy2, float dx3,
                        float dy3, src_loc loc) {
  image* s = rt::checked(source, loc);
  if (!s) return;
  image* d = rt::dest_image();
  if (!d) return;
  // Doubled coordinates: corners are even, pixel centres odd, so every test is exact.
  struct corner {
    long long x, y;
    double u, v;
  };
  corner a{2 * rt::coord(dx1), 2 * rt::coord(dy1), sx1, sy1};
  corner b{2 * rt::coord(dx2), 2 * rt::coord(dy2), sx2, sy2};
  corner c{2 * rt::coord(dx3), 2 * rt::coord(dy3), sx3, sy3};
  auto edge = [](const corner& p, const corner& q, long long x, long long y) {
    return (q.x - p.x) * (y - p.y) - (q.y - p.y) * (x - p.x);
  };
  long long area = edge(a, b, c.x, c.y);
  if (area == 0) return;
  if (area < 0) {
    std::swap(b, c);
    area = -area;
  }
  // Top-left rule: a centre on an edge belongs to the triangle only for a top edge (running
  // right along the top) or a left edge (running up), so the two triangles either side of a
  // shared edge never both take it.
  auto owns = [](const corner& p, const corner& q) { return q.y < p.y || (q.y == p.y && q.x > p.x); };
  // Inside: every edge value minus its bias is >= 0.
  const long long bias0 = owns(b, c) ? 0 : 1, bias1 = owns(c, a) ? 0 : 1, bias2 = owns(a, b) ? 0 : 1;

  long long x_lo = std::max(std::min({a.x, b.x, c.x}) / 2, 0LL);
  long long x_hi = std::min(std::max({a.x, b.x, c.x}) / 2 - 1, static_cast<long long>(d->width) - 1);
  long long y_lo = std::max(std::min({a.y, b.y, c.y}) / 2, 0LL);
  long long y_hi = std::min(std::max({a.y, b.y, c.y}) / 2 - 1, static_cast<long long>(d->height) - 1);
  if (x_lo > x_hi || y_lo > y_hi) return;

  const bool flat = s->width == 1 && s->height == 1;
  const colour32 flat_colour = s->pixels[0];
  if (flat && (flat_colour >> 24) == 0) return;
  const double inv_area = 1.0 / static_cast<double>(area);
  const long long step0 = -2 * (c.y - b.y), step1 = -2 * (a.y - c.y), step2 = -2 * (b.y - a.y);
  auto dw = static_cast<std::size_t>(d->width);

  for (long long y = y_lo; y <= y_hi; ++y) {
    long long px = 2 * x_lo + 1, py = 2 * y + 1;
    long long e0 = edge(b, c, px, py) - bias0;
    long long e1 = edge(c, a, px, py) - bias1;
    long long e2 = edge(a, b, px, py) - bias2;
    colour32* row = d->pixels.data() + static_cast<std::size_t>(y) * dw;
    for (long long x = x_lo; x <= x_hi; ++x, e0 += step0, e1 += step1, e2 += step2) {
      if ((e0 | e1 | e2) < 0) continue;
      colour32 colour;
      if (flat) {
        colour = flat_colour;
      } else {
        double w0 = static_cast<double>(e0 + bias0) * inv_area;
        double w1 = static_cast<double>(e1 + bias1) * inv_area;
        double w2 = static_cast<double>(e2 + bias2) * inv_area;
        double u = w0 * a.u + w1 * b.u + w2 * c.u;
        double v = w0 * a.v + w1 * b.v + w2 * c.v;
        long long su = std::clamp(round_half_even_ll(std::floor(u + 0.5), loc), 0LL,
                                  static_cast<long long>(s->width) - 1);
        long long sv = std::clamp(round_half_even_ll(std::floor(v + 0.5), loc), 0LL,
                                  static_cast<long long>(s->height) - 1);
        colour = s->pixels[static_cast<std::size_t>(sv) * static_cast<std::size_t>(s->width) +
                           static_cast<std::size_t>(su)];
      }
      rt::blend_into(row[x], colour);
    }
  }
}
