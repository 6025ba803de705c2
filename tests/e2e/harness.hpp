// The harness grimwatch-headless run from the end-to-end tests: a folder of test assets,
// a run with its trace lines, and its snapshots read back.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#define STB_IMAGE_STATIC
#define STB_IMAGE_IMPLEMENTATION
#include <stb/stb_image.h>
#define STB_IMAGE_WRITE_STATIC
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "test_wav.hpp"

namespace {

namespace fs = std::filesystem;
using colour = std::uint32_t;

constexpr colour brown = 0xFF251812, orange = 0xFFFF8800, blue = 0xFF0000FF;
constexpr colour yellow = 0xFFFFFF00, white = 0xFFFFFFFF, black = 0xFF000000;
// The two test pictures, one flat colour each, so the backdrop is known at every pixel.
constexpr colour house = 0xFF00A000, heads = 0xFFA000A0;

// One folder a process, so that two runs of the tests at once never read each other's files.
const fs::path work = fs::temp_directory_path() / ("grimwatch_e2e_" + std::to_string(::getpid()));

// The folder goes when every test has passed; after a failure its snapshots stay to be seen.
struct remove_work_when_passed : ::testing::Environment {
  void TearDown() override {
    if (::testing::UnitTest::GetInstance()->Passed()) fs::remove_all(work);
  }
};
inline ::testing::Environment* const work_cleanup =
    ::testing::AddGlobalTestEnvironment(new remove_work_when_passed);

inline void write_picture(const fs::path& path, colour c) {
  const int w = 64, h = 32;
  std::vector<unsigned char> rgb(static_cast<std::size_t>(w * h * 3));
  for (std::size_t i = 0; i < rgb.size(); i += 3) {
    rgb[i] = static_cast<unsigned char>(c >> 16);
    rgb[i + 1] = static_cast<unsigned char>(c >> 8);
    rgb[i + 2] = static_cast<unsigned char>(c);
  }
  stbi_write_png(path.c_str(), w, h, 3, rgb.data(), w * 3);  // decoded by content, whatever the name
}

// A folder with the game's seven files: flat pictures and short tones.
inline const fs::path& assets() {
  static const fs::path dir = [] {
    const fs::path d = work / "assets";
    fs::create_directories(d);
    write_picture(d / "Haunted House.jpg", house);
    write_picture(d / "haunted heads.jpg", heads);
    write_square_wav(d / "happy-halloween-scary-creepy-music-1382.mp3", 4.0);
    write_square_wav(d / "Lotsofbats.wav", 2.0);
    write_square_wav(d / "vralk.wav", 1.0);
    write_square_wav(d / "Wolves Howling.wav", 6.0);
    write_square_wav(d / "Zen Bell.wav", 3.0);
    return d;
  }();
  return dir;
}

struct run_result {
  bool exited = false;  // false when a signal ended it
  int status = -1;
  std::vector<std::string> lines;
  fs::path out;

  bool has(const std::string& line) const { return std::find(lines.begin(), lines.end(), line) != lines.end(); }
  int index_of(const std::string& line) const {
    const auto it = std::find(lines.begin(), lines.end(), line);
    return it == lines.end() ? -1 : static_cast<int>(it - lines.begin());
  }
  // Lines whose event (after the frame count) starts with `head`.
  std::vector<std::string> events(const std::string& head) const {
    std::vector<std::string> found;
    for (const auto& l : lines) {
      const auto space = l.find(' ');
      if (space != std::string::npos && l.compare(space + 1, head.size(), head) == 0) found.push_back(l);
    }
    return found;
  }
};

// A shell command's output lines and how it ended.
inline run_result run_shell(const std::string& command) {
  run_result r;
  FILE* pipe = popen(command.c_str(), "r");
  if (!pipe) return r;
  std::string text;
  char buffer[4096];
  for (std::size_t n; (n = fread(buffer, 1, sizeof buffer, pipe)) > 0;) text.append(buffer, n);
  const int status = pclose(pipe);
  r.exited = WIFEXITED(status);
  r.status = r.exited ? WEXITSTATUS(status) : -1;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) r.lines.push_back(line);
  return r;
}

// Runs the harness with --trace; `args` go through the shell as they stand.
inline run_result run(const std::string& args, const fs::path& asset_dir = assets()) {
  // Each file of tests has its own counter, so the folder is named by the test too.
  static int counter = 0;
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  const fs::path out = work / ((test ? std::string(test->name()) + "_" : std::string()) + std::to_string(++counter));
  fs::remove_all(out);
  fs::create_directories(out);
  run_result r = run_shell(std::string("'") + GRIMWATCH_BIN_DIR + "/grimwatch-headless' --trace --assets '" +
                           asset_dir.string() + "' --out '" + out.string() + "' " + args + " 2>/dev/null");
  r.out = out;
  return r;
}

inline std::string sound(const std::string& file, const std::string& what) { return "sound \"" + file + "\" " + what; }
const std::string music = "happy-halloween-scary-creepy-music-1382.mp3";

struct snapshot {
  int w = 0, h = 0;
  std::vector<colour> px;

  colour at(int x, int y) const { return px[static_cast<std::size_t>(y * w + x)]; }
  bool cell_has(int row, int col, colour c) const { return cell_count(row, col, c) > 0; }
  int cell_count(int row, int col, colour c) const {
    int n = 0;
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x) n += at(x, y) == c ? 1 : 0;
    return n;
  }
  // Every pixel of the cell is one of the two colours.
  bool cell_only(int row, int col, colour a, colour b) const {
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x)
        if (at(x, y) != a && at(x, y) != b) return false;
    return true;
  }
  std::vector<colour> cell(int row, int col) const {
    std::vector<colour> out;
    for (int y = (row - 1) * 16; y < row * 16; ++y)
      for (int x = (col - 1) * 8; x < col * 8; ++x) out.push_back(at(x, y));
    return out;
  }
  // The first and the last column of the row with a cell holding c; 0 and 0 when none does.
  std::pair<int, int> columns_with(int row, colour c) const {
    int first = 0, last = 0;
    for (int col = 1; col <= 120; ++col)
      if (cell_has(row, col, c)) {
        if (first == 0) first = col;
        last = col;
      }
    return {first, last};
  }
};

inline snapshot load(const run_result& r, int frame) {
  char name[32];
  std::snprintf(name, sizeof name, "frame-%06d.png", frame);
  snapshot s;
  int n = 0;
  unsigned char* data = stbi_load((r.out / name).c_str(), &s.w, &s.h, &n, 4);
  if (!data) return s;
  s.px.resize(static_cast<std::size_t>(s.w * s.h));
  for (std::size_t i = 0; i < s.px.size(); ++i) {
    const unsigned char* p = data + i * 4;
    s.px[i] = static_cast<colour>(p[3]) << 24 | static_cast<colour>(p[0]) << 16 | static_cast<colour>(p[1]) << 8 | p[2];
  }
  stbi_image_free(data);
  return s;
}

}  // namespace
