// The host system as the backends use it: the wall clock, waits on the real clock, the
// executable's own path, the standard streams, and the probe for free address space.
#pragma once

#include <chrono>
#include <cstddef>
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

// Descriptors 0, 1 and 2 that are closed are opened on /dev/null, so that nothing the program
// opens later (the X connection, a snapshot) takes their place. First thing in main.
void standard_streams_open();

// Whether `bytes` of address space can be had at this moment; for code about to call what
// does not survive an allocation failing (a library that writes through it, a throw with no
// room left for the exception).
bool room_for(std::size_t bytes);

// How much address space each such call needs free, as measured under `ulimit -v`.
namespace room {
constexpr std::size_t mb = std::size_t{1} << 20;
// A program's first allocations, and a throw with no room left for the exception.
constexpr std::size_t start = mb / 2;
// glutInit: Mesa's megadriver and the libLLVM it links map about 205 MB; short of it they
// crash (SIGSEGV, or LLVM's "Unexpected error.") in glutCreateWindow.
constexpr std::size_t x_libraries = 232 * mb;
// glutCreateWindow: the window and its GL context.
constexpr std::size_t window = 16 * mb;
// The box library's side of a box in this process; its child draws the box itself.
constexpr std::size_t error_box = 1 * mb;
// OpenAL Soft's first call loads its backends (about 20 MB), and PulseAudio's client ends the
// process when an allocation fails there.
constexpr std::size_t sound_backends = 24 * mb;
// A sound context, beyond the stack of the mixer thread it starts: OpenAL Soft writes
// through allocations that failed while it makes one.
constexpr std::size_t sound_context = 8 * mb;
// libsndfile's opening and reading of one file, with room to spare: it writes through an
// allocation that failed while it opens one.
constexpr std::size_t sound_file = 1 * mb;
}  // namespace room
