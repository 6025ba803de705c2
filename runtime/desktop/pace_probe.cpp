// A small program for the desktop backend's pace test: after the first key it presents 180
// frames at 30 a second, each a single colour that carries its number (red the low byte,
// green the high one), with a second without presents after frame 150; then it presents no
// more. With --gl the window is drawn through OpenGL even where that renders in software.
// The window thread says on standard output which frame it drew, and when.
#include <time.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstring>

#include "desktop.hpp"
#include "runtime.hpp"

namespace {

void say(const char* line) {
  std::printf("%s\n", line);
  std::fflush(stdout);
}

// "drawn N MICROSECONDS" for a numbered frame (by its centre pixel), "drawn live ..." for
// anything else. Called on the window thread, so it takes no lock and allocates nothing: one
// write of a line, which the program thread's lines do not split.
void say_drawn(const std::uint32_t* pixels, int width, int height) {
  std::uint32_t centre = pixels[static_cast<std::size_t>(height / 2) * static_cast<std::size_t>(width) +
                                static_cast<std::size_t>(width / 2)];
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  long long us = static_cast<long long>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
  char line[64];
  int length = (centre & 0xFFu) == 0x80u
                   ? std::snprintf(line, sizeof line, "drawn %u %lld\n",
                                   (centre >> 16 & 255u) | (centre >> 8 & 255u) << 8, us)
                   : std::snprintf(line, sizeof line, "drawn live %lld\n", us);
  if (length > 0 && write(1, line, static_cast<std::size_t>(length)) < 0) {
    // Nobody to tell: the test sees the line missing.
  }
}

void probe() {
  win_set_title("grimwatch pace probe");
  screen_set(image_new(960, 480, 32));
  win_fullscreen();
  image_line(0, 0, 959, 479, line_kind_fill, 0xFF00FF00u);
  say("ready");
  while (key_inkey().empty()) timer_delay_seconds(0.02);
  for (colour32 n = 1; n <= 180; ++n) {
    image_line(0, 0, 959, 479, line_kind_fill, 0xFF000080u | (n & 255u) << 16 | (n >> 8 & 255u) << 8);
    timer_limit_rate(30);
    screen_display();
    if (n == 150) {
      say("pause");
      timer_delay_seconds(1.0);
    }
  }
  say("done");
  while (true) timer_delay_seconds(1.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc > 1 && std::strcmp(argv[1], "--gl") == 0) {
    desktop::always_draw_with_gl();
    argc = 1;
  }
  desktop::watch_draws(say_drawn);
  return desktop::main_entry(argc, argv, probe);
}
