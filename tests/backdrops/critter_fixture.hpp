// A fixture for the worm and spider tests: a 960 x 480 screen, the backdrops' state at its
// start values, an Escape key that goes down at a chosen look, and the random values ahead
// (which the other backdrop tests use too).
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "pixels.hpp"
#include "runtime.hpp"
#include "shared.hpp"
#include "start_up_screen.hpp"
#include "test_backend.hpp"

namespace critter_test {

constexpr colour32 black = 0xFF000000u;

// The next n random values after seeding; the generator is seeded again after.
inline std::vector<float> ahead(double seed, int n) {
  num_randomize(seed);
  std::vector<float> v(static_cast<std::size_t>(n));
  for (float& r : v) r = num_rnd();
  num_randomize(seed);
  return v;
}

// Escape reads as held from its n-th look on (0: never).
struct escape_backend final : test_backend {
  int looks = 0;
  int escape_from = 0;
  bool key_held(std::int32_t code) override {
    if (code != key_escape) return test_backend::key_held(code);
    ++looks;
    return escape_from > 0 && looks >= escape_from;
  }
};

class critters : public ::testing::Test {
 protected:
  escape_backend backend;

  void SetUp() override {
    platform_install(&backend);
    reset_shared_variables();
    start_up_screen();
  }
  void TearDown() override {
    if (canvas_image < 0) image_free(canvas_image);
    canvas_image = 0;
    platform_install(nullptr);
  }

  static void set_pixel(int x, int y, colour32 c) { image_pixels(0)[y * screen_width + x] = c; }

  // Seeds the generator with the first seed whose next n values satisfy want, and gives
  // those values.
  static std::vector<float> seed_where(int n, const std::function<bool(const std::vector<float>&)>& want) {
    for (std::uint32_t seed = 1; seed < 2'000'000; ++seed) {
      std::vector<float> v = ahead(seed, n);
      if (want(v)) return v;
    }
    ADD_FAILURE() << "no seed found";
    return {};
  }
};

}  // namespace critter_test
