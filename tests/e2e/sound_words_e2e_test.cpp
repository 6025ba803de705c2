// The harness where the audio libraries fail and tell of it (address space or descriptors
// short as its loopback device opens): standard error holds only its own lines, and the run
// ends after its frames.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

struct limit {
  const char* option;  // of ulimit
  int value;
  const char* said = nullptr;  // all of standard error, where that is known
};

struct limited_run {
  run_result result;
  std::string err;
};

limited_run run_under(const limit& l) {
  const fs::path err = fs::temp_directory_path() / ("grimwatch_words_" + std::to_string(::getpid()) + ".err");
  limited_run r;
  // Standard error is redirected, and what the tests hold open closed, before the limit, so
  // that a limit of descriptors counts from the standard three.
  r.result = run_shell("bash -c \"exec 2>'" + err.string() + "' 3>&- 4>&- 5>&- 6>&- 7>&- 8>&- 9>&-; ulimit " +
                       l.option + " " + std::to_string(l.value) + "; exec '" GRIMWATCH_BIN_DIR
                       "/grimwatch-headless' --assets '" + assets().string() + "' --frames 3 --trace\"");
  std::ifstream in(err);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err);
  return r;
}

// The first line of `err` that is not one of the harness's own, or "" when all are.
std::string foreign_line(const std::string& err) {
  std::istringstream in(err);
  for (std::string line; std::getline(in, line);)
    if (line.rfind("grimwatch-headless: ", 0) != 0) return line.empty() ? "(an empty line)" : line;
  return "";
}

TEST(sound_words, under_limits_where_the_audio_libraries_fail_only_the_harness_speaks) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizers need far more address space than these limits, and a pipe for each check "
                  "of an object's type";
#endif
  std::vector<limit> limits;
  // With 4 only one descriptor is free, too few to hold standard error, and so no loopback at
  // all: the run's sounds never play, as the game's would not, and it says so. From 5 on
  // standard error is held.
  limits.push_back({"-n", 4, "grimwatch-headless: no sound device; sound is silent\n"});
  for (int files = 5; files <= 8; ++files) limits.push_back({"-n", files});
  // PulseAudio's client, which OpenAL Soft tries first, fails to map its memory here.
  for (int kb = 40000; kb <= 140000; kb += 2500) limits.push_back({"-v", kb});
  for (const limit& l : limits) {
    const std::string at = std::string("ulimit ") + l.option + " " + std::to_string(l.value);
    const limited_run r = run_under(l);
    ASSERT_TRUE(r.result.exited) << at;
    EXPECT_EQ(r.result.status, 0) << at << ": " << r.err;
    EXPECT_EQ(r.result.lines.empty() ? "" : r.result.lines.back(), "3 end frames") << at;
    EXPECT_EQ(foreign_line(r.err), "") << at;
    if (l.said) {
      EXPECT_EQ(r.err, l.said) << at;
    }
  }
}

}  // namespace
