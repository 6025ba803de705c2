// The harness under hostile conditions: a 60 MB address space, assets that are named pipes,
// a subnormal seed. Never a crash, a hang or an uncaught exception.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

// The harness through the shell; `prefix` comes before it (a limit, say), `args` after.
run_result harness(const std::string& prefix, const std::string& args) {
  const std::string command = prefix + " exec timeout 120 '" GRIMWATCH_BIN_DIR "/grimwatch-headless' " + args +
                              " 2>/dev/null";
  return run_shell("bash -c \"" + command + "\"");
}

// The last line's event, without the frame count.
std::string last_event(const run_result& r) {
  if (r.lines.empty()) return "";
  const std::string& l = r.lines.back();
  return l.substr(l.find(' ') + 1);
}

TEST(hostile, short_of_memory_the_game_runs_or_ends_with_critical_error_7) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#endif
  // 60 MB is the limit the game was seen to crash under; the others fail other allocations.
  for (int limit : {60000, 30000, 40000, 50000, 70000, 80000, 100000}) {
    const run_result r = harness("ulimit -v " + std::to_string(limit) + ";", "--seed 1 --frames 200 --trace");
    ASSERT_TRUE(r.exited) << limit << " kB: killed by a signal";
    EXPECT_EQ(r.status, 0) << limit << " kB";
    const std::string end = last_event(r);
    if (end == "end error") {
      ASSERT_GE(r.lines.size(), 2u);
      const std::string& report = r.lines[r.lines.size() - 2];
      EXPECT_NE(report.find(" error 7 line "), std::string::npos) << limit << " kB: " << report;
      EXPECT_NE(report.find(" answer no"), std::string::npos) << report;
    } else {
      EXPECT_EQ(end, "end frames") << limit << " kB";
    }
  }
}

TEST(hostile, named_pipes_in_place_of_assets_fail_at_once) {
  const fs::path dir = fs::temp_directory_path() / ("grimwatch_pipes_" + std::to_string(::getpid()));
  fs::create_directories(dir);
  const std::vector<std::string> files = {"Haunted House.jpg", "haunted heads.jpg",
                                          "happy-halloween-scary-creepy-music-1382.mp3", "Lotsofbats.wav",
                                          "vralk.wav", "Wolves Howling.wav", "Zen Bell.wav"};
  for (const auto& f : files) ASSERT_EQ(mkfifo((dir / f).c_str(), 0600), 0) << f;
  const run_result r = harness("", "--assets '" + dir.string() + "' --seed 3 --frames 40 --keys 1:1 --trace");
  fs::remove_all(dir);
  ASSERT_TRUE(r.exited);
  EXPECT_EQ(r.status, 0);
  for (const auto& f : files) {
    const bool picture = f.size() > 4 && f.compare(f.size() - 4, 4, ".jpg") == 0;
    EXPECT_TRUE(r.has(std::string("0 ") + (picture ? "picture" : "sound") + " \"" + f + "\" failed")) << f;
  }
  EXPECT_TRUE(r.has("1 win"));
  EXPECT_EQ(last_event(r), "end frames");
}

TEST(hostile, a_subnormal_seed_is_a_seed) {
  const run_result tiny = harness("", "--seed 5e-324 --frames 1 --trace");
  EXPECT_EQ(tiny.status, 0);
  ASSERT_FALSE(tiny.lines.empty());
  EXPECT_EQ(last_event(tiny), "end frames");
  // The value reaches the generator: another subnormal picks its own joke sequence.
  std::vector<std::string> setups;
  for (const char* seed : {"5e-324", "1e-310", "2.2250738585072009e-308"}) {
    const run_result r = harness("", std::string("--seed ") + seed + " --frames 4 --keys 1:1,3:1 --trace");
    ASSERT_EQ(r.status, 0) << seed;
    std::string joined;
    for (const auto& l : r.lines)
      if (l.find(" setup ") != std::string::npos) joined += l + ";";
    setups.push_back(joined);
  }
  EXPECT_FALSE(setups[0] == setups[1] && setups[1] == setups[2]) << setups[0];
}

}  // namespace
