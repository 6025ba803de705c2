/*
 * Makes a fresh 32-bit screen for each test, freeing the previous one and clearing recorded error
 * boxes.
 */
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
