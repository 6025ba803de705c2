// Scene 0 once it is busy: every worm with its whole trail and, for the whole frame, all five
// spiders in play.
#include <algorithm>
#include <vector>

#include "frame_fixture.hpp"
#include "worms.hpp"

namespace {

bool all_trails_full() {
  for (float i = 1; i <= max_worms; i = i + 1.0f)
    if (worm_trail_x(i, worms(i).size) == 0.0f) return false;
  return true;
}

// A fresh scene 0 run on until both hold; frame 1,499 brings the fifth spider.
void set_up_busy_scene_0() {
  frame_bench::set_up_game(0);
  for (int frame = 0; frame < 20000 && !(all_trails_full() && spider_count == max_spiders); ++frame) {
    scene_frame();
    key_step();
  }
}

// One call over the frame's screen as it stands just before the worms: background, help,
// canvas and board.
void bm_update_worms(benchmark::State& state) {
  set_up_busy_scene_0();
  image_set_colors(std::nullopt, brown_background);
  screen_clear();
  show_help(1.0f);
  image_put_image(canvas_image, 0);
  draw_board(0.0f);
  const std::vector<colour32> before(image_pixels(0), image_pixels(0) + screen_width * screen_height);
  for (auto _ : state) {
    update_worms(worms_need_init);
    benchmark::ClobberMemory();
    state.PauseTiming();
    std::copy(before.begin(), before.end(), image_pixels(0));
    state.ResumeTiming();
  }
}
BENCHMARK(bm_update_worms)->Unit(benchmark::kMicrosecond);

void bm_frame_scene_0_full(benchmark::State& state) {
  set_up_busy_scene_0();
  frame_bench::time_whole_frames(state);
}
BENCHMARK(bm_frame_scene_0_full)->Unit(benchmark::kMillisecond);

}  // namespace
