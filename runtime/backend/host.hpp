// The host system as the backends use it: the wall clock, waits on the real clock, and the
// executable's own path.
#pragma once

#include <chrono>
#include <cstdint>
#include <string>

// Seconds since local midnight, to the microsecond.
double wall_clock_seconds();

// limit_rate on the real clock. Slot k of a run at n a second ends k / n seconds after the
// run's start, so the pace does not drift; a program that falls more than a slot behind
// starts a new run instead of bursting to catch up.
class frame_pace {
 public:
  void wait(std::int32_t per_second);

 private:
  std::int32_t rate_ = 0;
  long long slot_ = 0;
  std::chrono::steady_clock::time_point run_start_{};
};

// delay_seconds on the real clock: nothing for a wait of zero or less.
void sleep_seconds(double seconds);

// The running executable's path, from /proc/self/exe; empty when it cannot be read.
std::string executable_path();
