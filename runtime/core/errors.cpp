// Runtime errors: the report box, its answer and the trace line; the end for lack of memory.
#include <sys/mman.h>

#include <initializer_list>
#include <string_view>
#include <cstdlib>
#include <new>
#include <string>

#include "host.hpp"
#include "internal.hpp"
#include "platform.hpp"

namespace rt {

const std::string& program_file_name() {
  static const std::string name = [] {
    std::string path = executable_path();
    if (path.empty()) return std::string("program");
    std::size_t slash = path.find_last_of('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
  }();
  return name;
}

namespace {

// Built by appending: GCC 12 misreads chains of std::string + as overlapping copies.
std::string joined(std::initializer_list<std::string_view> parts) {
  std::string s;
  for (std::string_view p : parts) s.append(p);
  return s;
}

std::string box_title(const char* kind, int number) {
  return joined({kind, " Error #", std::to_string(number), " - ", program_file_name()});
}

std::string report_text(int number, unsigned line) {
  return joined({"Line: ", std::to_string(line), " (in main module)\n", error_message(number)});
}

std::string trace_line(int number, unsigned line, bool yes) {
  return joined({"error ", std::to_string(number), " line ", std::to_string(line), " answer ", yes ? "yes" : "no"});
}

}  // namespace

[[noreturn]] void raise_critical_line(int number, unsigned line) {
  live_screen_now();
  platform().error_box(box_title("Critical", number), report_text(number, line), true);
  platform().trace(trace_line(number, line, false));
  platform().end_program(end_reason::error);
  std::abort();  // a backend whose end returned
}

}  // namespace rt

void report_out_of_memory() {
  try {
    rt::raise_critical_line(7, 0);
  } catch (const std::bad_alloc&) {
    // Not even the box's text could be had: the end without it.
  }
  platform().end_program(end_reason::error);
  std::abort();  // a backend whose end returned
}

bool room_for(std::size_t bytes) {
  void* probe = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  if (probe == MAP_FAILED) return false;
  munmap(probe, bytes);
  return true;
}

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
  std::string text = rt::report_text(number, loc.line());
  text.append("\nContinue?");
  rt::live_screen_now();
  bool yes = platform().error_box(rt::box_title("Unhandled", number), text, false);
  platform().trace(rt::trace_line(number, loc.line(), yes));
  if (!yes) platform().end_program(end_reason::error);
}

void raise_critical(int number, src_loc loc) { rt::raise_critical_line(number, loc.line()); }
