// A scripted backend and fixture for the main body's tests: virtual clock, queued keys,
// Escape held on request, recorded trace lines and presented frames.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <deque>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <system_error>
#include <vector>

#include "game.hpp"
#include "pixels.hpp"
#include "platform.hpp"
#include "start_up_screen.hpp"
#include "test_wav.hpp"

namespace main_body_test {

struct program_ended {
  end_reason why;
};

struct scripted_backend final : platform_backend {
  std::int64_t clock_ns = 43200LL * 1'000'000'000;
  std::deque<std::string> keys;
  bool escape_held = false;
  std::vector<std::string> traces;
  std::vector<std::string> error_texts;
  std::vector<colour32> last_frame;
  int presents = 0;

  void set_title(const std::string&) override {}
  void fullscreen() override {}
  void present(const colour32* pixels, int width, int height) override {
    last_frame.assign(pixels, pixels + static_cast<std::ptrdiff_t>(width) * height);
    ++presents;
  }
  double clock_seconds() override {
    return std::fmod(static_cast<double>(clock_ns) / 1e9, 86400.0);
  }
  void advance(std::int64_t ns) {
    clock_ns += ns;
    sound_advance_time(ns);
  }
  void limit_rate(std::int32_t per_second) override {
    const std::int64_t slot = 1'000'000'000 / per_second;
    advance(slot - clock_ns % slot);
  }
  void delay_seconds(double seconds) override {
    advance(static_cast<std::int64_t>(std::llround(seconds * 1e9)));
  }
  bool key_pop(std::string& key) override {
    if (keys.empty()) return false;
    key = keys.front();
    keys.pop_front();
    return true;
  }
  bool key_held(std::int32_t code) override { return code == key_escape && escape_held; }
  bool error_box(const error_report& report) override {
    error_texts.push_back(std::string(report.title) + " | " + std::string(report.text));
    return true;
  }
  void trace(std::string_view event) override { traces.emplace_back(event); }
  [[noreturn]] void end_program(end_reason why) override { throw program_ended{why}; }
  bool sound_in_virtual_time() override { return true; }

  void set_clock(double seconds) { clock_ns = std::llround(seconds * 1e9); }
  int count_trace(const std::string& event) const {
    int n = 0;
    for (const auto& t : traces) n += t == event ? 1 : 0;
    return n;
  }
};

// A silent mono 16-bit WAV of the given length, for sounds whose play and stop are traced.
inline std::string write_test_wav(const std::string& name, double seconds) {
  // One folder a process, gone when it ends: ctest runs every case as a process of its own.
  static const struct folder {
    std::filesystem::path path = std::filesystem::temp_directory_path() /
                                 ("grimwatch_game_tests_" + std::to_string(::getpid()));
    folder() { std::filesystem::create_directories(path); }
    ~folder() {
      std::error_code ignored;
      std::filesystem::remove_all(path, ignored);
    }
  } dir;
  const auto path = (dir.path / name).string();
  write_square_wav(path, seconds);
  return path;
}

class main_body : public ::testing::Test {
 protected:
  scripted_backend backend;

  void SetUp() override {
    platform_install(&backend);
    set_start_values();
    start_up_screen();
    // As when both picture files are missing.
    house_picture = -1;
    heads_picture = -1;
  }
  void TearDown() override {
    if (canvas_image < 0) image_free(canvas_image);
    if (overlay_image < 0) image_free(overlay_image);
    canvas_image = overlay_image = 0;
    sound_shutdown();
    platform_install(nullptr);
  }

  static void use_jokes(std::initializer_list<std::string> jokes) {
    joke_list.make(1, 100);
    joke_count = 0;
    for (const auto& j : jokes) {
      joke_count = wrap_i16(joke_count + 1);
      joke_list(joke_count) = j;
    }
  }

  // A puzzle of one joke in the given scene.
  static void set_up_puzzle(const std::string& joke, std::int16_t scene = 0) {
    use_jokes({joke});
    scene_number = wrap_i16(scene + 2);
    puzzle_setup();
  }

  static std::string code_of(char plain) { return cipher_map(plain - 64); }
  // The guess of a code letter given as a one-letter text.
  static std::string guess_of(const std::string& code) { return guess_map(code[0] - 64); }

  // The plain letter that code letter `code` stands for.
  static char plain_of(const std::string& code) {
    for (int i = 1; i <= 26; ++i)
      if (cipher_map(i) == code) return static_cast<char>('A' + i - 1);
    return '?';
  }

  void press(std::initializer_list<std::string> keys) {
    for (const auto& k : keys) backend.keys.push_back(k);
  }

  // Whether any pixel of text cell (row, col) of the screen has the colour.
  static bool cell_has(int row, int col, colour32 colour) {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x)
        if (pixel(x, y) == colour) return true;
    return false;
  }
};

}  // namespace main_body_test
