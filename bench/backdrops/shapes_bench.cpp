// The filled shapes at the sizes the backdrops draw them, on a 960 x 480 screen.
// A frame has 33.3 ms; scene 0 draws about 3,500 glow discs and 300 quads in one.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runtime.hpp"
#include "shapes.hpp"
#include "shared.hpp"

namespace {

void make_screen() {
  static bool made = false;
  if (made) return;
  screen_set(image_new(screen_width, screen_height, 32));
  made = true;
}

void bm_fill_circle(benchmark::State& state) {
  make_screen();
  image_set_dest(0);
  const std::int32_t r = static_cast<std::int32_t>(state.range(0));
  std::int32_t cx = 300, cy = 200;
  for (auto _ : state) {
    fill_circle(cx, cy, r, 0xFF804020u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_fill_circle)->Arg(6)->Arg(8);

void bm_draw_glow_disc(benchmark::State& state) {
  make_screen();
  image_set_dest(0);
  float x = 300.4f, y = 200.2f, r = 6.0f;
  for (auto _ : state) {
    draw_glow_disc(x, y, r, 0xFFC86428u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_draw_glow_disc);

// One leg segment: about 20 px long and 4 px wide, slanted.
void bm_fill_quad_leg(benchmark::State& state) {
  make_screen();
  std::int16_t x1 = 99, y1 = 102, x2 = 101, y2 = 98, x3 = 116, y3 = 112, x4 = 118, y4 = 108;
  for (auto _ : state) {
    fill_quad(x1, y1, x2, y2, x3, y3, x4, y4, 0xFF5A2814u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_fill_quad_leg);

void bm_fill_rotated_ellipse(benchmark::State& state) {
  make_screen();
  image_handle dest = 0;
  float cx = 400.3f, cy = 250.7f, a = 10, b = 7, angle = 2.2f;
  for (auto _ : state) {
    fill_rotated_ellipse(dest, cx, cy, a, b, angle, 0xFF3C1E0Au);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_fill_rotated_ellipse);

// The jack-o'-lantern's body and its outermost rib at the largest size.
void bm_fill_and_draw_ellipse(benchmark::State& state) {
  make_screen();
  image_set_dest(0);
  image_set_colors(0xFFFF0000u);
  std::int32_t cx = 480, cy = 240, a = 480, b = 398;
  for (auto _ : state) {
    fill_ellipse(cx, cy, a, b);
    draw_ellipse(cx, cy, a, b);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_fill_and_draw_ellipse);

// The runtime calls the shapes spend their time in, to tell where a cost comes from.
void bm_part_dot_image_new_free(benchmark::State& state) {
  make_screen();
  for (auto _ : state) {
    image_handle dot = image_new(1, 1, 32);
    image_free(dot);
  }
}
BENCHMARK(bm_part_dot_image_new_free);

void bm_part_map_leg_triangle(benchmark::State& state) {
  make_screen();
  image_handle dot = image_new(1, 1, 32);
  image_set_dest(dot);
  image_pset(0, 0, 0xFF5A2814u);
  image_set_dest(0);
  for (auto _ : state) {
    image_map_triangle(0, 0, 0, 0, 0, 0, dot, 99, 102, 101, 98, 118, 108);
    benchmark::ClobberMemory();
  }
  image_free(dot);
}
BENCHMARK(bm_part_map_leg_triangle);

void bm_part_image_point(benchmark::State& state) {
  make_screen();
  image_set_source(0);
  float x = 10, y = 10;
  for (auto _ : state) benchmark::DoNotOptimize(image_point(x, y));
}
BENCHMARK(bm_part_image_point);

void bm_part_image_line_short(benchmark::State& state) {
  make_screen();
  image_set_dest(0);
  for (auto _ : state) {
    image_line(10, 10, 12, 11, line_kind_line, 0xFFFFFFFFu);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_part_image_line_short);

void bm_part_image_line_span(benchmark::State& state) {
  make_screen();
  image_set_dest(0);
  for (auto _ : state) {
    image_line(294, 200, 306, 200, line_kind_fill, 0xFF804020u);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_part_image_line_span);

}  // namespace
