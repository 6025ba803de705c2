// Scene 1's bats: one bat's frame over its whole life, and whole frames with N bats flying.
// A frame has 33.3 ms; with 10,000 bats it draws up to 200,000 cells.
#include <map>
#include <vector>

#include "bats.hpp"
#include "frame_fixture.hpp"

namespace {

// One bat, moved and drawn frame after frame: over the run it lives many whole lives.
void bm_update_bat(benchmark::State& state) {
  frame_bench::set_up_game(1);
  image_set_dest(overlay_image);
  const float i = 0;
  spawn_bat(i);
  for (auto _ : state) {
    update_bat(i);
    benchmark::ClobberMemory();
  }
  image_set_dest(0);
}
BENCHMARK(bm_update_bat);

// Bats 0 to count - 1 as a long scene leaves them: bat n added 4 frames after bat n - 1,
// its age taken within one life (about 1,750 frames), so the bats are spread over theirs.
void fly_bats(int count) {
  static std::map<int, std::vector<critter>> flown;
  auto found = flown.find(count);
  if (found == flown.end()) {
    image_set_dest(overlay_image);
    std::vector<critter> made;
    for (int n = 0; n < count; ++n) {
      const auto i = static_cast<float>(n);
      spawn_bat(i);
      for (int age = 4 * (count - 1 - n) % 1750; age > 0; --age) update_bat(i);
      made.push_back(bats(n));
    }
    image_set_dest(0);
    found = flown.emplace(count, std::move(made)).first;
  }
  for (int n = 0; n < count; ++n) bats(n) = found->second[static_cast<std::size_t>(n)];
}

// Whole frames with N bats: the bat a frame may add is taken away again, so N stays.
void bm_frame_scene_1_bats(benchmark::State& state) {
  frame_bench::set_up_game(1);
  const auto count = static_cast<int>(state.range(0));
  fly_bats(count);
  const auto last = static_cast<float>(count - 1);
  frame_bench::time_whole_frames(state, [&] { last_bat = last; });
}
BENCHMARK(bm_frame_scene_1_bats)->Arg(0)->Arg(1000)->Arg(max_bats)->Unit(benchmark::kMillisecond);

}  // namespace
