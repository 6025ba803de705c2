// A fixture for the worm and spider tests: a 960 x 480 screen, the backdrops' state at its
// start values, an Escape key that goes down at a chosen look, and the random values ahead
// (which the other backdrop tests use too).
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <functional>
#include <set>
#include <utility>
#include <vector>

#include "runtime.hpp"
#include "shared.hpp"
#include "test_backend.hpp"

namespace critter_test {

using pixel_set = std::set<std::pair<int, int>>;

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
    static const image_handle screen = image_new(screen_width, screen_height, 32);
    screen_set(screen);
    image_set_dest(0);
    image_set_source(0);
    fill(0, 0);
    block_colour_white = image_rgb32(255, 255, 255);
    block_colour_yellow = image_rgb32(255, 255, 0);
  }
  void TearDown() override {
    if (canvas_image < 0) image_free(canvas_image);
    canvas_image = 0;
    platform_install(nullptr);
  }

  static void fill(image_handle image, colour32 c) {
    std::fill_n(image_pixels(image), image_width(image) * image_height(image), c);
  }
  static colour32 pixel(int x, int y, image_handle image = 0) {
    return image_pixels(image)[y * image_width(image) + x];
  }
  static void set_pixel(int x, int y, colour32 c) { image_pixels(0)[y * screen_width + x] = c; }
  static pixel_set pixels_of(colour32 c, image_handle image = 0) {
    pixel_set out;
    for (int y = 0; y < image_height(image); ++y)
      for (int x = 0; x < image_width(image); ++x)
        if (pixel(x, y, image) == c) out.insert({x, y});
    return out;
  }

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
