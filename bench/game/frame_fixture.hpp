// The game set up once for frame benchmarks, and the timed loop of whole frames with its
// `budget_%` counter: the share of the 33.3 ms that a frame may take at 30 frames a second.
#pragma once

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>

#include "game.hpp"

namespace frame_bench {

// A flat picture of the size a loaded JPEG would have.
inline image_handle flat_picture(colour32 c) {
  const image_handle h = image_new(1024, 768, 32);
  std::fill(image_pixels(h), image_pixels(h) + 1024 * 768, c);
  return h;
}

// Start-up once per program (seed 1, flat pictures, no sounds), then a puzzle in `scene`.
inline void set_up_game(std::int16_t scene) {
  static bool started = false;
  if (!started) {
    set_start_values();
    screen_set(image_new(screen_width, screen_height, 32));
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

// Whole frames as run_frame has them (scene, key step, present), without the pace;
// before_each runs at the start of every frame, inside the timing.
template <class F>
inline void time_whole_frames(benchmark::State& state, F before_each) {
  const auto start = std::chrono::steady_clock::now();
  for (auto _ : state) {
    before_each();
    scene_frame();
    key_step();
    screen_display();
  }
  const std::chrono::duration<double, std::milli> spent = std::chrono::steady_clock::now() - start;
  if (state.iterations() > 0)
    state.counters["budget_%"] =
        spent.count() / static_cast<double>(state.iterations()) / (1000.0 / 30.0) * 100.0;
}

inline void time_whole_frames(benchmark::State& state) {
  time_whole_frames(state, [] {});
}

}  // namespace frame_bench
