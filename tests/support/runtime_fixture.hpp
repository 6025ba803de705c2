// A fixture for runtime tests on small images: a scripted backend and a fresh screen.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "test_backend.hpp"

class runtime_fixture : public ::testing::Test {
 protected:
  scoped_test_backend installed;
  test_backend& backend = installed.backend;

  // A new screen of w x h, every pixel `fill`; the previous test screen is freed.
  image_handle new_screen(int w, int h, colour32 fill = 0);
  void fill_image(image_handle image, colour32 c);
  colour32 pixel(int x, int y, image_handle image = 0) const;
  // Coordinates of every pixel of the image equal to c.
  std::vector<std::pair<int, int>> pixels_equal(colour32 c, image_handle image = 0) const;
};
