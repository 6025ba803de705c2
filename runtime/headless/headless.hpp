// The headless backend: virtual clock, scripted keys, scripted answers, PNG snapshots.
// It carries the command-line contract of grimwatch-headless.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform.hpp"

namespace headless {

// The harness's name in its messages, whatever it was started as.
inline constexpr const char* harness_name = "grimwatch-headless";

struct frame_range {
  std::int64_t first = 0, last = 0;
};

struct options {
  double seed = 1;
  double clock = 43200;
  std::int64_t frames = 1;
  std::map<std::int64_t, std::vector<std::string>> keys;  // frame F -> keys, in order
  std::int64_t hold_escape = 0;                           // 0: never
  std::int64_t close = 0;                                 // 0: never
  std::vector<frame_range> snaps;
  std::string out = ".";
  std::string assets;  // main_entry changes to it (default: the executable's folder); run() does not
  bool answer_yes = true;
  bool trace = false;
  // Where trace lines go, without the line break; standard output when empty.
  std::function<void(const std::string&)> trace_sink;
  // Tests: how many allocations each snapshot's PNG encoder is granted before one is refused
  // (-1: as many as there is memory for).
  std::int64_t png_allocations = -1;
};

std::string usage();

// Every key of KEYS in order: one byte for a character, a zero byte and the scan code for
// an extended key. False with a reason for a bad escape or key name.
bool decode_keys(const std::string& text, std::vector<std::string>& keys, std::string& error);
// F:KEYS[,F:KEYS...], added to `keys`.
bool parse_key_script(const std::string& script,
                      std::map<std::int64_t, std::vector<std::string>>& keys, std::string& error);
// The arguments after the program name. False with a reason when they are bad.
bool parse_options(const std::vector<std::string>& args, options& opts, std::string& error);

// Seconds since midnight in whole nanoseconds, so slots and delays add up without drift.
class virtual_clock {
 public:
  explicit virtual_clock(double start_seconds = 43200);
  double seconds() const;  // wraps at midnight
  // Each returns the nanoseconds by which the clock moved.
  std::int64_t next_slot(std::int32_t per_second);  // to the next 1/per_second boundary
  std::int64_t delay(double seconds);
  std::int64_t now_ns() const { return now_; }

 private:
  std::int64_t now_;  // since the first midnight, never wrapped
};

struct run_result {
  end_reason why = end_reason::escape;
  std::int64_t frames = 0;  // presented when the program ended
  std::int64_t snapshots_failed = 0;  // asked for but not written whole, each named on standard error
};

// Installs the backend, runs `program` on a program thread of its own until it ends, and
// puts the previous backend back. A program that returns counts as ending "escape".
run_result run(const options& opts, const std::function<void()>& program);

// The pixels (0xAARRGGBB) as the bytes of an RGBA PNG file; empty when there was not the
// memory for it, with nothing of what the encoder took kept. `allowed` as png_allocations.
std::vector<unsigned char> encode_png(const colour32* pixels, int width, int height, std::int64_t allowed = -1);

// Writes `bytes` to `path` (made, or emptied first) and closes it. False with the reason,
// the errno text where there is one, when any of it could not be written; a regular file
// left cut short is removed.
bool write_whole_file(const std::string& path, std::span<const unsigned char> bytes, std::string& error);

// The whole harness: parse, change to the assets folder, run. Returns the exit status.
int main_entry(int argc, char** argv, void (*program)());

}  // namespace headless
