// The harness under address-space limits from the dynamic loader's own minimum to 40 MB:
// at every one it runs, or ends through the critical error 7 or its one line for memory,
// never through an abort or a signal.
#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

struct limited_run {
  int kb = 0;
  run_result result;
  std::string err;
};

limited_run run_limited(int kb) {
  const fs::path err = fs::temp_directory_path() / ("grimwatch_sweep_" + std::to_string(::getpid()) + ".err");
  limited_run r;
  r.kb = kb;
  r.result = run_shell("bash -c \"ulimit -v " + std::to_string(kb) + "; exec '" GRIMWATCH_BIN_DIR
                       "/grimwatch-headless' --frames 3 --trace 2>'" + err.string() + "'\"");
  std::ifstream in(err);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  fs::remove(err);
  return r;
}

bool starts_with(const std::string& text, const std::string& head) { return text.rfind(head, 0) == 0; }

// The dynamic loader could not map or set up the libraries, or glibc its own start: their
// message, status 127.
bool loader_failed(const limited_run& r) {
  const std::string first = r.err.substr(0, r.err.find('\n'));
  return r.result.exited && r.result.status == 127 && r.result.lines.empty() &&
         (first.find(": error while loading shared libraries: ") != std::string::npos || first == "out of memory" ||
          starts_with(first, "cannot allocate TLS data structures") || starts_with(first, "Fatal glibc error: "));
}

// What the harness itself may end with: its frames, the critical error 7 (its report, whose
// error line comes right before the end), or the one line for memory.
std::string fault_of(const limited_run& r) {
  const std::string at = std::to_string(r.kb) + " kB: ";
  if (!r.result.exited) return at + "killed by a signal";
  if (r.err.find("terminate called") != std::string::npos) return at + r.err;
  if (r.result.status != 0) return at + "status " + std::to_string(r.result.status) + ", " + r.err;
  if (r.result.lines.empty())
    return r.err == "grimwatch-headless: out of memory\n" ? "" : at + "no trace, " + r.err;
  for (const auto& line : r.result.events("error "))
    if (line.find(" error 7 line ") == std::string::npos || line.find(" answer no") == std::string::npos)
      return at + line;
  const std::string& last = r.result.lines.back();
  if (last == "3 end frames") return "";
  if (last.substr(last.find(' ') + 1) != "end error") return at + "ended with " + last;
  const std::size_t n = r.result.lines.size();
  if (n < 2 || r.result.lines[n - 2].find(" error 7 line ") == std::string::npos)
    return at + "ended through an error with no error line";
  return "";
}

TEST(memory_sweep, from_the_loaders_minimum_to_40_mb_the_harness_runs_or_ends_through_error_7) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#endif
  std::vector<int> levels;
  for (int kb = 8000; kb < 11500; kb += 250) levels.push_back(kb);
  // Just above the loader's minimum, where the first allocations fail.
  for (int kb = 11500; kb < 12500; kb += 10) levels.push_back(kb);
  for (int kb = 12500; kb < 21700; kb += 500) levels.push_back(kb);
  // Where the report of error 7 once found no room for its own text.
  for (int kb = 21700; kb < 22300; kb += 10) levels.push_back(kb);
  // Where the pictures and the sounds are reached with the least room: libsndfile opens a file.
  for (int kb = 22300; kb < 22700; kb += 4) levels.push_back(kb);
  for (int kb = 22700; kb <= 40000; kb += 500) levels.push_back(kb);

  std::vector<limited_run> runs;
  for (int kb : levels) runs.push_back(run_limited(kb));
  // Below the highest limit at which the loader fails, the outcome is the loader's.
  int loader_minimum = 0;
  for (const auto& r : runs)
    if (loader_failed(r)) loader_minimum = r.kb + 1;
  bool ran_to_the_end = false;
  for (const auto& r : runs) {
    if (r.kb < loader_minimum) continue;
    EXPECT_EQ(fault_of(r), "");
    ran_to_the_end = ran_to_the_end || (!r.result.lines.empty() && r.result.lines.back() == "3 end frames");
  }
  EXPECT_LT(loader_minimum, 20000) << "the loader needs more than the game did when this was written";
  EXPECT_TRUE(ran_to_the_end) << "at 40 MB the game ran its frames when this was written";
}

}  // namespace
