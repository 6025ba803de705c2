// Allocations forced to fail: what the game needs ends in the critical error 7, never in an
// uncaught exception. This file replaces the test program's operator new, which refuses
// nothing until a test asks it to.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>
#include <string_view>

#include "platform.hpp"
#include "runtime_fixture.hpp"
#include "test_wav.hpp"

namespace {
std::atomic<std::size_t> refuse_from{std::numeric_limits<std::size_t>::max()};
}  // namespace

// malloc and free behind new and delete: GCC takes that for a mismatch.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t n) {
  if (n >= refuse_from.load(std::memory_order_relaxed)) throw std::bad_alloc();
  if (void* p = std::malloc(n ? n : 1)) return p;
  throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return ::operator new(n); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
#pragma GCC diagnostic pop

namespace {

namespace fs = std::filesystem;

// Every allocation of at least `bytes` fails while it lives.
struct refusing {
  explicit refusing(std::size_t bytes) { refuse_from = bytes; }
  ~refusing() { refuse_from = std::numeric_limits<std::size_t>::max(); }
};

std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

class out_of_memory : public runtime_fixture {
 protected:
  // Runs `step` with large allocations refused; it must end the program as a critical error.
  template <class Step>
  void expect_critical_7(unsigned line, Step step) {
    end_reason why = end_reason::escape;
    bool ended = false;
    try {
      refusing big(1 << 16);
      step();
    } catch (const test_program_end& end) {
      ended = true;
      why = end.why;
    }
    ASSERT_TRUE(ended) << "the program went on";
    EXPECT_EQ(why, end_reason::error);
    ASSERT_EQ(backend.boxes.size(), 1u);
    EXPECT_EQ(backend.boxes[0].title, "Critical Error #7 - runtime_tests");
    EXPECT_EQ(backend.boxes[0].text, cat({"Line: ", std::to_string(line), " (in main module)\nOut of memory"}));
    EXPECT_TRUE(backend.boxes[0].critical);
    EXPECT_EQ(backend.traces.back(), cat({"error 7 line ", std::to_string(line), " answer no"}));
  }
};

TEST_F(out_of_memory, an_image_is_critical_error_7_at_the_callers_line) {
  unsigned line = src_loc::current().line() + 1;
  expect_critical_7(line, [] { image_new(960, 480, 32); });
  // The slot it had taken is free again and whole.
  image_handle again = image_new(960, 480, 32);
  ASSERT_LT(again, -1);
  EXPECT_EQ(image_width(again), 960);
  image_free(again);
}

TEST_F(out_of_memory, a_decoded_sound_is_critical_error_7) {
  const fs::path file = fs::temp_directory_path() / ("grimwatch_oom_test_" + std::to_string(::getpid()) + ".wav");
  write_square_wav(file, 3.0);
  unsigned line = src_loc::current().line() + 1;
  expect_critical_7(line, [&] { sound_open(file.string()); });
  fs::remove(file);
}

TEST_F(out_of_memory, what_reaches_the_program_top_is_critical_error_7_with_line_0) {
  expect_critical_7(0, [] {
    run_program([] {
      std::string text(1 << 20, 'x');  // a text the program needs
      text_print(text);
    });
  });
}

// Keeps what it is handed in fixed room, so that it allocates nothing itself.
struct fixed_room_backend : test_backend {
  char title[128] = "", text[128] = "", trace_line[128] = "";
  bool critical = false;
  static void keep(char (&into)[128], std::string_view what) {
    std::size_t n = std::min(what.size(), sizeof into - 1);
    what.copy(into, n);
    into[n] = '\0';
  }
  bool error_box(const error_report& report) override {
    keep(title, report.title);
    keep(text, report.text);
    critical = report.critical;
    return true;
  }
  void trace(std::string_view event) override { keep(trace_line, event); }
};

TEST_F(out_of_memory, with_no_room_at_all_the_report_is_still_whole) {
  fixed_room_backend fixed;
  platform_install(&fixed);
  bool ended = false;
  try {
    refusing everything(0);
    report_out_of_memory();
  } catch (const test_program_end& end) {
    ended = true;
    EXPECT_EQ(end.why, end_reason::error);
  }
  platform_install(&backend);
  EXPECT_TRUE(ended);
  EXPECT_STREQ(fixed.title, "Critical Error #7 - runtime_tests");
  EXPECT_STREQ(fixed.text, "Line: 0 (in main module)\nOut of memory");
  EXPECT_TRUE(fixed.critical);
  EXPECT_STREQ(fixed.trace_line, "error 7 line 0 answer no");
}

}  // namespace
