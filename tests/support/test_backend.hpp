// A scripted backend for tests: records what the runtime hands it, answers error boxes from a
// script, and ends the program by throwing test_program_end.
#pragma once

#include <cstdint>
#include <deque>
#include <set>
#include <string>
#include <vector>

#include "platform.hpp"

struct test_program_end {
  end_reason why;
};

struct test_error_box {
  std::string title, text;
  bool critical = false;
};

struct test_backend : platform_backend {
  // Script
  std::deque<bool> answers;  // error box answers in order; "yes" once they run out
  std::deque<std::string> keys;
  std::set<std::int32_t> held;
  double clock = 43200.0;
  bool override_seed = false;
  double seed = 1.0;

  // Record
  std::vector<test_error_box> boxes;
  std::vector<std::string> traces;
  std::vector<double> seeds_asked;
  std::string title;
  int fullscreen_calls = 0;
  int presents = 0;
  std::vector<colour32> last_frame;
  int last_width = 0, last_height = 0;

  void set_title(const std::string& t) override { title = t; }
  void fullscreen() override { ++fullscreen_calls; }
  void present(const colour32* pixels, int width, int height) override;
  double clock_seconds() override { return clock; }
  void limit_rate(std::int32_t per_second) override;
  void delay_seconds(double seconds) override { clock += seconds; }
  bool key_pop(std::string& key) override;
  bool key_held(std::int32_t code) override { return held.count(code) != 0; }
  bool error_box(const error_report& report) override;
  double seed_for(double requested) override;
  void trace(std::string_view event) override { traces.emplace_back(event); }
  [[noreturn]] void end_program(end_reason why) override { throw test_program_end{why}; }

  // The numbers of the errors reported so far, from the box titles.
  std::vector<int> error_numbers() const;
};

// Installs a fresh test_backend for the lifetime of the object.
struct scoped_test_backend {
  test_backend backend;
  scoped_test_backend() { platform_install(&backend); }
  ~scoped_test_backend() { platform_install(nullptr); }
  scoped_test_backend(const scoped_test_backend&) = delete;
  scoped_test_backend& operator=(const scoped_test_backend&) = delete;
};
