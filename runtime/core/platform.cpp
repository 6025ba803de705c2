// The installed backend, and the built-in one that benchmarks and unit tests run on.
#include <chrono>
#include <ctime>
#include <stdexcept>
#include <thread>

#include "platform.hpp"

namespace {

// No window, the real clock, no keys; every error box is answered "yes" silently.
struct minimal_backend final : platform_backend {
  void set_title(const std::string&) override {}
  void fullscreen() override {}
  void present(const colour32*, int, int) override {}

  double clock_seconds() override {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&t, &local);
    auto micros = std::chrono::duration_cast<std::chrono::microseconds>(now.time_since_epoch()).count() %
                  1000000;
    return local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec + static_cast<double>(micros) / 1e6;
  }
  void limit_rate(std::int32_t per_second) override {
    if (per_second <= 0) return;
    using clock = std::chrono::steady_clock;
    auto period = std::chrono::duration_cast<clock::duration>(std::chrono::duration<double>(1.0 / per_second));
    auto now = clock::now();
    if (next_ == clock::time_point{} || now > next_ + period) next_ = now;
    std::this_thread::sleep_until(next_);
    next_ += period;
  }
  void delay_seconds(double seconds) override {
    if (seconds > 0) std::this_thread::sleep_for(std::chrono::duration<double>(seconds));
  }

  bool key_pop(std::string&) override { return false; }
  bool key_held(std::int32_t) override { return false; }
  bool error_box(const std::string&, const std::string&, bool) override { return true; }

  [[noreturn]] void end_program(end_reason) override { throw std::runtime_error("program ended"); }

 private:
  std::chrono::steady_clock::time_point next_{};
};

minimal_backend& fallback() {
  static minimal_backend b;
  return b;
}

platform_backend* installed = nullptr;

}  // namespace

platform_backend& platform() { return installed ? *installed : fallback(); }

void platform_install(platform_backend* backend) { installed = backend; }
