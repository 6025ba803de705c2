/*
 * Records what the runtime hands the test backend and answers from its script: frames are copied,
 * the virtual clock advances, queued keys and box answers are consumed in order, and error numbers
 * are read back from box titles.
 */
#include "test_backend.hpp"

#include <cstdlib>

void test_backend::present(const colour32* pixels, int width, int height) {
  ++presents;
  last_frame.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
  last_width = width;
  last_height = height;
}

void test_backend::limit_rate(std::int32_t per_second) {
  // A rate of zero or less leaves the clock unchanged; 60 per second adds one sixtieth of a
  // second.
  if (per_second > 0) clock += 1.0 / per_second;
}

bool test_backend::key_pop(std::string& key) {
  if (keys.empty()) return false;
  key = keys.front();
  keys.pop_front();
  return true;
}

bool test_backend::error_box(const error_report& report) {
  boxes.push_back({std::string(report.title), std::string(report.text), report.critical});
  if (answers.empty()) return true;
  bool yes = answers.front();
  answers.pop_front();
  return yes;
}

double test_backend::seed_for(double requested) {
  seeds_asked.push_back(requested);
  return override_seed ? seed : requested;
}

std::vector<int> test_backend::error_numbers() const {
  std::vector<int> numbers;
  for (const auto& b : boxes) {
    std::size_t hash = b.title.find('#');
    // The number is read from the digits after the first '#' in the title, so a title ending
    // "#258" gives 258; a title without '#' gives -1.
    numbers.push_back(hash == std::string::npos ? -1 : std::atoi(b.title.c_str() + hash + 1));
  }
  return numbers;
}
