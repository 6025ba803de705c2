// Pixel helpers for the tests: reading, filling and finding the pixels of an image.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "runtime.hpp"

using pixel_set = std::set<std::pair<int, int>>;

// Pixel (x, y) of the image; 0 is the screen.
inline colour32 pixel(int x, int y, image_handle image = 0) {
  return image_pixels(image)[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_width(image)) +
                             static_cast<std::size_t>(x)];
}

inline void fill_image(image_handle image, colour32 c) {
  std::fill_n(image_pixels(image),
              static_cast<std::size_t>(image_width(image)) * static_cast<std::size_t>(image_height(image)), c);
}

// Every pixel of the image, row by row.
inline std::vector<colour32> all_pixels(image_handle image) {
  const colour32* p = image_pixels(image);
  return {p, p + static_cast<std::size_t>(image_width(image)) * static_cast<std::size_t>(image_height(image))};
}

// The (x, y) of every pixel of the image equal to c.
inline pixel_set pixels_of(colour32 c, image_handle image = 0) {
  pixel_set out;
  for (int y = 0; y < image_height(image); ++y)
    for (int x = 0; x < image_width(image); ++x)
      if (pixel(x, y, image) == c) out.insert({x, y});
  return out;
}

inline std::string hex(colour32 c) {
  char buf[16];
  std::snprintf(buf, sizeof buf, "%08X", c);
  return buf;
}
