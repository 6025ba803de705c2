// The jack-o'-lantern as scene 2 draws it: depth 3, size 480, on the 1200 x 700 overlay.
#include <benchmark/benchmark.h>

#include "pumpkin.hpp"
#include "runtime.hpp"
#include "shared.hpp"

namespace {

void bm_draw_pumpkin(benchmark::State& state) {
  static const image_handle overlay = [] {
    screen_set(image_new(screen_width, screen_height, 32));
    return image_new(overlay_width, overlay_height, 32);
  }();
  num_randomize(1);
  image_set_dest(overlay);
  const float x = 600, y = 340, size = 480, depth = 3;
  for (auto _ : state) {
    draw_pumpkin(overlay, x, y, size, depth);
    benchmark::ClobberMemory();
  }
  image_set_dest(0);
}
BENCHMARK(bm_draw_pumpkin)->Unit(benchmark::kMillisecond);

}  // namespace
