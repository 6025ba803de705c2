// Shared between the runtime's own sources; nothing outside runtime/ includes it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "runtime.hpp"

struct platform_backend;

namespace rt {

struct image {
  std::int32_t width = 0, height = 0;
  std::vector<colour32> pixels;
  colour32 foreground = 0xFFFFFFFFu;
  colour32 background = 0xFF000000u;
  std::int32_t cursor_row = 1, cursor_col = 1;
  bool in_use = false;
};

// The image a handle names (0: the screen), or null.
image* find_image(image_handle handle);
image* dest_image();    // null when the destination names nothing (no screen yet)
image* source_image();

// The live screen (see screen_want_live): only the program thread touches pixels, so it
// hands the screen over itself, between two drawing operations. _if_wanted: when the backend
// asked for it (every drawing operation looks, and so do the key reads); _now: before a call
// that may last.
void live_screen_if_wanted();
void live_screen_now();

// Source-over of one pixel; see blend() in images.cpp for the formula.
colour32 blend_pixel(colour32 src, colour32 dst);

inline void blend_into(colour32& dst, colour32 src) {
  std::uint32_t a = src >> 24;
  if (a == 0) return;
  if (a == 255) {
    dst = src;
    return;
  }
  dst = blend_pixel(src, dst);
}

// The built-in font: 256 glyphs of 16 rows, one byte a row, the leftmost pixel in bit 7.
extern const unsigned char font_glyphs[256][16];

// A read-only descriptor of a regular file, or -1 at once for anything else (missing, a
// folder, a named pipe, a device).
int open_regular_file(const std::string& path);

// The error report with a line known only as a number (the division trap has none).
[[noreturn]] void raise_critical_line(int number, unsigned line);
// The executable's file name ("program" when it cannot be read); needs no allocation after
// the first call.
const char* program_file_name();

// The backend of whatever runs with none installed; see quiet_backend.cpp.
platform_backend& quiet_backend();

}  // namespace rt
