// The harness under address-space limits from the dynamic loader's own minimum to 40 MB, and
// with the haunted house's snapshot up to 130 MB: at every one it runs, or ends through the
// critical error 7 or its one line for memory, never through an abort or a signal; each
// snapshot asked for is written whole or named as not, and nothing of the audio libraries'
// own messages shows.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "harness.hpp"

namespace {

struct limited_run {
  int kb = 0;
  run_result result;
  std::string err;
  std::vector<int> snaps;
  std::vector<bool> snap_there, snap_whole;  // for each of snaps: its file, and one that reads as the screen
};

// At every limit: `args`, with --trace, and snapshots of the frames in `snaps` (one range).
limited_run run_limited(int kb, const std::string& args, std::vector<int> snaps) {
  const fs::path base = fs::temp_directory_path() / ("grimwatch_sweep_" + std::to_string(::getpid()));
  const fs::path err = base / "err", out = base / "out";
  fs::remove_all(base);
  fs::create_directories(out);
  limited_run r;
  r.kb = kb;
  r.snaps = std::move(snaps);
  const std::string range = std::to_string(r.snaps.front()) + "-" + std::to_string(r.snaps.back());
  // exec, so that a signal that ends the harness is what pclose sees, not a shell's status.
  r.result = run_shell("exec bash -c \"ulimit -v " + std::to_string(kb) + "; exec '" GRIMWATCH_BIN_DIR
                       "/grimwatch-headless' " + args + " --trace --snap " + range + " --out '" + out.string() +
                       "' 2>'" + err.string() + "'\"");
  r.result.out = out;
  std::ifstream in(err);
  r.err.assign(std::istreambuf_iterator<char>(in), {});
  for (int frame : r.snaps) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", frame);
    r.snap_there.push_back(fs::exists(out / name));
    const snapshot s = load(r.result, frame);
    r.snap_whole.push_back(s.w == 960 && s.h == 480 && s.px.size() == 960u * 480u);
  }
  fs::remove_all(base);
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

std::vector<std::string> lines_of(const std::string& text) {
  std::vector<std::string> lines;
  std::istringstream in(text);
  for (std::string line; std::getline(in, line);) lines.push_back(line);
  return lines;
}

// The frames presented, from the count before the last trace line; 0 with no trace.
int frames_presented(const limited_run& r) {
  return r.result.lines.empty() ? 0 : std::atoi(r.result.lines.back().c_str());
}

// A snapshot asked for is written whole, or named as short of memory and not there at all;
// one of a frame never presented is neither. The status is 1 when any was named.
std::string snapshot_fault(const limited_run& r) {
  const std::string at = std::to_string(r.kb) + " kB: ";
  int named = 0;
  for (std::size_t i = 0; i < r.snaps.size(); ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%06d.png", r.snaps[i]);
    const std::string head =
        "grimwatch-headless: could not write \"" + (r.result.out / name).string() + "\": no memory to ";
    bool is_named = false;
    for (const auto& l : lines_of(r.err))
      is_named = is_named || l == head + "encode it" || l == head + "write it";
    named += is_named ? 1 : 0;
    const bool presented = r.snaps[i] <= frames_presented(r);
    if (presented && is_named && r.snap_there[i]) return at + name + " named, but there";
    if (presented && !is_named && !r.snap_whole[i]) return at + name + " neither whole nor named";
    if (!presented && (is_named || r.snap_there[i])) return at + name + " of a frame never presented";
  }
  if (r.result.exited && r.result.status != (named > 0 ? 1 : 0))
    return at + "status " + std::to_string(r.result.status) + " with " + std::to_string(named) + " snapshots named";
  return "";
}

// What the harness itself may end with: its frames, the critical error 7 (its report, whose
// error line comes right before the end), or the one line for memory; every line on standard
// error its own.
std::string fault_of(const limited_run& r) {
  const std::string at = std::to_string(r.kb) + " kB: ";
  if (!r.result.exited) return at + "killed by a signal";
  if (r.err.find("terminate called") != std::string::npos) return at + r.err;
  for (const auto& line : lines_of(r.err))
    if (!starts_with(line, "grimwatch-headless: ")) return at + "a line not the harness's own: " + line;
  if (const std::string fault = snapshot_fault(r); !fault.empty()) return fault;
  if (r.result.status != 0 && r.result.status != 1)
    return at + "status " + std::to_string(r.result.status) + ", " + r.err;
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

bool all_written(const limited_run& r) {
  return std::find(r.snap_whole.begin(), r.snap_whole.end(), false) == r.snap_whole.end();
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
  for (int kb : levels) runs.push_back(run_limited(kb, "--frames 3", {1, 2, 3}));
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

// The haunted house's screen, the one whose snapshot asks the most of the encoder: where its
// memory runs out, the encoder's did once write through a null pointer.
TEST(memory_sweep, from_30_to_130_mb_the_haunted_houses_snapshot_is_written_whole_or_named) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs far more address space than any limit here";
#endif
  bool one_named = false, one_written = false;
  for (int kb = 30000; kb <= 130000; kb += 2000) {
    // Frame 3 is the first of scene 1, after the answer's win.
    const limited_run r = run_limited(kb, "--keys 1:1 --frames 3", {3});
    EXPECT_EQ(fault_of(r), "");
    const bool presented = frames_presented(r) == 3;
    one_named = one_named || (presented && !all_written(r));
    one_written = one_written || (presented && all_written(r));
  }
  EXPECT_TRUE(one_named) << "some limit here left no memory for the snapshot when this was written";
  EXPECT_TRUE(one_written) << "at 130 MB the snapshot was written when this was written";
}

}  // namespace
