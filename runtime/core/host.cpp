// The wall clock, the frame pace and the executable's path that the backends share.
#include <unistd.h>

#include <array>
#include <ctime>
#include <thread>

#include "host.hpp"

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
  if (per_second != rate_ || slot_ == 0) {
    rate_ = per_second;
    run_start_ = now;
    slot_ = 1;
    return;
  }
  auto deadline = run_start_ + std::chrono::nanoseconds(slot_ * 1'000'000'000LL / rate_);
  ++slot_;
  if (now >= deadline) {
    if (now - deadline > std::chrono::nanoseconds(1'000'000'000LL / rate_)) {
      run_start_ = now;
      slot_ = 1;
    }
    return;
  }
  constexpr auto spin = std::chrono::microseconds(400);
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
