// The thin front of window, keys, time, program end and trace over the backend.
#include <cstdlib>

#include "internal.hpp"
#include "platform.hpp"

std::atomic<std::int32_t> close_program_flag{0};

void win_set_title(const std::string& title) { platform().set_title(title); }
void win_fullscreen() { platform().fullscreen(); }

void prog_end_thread() {
  platform().end_program(end_reason::escape);
  std::abort();  // a backend whose end returned
}

std::string key_inkey() {
  rt::live_screen_if_wanted();
  std::string key;
  if (platform().key_pop(key)) return key;
  return {};
}

std::int32_t key_is_down(std::int32_t code) {
  rt::live_screen_if_wanted();
  return platform().key_held(code) ? -1 : 0;
}

double timer_seconds() { return platform().clock_seconds(); }
void timer_limit_rate(std::int32_t per_second) {
  rt::live_screen_now();
  platform().limit_rate(per_second);
}
void timer_delay_seconds(double seconds) {
  rt::live_screen_now();
  platform().delay_seconds(seconds);
}

void trace_event(const std::string& event) { platform().trace(event); }
