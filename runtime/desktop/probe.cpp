// A small program for the desktop backend's window test: it shows the live screen (green)
// until the first key, then presents blue frames while drawing red between them, and echoes
// every key and every change of the held Escape key on standard output. The key "!" raises
// a runtime error, whose box the test answers; "#" a critical one.
#include <cstdio>

#include "desktop.hpp"
#include "runtime.hpp"

namespace {

void echo_keys() {
  for (std::string key = key_inkey(); !key.empty(); key = key_inkey()) {
    std::printf("key");
    for (unsigned char byte : key) std::printf(" %d", byte);
    std::printf("\n");
    std::fflush(stdout);
    if (key == "!") {
      sound_play(99);  // names no sound: error 258
      std::printf("went on after the error\n");
      std::fflush(stdout);
    }
    if (key == "#") raise_critical(11, src_loc::current());
  }
}

void fill(colour32 colour) { image_line(0, 0, 959, 479, line_kind_fill, colour); }

void probe() {
  win_set_title("grimwatch desktop probe");
  screen_set(image_new(960, 480, 32));
  win_fullscreen();
  fill(0xFF00FF00u);
  std::printf("ready\n");
  std::fflush(stdout);
  std::string first;
  while ((first = key_inkey()).empty()) timer_delay_seconds(0.02);
  std::printf("go\n");
  std::fflush(stdout);
  bool escape = false;
  while (true) {
    fill(0xFF2040C0u);
    screen_display();
    fill(0xFFFF0000u);  // drawn but never presented: the window must not show it
    echo_keys();
    bool down = key_is_down(key_escape) != 0;
    if (down != escape) {
      std::printf(down ? "escape down\n" : "escape up\n");
      std::fflush(stdout);
      escape = down;
    }
    timer_limit_rate(30);
  }
}

}  // namespace

int main(int argc, char** argv) { return desktop::main_entry(argc, argv, probe); }
