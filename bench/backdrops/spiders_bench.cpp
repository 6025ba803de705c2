// One spider of the largest scale, on a 960 x 480 screen.
#include <benchmark/benchmark.h>

#include <cstdint>

#include "runtime.hpp"
#include "shared.hpp"
#include "spiders.hpp"

namespace {

void bm_draw_spider(benchmark::State& state) {
  // Made once per process; screen_set runs on every call so the spider is drawn into this image.
  static const image_handle screen = image_new(screen_width, screen_height, 32);
  screen_set(screen);
  image_set_dest(0);
  const std::int16_t x = 480, y = 240;
  const float size = 0.6f, heading = 0.7f;
  const colour32 colour = 0xFF783C1Eu;
  // Each call advances spider_leg_phase, so the iterations draw the legs in changing poses.
  for (auto _ : state) {
    draw_spider(x, y, size, heading, colour);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(bm_draw_spider)->Unit(benchmark::kMicrosecond);

}  // namespace
