// A fixture for runtime tests on small images: a scripted backend and a fresh screen.
#pragma once

#include <gtest/gtest.h>

#include "pixels.hpp"
#include "test_backend.hpp"

class runtime_fixture : public ::testing::Test {
 protected:
  scoped_test_backend installed;
  test_backend& backend = installed.backend;

  // A new screen of w x h, every pixel `fill`; the previous test screen is freed.
  image_handle new_screen(int w, int h, colour32 fill = 0);
};
