// One whole frame of each scene: the scene's drawing, the key step and the present, with
// `budget_%` the share of the 33.3 ms that a frame may take at 30 frames a second.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "game.hpp"

namespace {

// A flat picture of the size a loaded JPEG would have.
image_handle flat_picture(colour32 c) {
  const image_handle h = image_new(1024, 768, 32);
  std::fill(image_pixels(h), image_pixels(h) + 1024 * 768, c);
  return h;
}

void set_up_game(std::int16_t scene) {
  static bool started = false;
  if (!started) {
    set_start_values();
    screen_set(image_new(960, 480, 32));
    num_randomize(1);
    block_colour_white = image_rgb32(255, 255, 255);
    block_colour_yellow = image_rgb32(255, 255, 0);
    read_builtin_data();
    house_picture = flat_picture(0xFF406020);
    heads_picture = flat_picture(0xFF603060);
    started = true;
  }
  scene_number = wrap_i16(scene + 2);
  puzzle_setup();
}

void whole_frame(benchmark::State& state, std::int16_t scene) {
  set_up_game(scene);
  // Scene 2 in the middle of its fade, so the overlay's alpha changes every frame.
  if (scene == 2) pumpkin_wait = -1;
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    scene_frame();
    key_step();
    screen_display();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0)
    state.counters["budget_%"] = spent.count() / static_cast<double>(state.iterations()) / (1000.0 / 30.0) * 100.0;
}

void bm_frame_scene_0(benchmark::State& state) { whole_frame(state, 0); }
void bm_frame_scene_1(benchmark::State& state) { whole_frame(state, 1); }
void bm_frame_scene_2(benchmark::State& state) { whole_frame(state, 2); }

BENCHMARK(bm_frame_scene_0)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_frame_scene_1)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_frame_scene_2)->Unit(benchmark::kMillisecond);

}  // namespace
