// A scene-2 frame at the fade's darkest that also draws the jack-o'-lantern.
#include "frame_fixture.hpp"

namespace {

void bm_frame_scene_2_dark(benchmark::State& state) {
  frame_bench::set_up_game(2);
  // Held at a level past 255: the wait never ends, so the level stays where it is.
  overlay_alpha = 300;
  pumpkin_wait = 1e9f;
  // A seed whose first value draws the jack-o'-lantern, taken again before every frame.
  double seed = 1;
  for (;; ++seed) {
    num_randomize(seed);
    if (num_rnd() < 0.2f) break;
  }
  frame_bench::time_whole_frames(state, [seed] { num_randomize(seed); });
}
BENCHMARK(bm_frame_scene_2_dark)->Unit(benchmark::kMillisecond);

}  // namespace
