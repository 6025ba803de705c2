// The quiet backend: the one in use while no executable's main has installed its own, as
// under unit tests and benchmarks. No window, the real clock, no keys; every error box is
// answered "yes" unseen.
#include <stdexcept>

#include "host.hpp"
#include "internal.hpp"
#include "platform.hpp"

namespace {

struct quiet final : platform_backend {
  void set_title(const std::string&) override {}
  void fullscreen() override {}
  void present(const colour32*, int, int) override {}

  double clock_seconds() override { return wall_clock_seconds(); }
  void limit_rate(std::int32_t per_second) override { pace_.wait(per_second); }
  void delay_seconds(double seconds) override { sleep_seconds(seconds); }

  bool key_pop(std::string&) override { return false; }
  bool key_held(std::int32_t) override { return false; }
  bool error_box(const error_report&) override { return true; }

  [[noreturn]] void end_program(end_reason) override { throw std::runtime_error("program ended"); }

 private:
  frame_pace pace_;
};

}  // namespace

platform_backend& rt::quiet_backend() {
  static quiet backend;
  return backend;
}
