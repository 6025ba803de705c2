// One whole frame of each scene just after its set-up.
#include "frame_fixture.hpp"

namespace {

void whole_frame(benchmark::State& state, std::int16_t scene) {
  frame_bench::set_up_game(scene);
  // Scene 2 in the middle of its fade, so the overlay's alpha changes every frame.
  if (scene == 2) pumpkin_wait = -1;
  frame_bench::time_whole_frames(state);
}

void bm_frame_scene_0(benchmark::State& state) { whole_frame(state, 0); }
void bm_frame_scene_1(benchmark::State& state) { whole_frame(state, 1); }
void bm_frame_scene_2(benchmark::State& state) { whole_frame(state, 2); }

BENCHMARK(bm_frame_scene_0)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_frame_scene_1)->Unit(benchmark::kMillisecond);
BENCHMARK(bm_frame_scene_2)->Unit(benchmark::kMillisecond);

}  // namespace
