// The error report, its answer, critical errors and the division trap; the thin front.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <initializer_list>
#include <string_view>

#include "runtime_fixture.hpp"

namespace {

using errors = runtime_fixture;

// Appends rather than chains +, which GCC 12 misreads as overlapping copies.
std::string cat(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

// Each error number maps to its fixed message text.
TEST_F(errors, messages) {
  const std::pair<int, const char*> cases[] = {{2, "Syntax error"},         {4, "Out of DATA"},
                                               {5, "Illegal function call"}, {6, "Overflow"},
                                               {9, "Subscript out of range"}, {11, "Division by zero"},
                                               {258, "Invalid handle"}};
  for (auto [n, text] : cases) EXPECT_STREQ(error_message(n), text);
}

TEST_F(errors, box_title_text_and_trace) {
  // The line number is taken one line above the call, so it matches the location raise_error
  // receives. The box is not critical, ends with "Continue?", and is answered yes by default.
  unsigned line = src_loc::current().line() + 1;
  raise_error(9, src_loc::current());
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].title, "Unhandled Error #9 - runtime_tests");
  EXPECT_EQ(backend.boxes[0].text, cat({"Line: ", std::to_string(line), " (in main module)\nSubscript out of range\nContinue?"}));
  EXPECT_FALSE(backend.boxes[0].critical);
  EXPECT_EQ(backend.traces, std::vector<std::string>{cat({"error 9 line ", std::to_string(line), " answer yes"})});
}

// An invalid destination handle reports the test's own line. The substr keeps the text up to the
// first space after "Line: ", which is the line number.
TEST_F(errors, the_line_is_the_callers) {
  new_screen(4, 4);
  unsigned line = src_loc::current().line() + 1;
  image_set_dest(-100000);
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].text.substr(0, backend.boxes[0].text.find(' ', 6)), cat({"Line: ", std::to_string(line)}));
}

// Answered no, raise_error does not return: the trace is written first, then the test backend
// throws test_program_end with reason error.
TEST_F(errors, answer_no_ends_the_program_after_the_trace) {
  backend.answers = {false};
  try {
    raise_error(5, src_loc::current());
    FAIL() << "returned after no";
  } catch (const test_program_end& e) {
    EXPECT_EQ(e.why, end_reason::error);
  }
  ASSERT_EQ(backend.traces.size(), 1u);
  EXPECT_NE(backend.traces[0].find("answer no"), std::string::npos);
}

TEST_F(errors, critical_has_ok_only_then_ends) {
  // The call sits two lines below. A critical box has only OK and no "Continue?", and the program
  // then ends with reason error.
  unsigned line = src_loc::current().line() + 2;
  try {
    raise_critical(11, src_loc::current());
  } catch (const test_program_end& e) {
    EXPECT_EQ(e.why, end_reason::error);
  }
  ASSERT_EQ(backend.boxes.size(), 1u);
  EXPECT_EQ(backend.boxes[0].title, "Critical Error #11 - runtime_tests");
  EXPECT_EQ(backend.boxes[0].text, cat({"Line: ", std::to_string(line), " (in main module)\nDivision by zero"}));
  EXPECT_TRUE(backend.boxes[0].critical);
}

#if defined(__x86_64__)
// A backend that reports on stderr and leaves with status 3, for a child process.
struct exiting_backend : test_backend {
  // Prints the title, plus " [OK]" when the box is critical, to stderr, where the death test's
  // pattern reads it. end_program then exits with status 3.
  bool error_box(const error_report& report) override {
    std::fprintf(stderr, "%.*s%s\n", static_cast<int>(report.title.size()), report.title.data(),
                 report.critical ? " [OK]" : "");
    return true;
  }
  [[noreturn]] void end_program(end_reason) override { _exit(3); }
};

// cltd sign-extends eax into edx, and idivl divides edx:eax by d, here 0. If no trap ended the
// child, it would print "no trap" and exit with 0 instead of 3.
[[noreturn]] void divide_by_zero_in_child() {
  static exiting_backend b;
  platform_install(&b);
  num_setup_thread();
  int n = 7, d = 0, q = 0;
  // The division is done by the processor itself, as compiled code does it.
  __asm__ volatile("cltd\n\tidivl %2" : "=a"(q) : "a"(n), "r"(d) : "edx");
  std::fprintf(stderr, "no trap %d\n", q);
  _exit(0);
}

// The end unwinds from the faulting instruction through a frame that has a cleanup.
__attribute__((noinline)) int divide_with_cleanup(int n, int d) {
  // The string must be destroyed while the end unwinds out of this frame.
  std::string keep(40, 'x');
  int q = 0;
  __asm__ volatile("cltd\n\tidivl %2" : "=a"(q) : "a"(n), "r"(d) : "edx");
  keep += std::to_string(q);
  return static_cast<int>(keep.size());
}

// Exits with 4 when the end reached the catch with reason error, 5 for any other reason, and 0 if
// no end arrived.
[[noreturn]] void trap_unwinds_to_the_program_top() {
  static test_backend b;
  platform_install(&b);
  num_setup_thread();
  try {
    divide_with_cleanup(7, 0);
  } catch (const test_program_end& e) {
    std::fprintf(stderr, "ended %s\n", b.boxes.size() == 1 && b.boxes[0].critical ? "after the box" : "?");
    _exit(e.why == end_reason::error ? 4 : 5);
  }
  _exit(0);
}

TEST(division_trap, the_end_unwinds_to_the_program_top) {
  // The threadsafe style runs the child in a freshly started copy of the test binary.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(trap_unwinds_to_the_program_top(), ::testing::ExitedWithCode(4), "ended after the box");
}

TEST(division_trap, integer_division_by_zero_is_critical_error_11) {
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  EXPECT_EXIT(divide_by_zero_in_child(), ::testing::ExitedWithCode(3),
              "Critical Error #11 - runtime_tests \\[OK\\]");
}
#endif

// Queued keys are read in order, then "" once none remain. A held key reads -1. A 1.5 s delay and
// one 1/30 s slot move the clock from 43200.
TEST_F(errors, keys_time_window_and_end_go_through_the_backend) {
  backend.keys = {"a", std::string("\0H", 2)};
  backend.held = {key_escape};
  EXPECT_EQ(key_inkey(), "a");
  EXPECT_EQ(key_inkey(), std::string("\0H", 2));
  EXPECT_EQ(key_inkey(), "");
  EXPECT_EQ(key_is_down(key_escape), -1);
  EXPECT_EQ(key_is_down(32), 0);
  EXPECT_EQ(timer_seconds(), 43200.0);
  timer_delay_seconds(1.5);
  timer_limit_rate(30);
  EXPECT_NEAR(timer_seconds(), 43200.0 + 1.5 + 1.0 / 30, 1e-9);
  win_set_title("Halloween Grimwatch: Murkletterix Puzzle");
  win_fullscreen();
  EXPECT_EQ(backend.title, "Halloween Grimwatch: Murkletterix Puzzle");
  EXPECT_EQ(backend.fullscreen_calls, 1);
  trace_event("win");
  EXPECT_EQ(backend.traces, std::vector<std::string>{"win"});
  // The close flag makes prog_end_thread end with reason escape. It is cleared afterwards so later
  // tests are not affected.
  close_program_flag = 1;
  try {
    prog_end_thread();
  } catch (const test_program_end& e) {
    EXPECT_EQ(e.why, end_reason::escape);
  }
  close_program_flag = 0;
}

}  // namespace
