#include "runtime_fixture.hpp"

namespace {
image_handle previous_screen = 0;
}

image_handle runtime_fixture::new_screen(int w, int h, colour32 fill) {
  image_handle s = image_new(w, h, 32);
  screen_set(s);
  if (previous_screen != 0) image_free(previous_screen);
  previous_screen = s;
  fill_image(s, fill);
  backend.boxes.clear();
  return s;
}

void runtime_fixture::fill_image(image_handle image, colour32 c) {
  colour32* p = image_pixels(image);
  std::size_t n = static_cast<std::size_t>(image_width(image)) * static_cast<std::size_t>(image_height(image));
  for (std::size_t i = 0; i < n; ++i) p[i] = c;
}

colour32 runtime_fixture::pixel(int x, int y, image_handle image) const {
  return image_pixels(image)[static_cast<std::size_t>(y) * static_cast<std::size_t>(image_width(image)) +
                             static_cast<std::size_t>(x)];
}

std::vector<std::pair<int, int>> runtime_fixture::pixels_equal(colour32 c, image_handle image) const {
  std::vector<std::pair<int, int>> out;
  for (int y = 0; y < image_height(image); ++y)
    for (int x = 0; x < image_width(image); ++x)
      if (pixel(x, y, image) == c) out.emplace_back(x, y);
  return out;
}
