// The wall clock, the frame pace, the executable's path, the standard streams and the room
// probe that the backends share.
#include <fcntl.h>
#include <sys/mman.h>
#include <unistd.h>

#include <array>
#include <ctime>
#include <thread>

#include "host.hpp"

// Seconds since local midnight plus the fraction of the current second, e.g. 13:02:05.25 gives
// 46800 + 120 + 5 + 0.25 = 46925.25.
double wall_clock_seconds() {
  auto now = std::chrono::system_clock::now();
  std::time_t t = std::chrono::system_clock::to_time_t(now);
  std::tm local{};
  localtime_r(&t, &local);
  auto micros =
      std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() % 1000000;
  return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
         static_cast<double>(micros) / 1e6;
}

void frame_pace::wait(std::int32_t per_second) {
  using steady = std::chrono::steady_clock;
  if (per_second <= 0) return;
  auto now = steady::now();
  // A changed rate or the first call starts a new run and returns at once; the deadline for slot n
  // lies n / rate seconds after the run's start.
  if (per_second != rate_ || slot_ == 0) {
    rate_ = per_second;
    run_start_ = now;
    slot_ = 1;
    return;
  }
  auto deadline = run_start_ + std::chrono::nanoseconds(slot_ * 1'000'000'000LL / rate_);
  ++slot_;
  if (now >= deadline) {
    // More than one frame period late restarts the run from now, so no burst of catch-up frames
    // follows.
    if (now - deadline > std::chrono::nanoseconds(1'000'000'000LL / rate_)) {
      run_start_ = now;
      slot_ = 1;
    }
    return;
  }
  constexpr auto spin = std::chrono::microseconds(400);
  // Sleeps to within 400 microseconds of the deadline, then yields until it passes.
  if (deadline - now > spin) std::this_thread::sleep_until(deadline - spin);
  while (steady::now() < deadline) std::this_thread::yield();
}

void sleep_seconds(double seconds) {
  if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
}

std::string executable_path() {
  std::array<char, 4096> buf{};
  ssize_t n = readlink("/proc/self/exe", buf.data(), buf.size() - 1);
  if (n <= 0) return {};
  return std::string(buf.data(), static_cast<std::size_t>(n));
}

void standard_streams_open() {
  for (int fd = 0; fd <= 2; ++fd) {
    // An open descriptor is left as it is.
    if (fcntl(fd, F_GETFD) >= 0) continue;
    // The lowest free descriptor is this one, as every one below it is open.
    int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
    // The mapping reserves no memory and is undone at once; it only tests whether that much
    // address space can be mapped now.
    if (opened >= 0 && opened != fd) close(opened);
  }
}

bool room_for(std::size_t bytes) {
  void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, bytes);
  return true;
}
