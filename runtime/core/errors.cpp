// Runtime errors: the report box, its answer and the trace line; the end for lack of memory.
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "internal.hpp"
#include "platform.hpp"

namespace rt {

// Read once into static room, so that the report of error 7 needs no allocation.
const char* program_file_name() {
  static const struct name_buffer {
    char text[256] = "program";
    name_buffer() {
      char path[4096];
      ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
      if (n <= 0) return;
      path[n] = '\0';
      const char* slash = std::strrchr(path, '/');
      const char* file = slash ? slash + 1 : path;
      std::size_t length = std::min(std::strlen(file), sizeof text - 1);
      std::memcpy(text, file, length);
      text[length] = '\0';
    }
  } name;
  return name.text;
}

namespace {

// The texts of one report, in static room: the report of a lack of memory must not need any.
// Only one report is made at a time (the program thread waits for its box), except that a
// thread-start failure reports from the window thread before the program thread exists.
struct report_texts {
  char title[384];
  char text[512];
  char trace[96];
};
report_texts texts;

// Fills `texts` and gives the report that names them.
error_report make_report(int number, unsigned line, bool critical) {
  const char* message = error_message(number);
  std::snprintf(texts.title, sizeof texts.title, "%s Error #%d - %s", critical ? "Critical" : "Unhandled",
                number, program_file_name());
  std::snprintf(texts.text, sizeof texts.text, "Line: %u (in main module)\n%s%s", line, message,
                critical ? "" : "\nContinue?");
  return {number, message, texts.title, texts.text, critical};
}

std::string_view trace_line(int number, unsigned line, bool yes) {
  std::snprintf(texts.trace, sizeof texts.trace, "error %d line %u answer %s", number, line, yes ? "yes" : "no");
  return texts.trace;
}

}  // namespace

[[noreturn]] void raise_critical_line(int number, unsigned line) {
  live_screen_now();
  platform().error_box(make_report(number, line, true));
  platform().trace(trace_line(number, line, false));
  platform().end_program(end_reason::error);
  std::abort();  // a backend whose end returned
}

}  // namespace rt

void report_out_of_memory() { rt::raise_critical_line(7, 0); }

void run_program(const std::function<void()>& program) {
  try {
    program();
  } catch (const std::bad_alloc&) {
    report_out_of_memory();
  }
}

const char* error_message(int number) {
  switch (number) {
    case 2: return "Syntax error";
    case 4: return "Out of DATA";
    case 5: return "Illegal function call";
    case 6: return "Overflow";
    case 7: return "Out of memory";
    case 9: return "Subscript out of range";
    case 11: return "Division by zero";
    case 258: return "Invalid handle";
    default: return "Unprintable error";
  }
}

void raise_error(int number, src_loc loc) {
  rt::live_screen_now();
  bool yes = platform().error_box(rt::make_report(number, loc.line(), false));
  platform().trace(rt::trace_line(number, loc.line(), yes));
  if (!yes) platform().end_program(end_reason::error);
}

void raise_critical(int number, src_loc loc) { rt::raise_critical_line(number, loc.line()); }
