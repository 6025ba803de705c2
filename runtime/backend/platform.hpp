// The small interface behind which the desktop and headless backends sit.
// The runtime's pixel work never looks past it.
#pragma once

#ifndef GRIMWATCH_BACKEND_SIDE
#error "the backend interface is for the runtime and its backends; game code includes runtime.hpp"
#endif

#include <cstddef>
#include <cstdint>
#include <functional>
#include <new>
#include <string>
#include <string_view>

#include "host.hpp"
#include "runtime.hpp"

// The game's name in its messages, whatever it was started as.
inline constexpr const char* game_name = "grimwatch";

enum class end_reason { escape, close, error, frames };

// A runtime error as its box shows it. The texts stay valid for the call only; they are built
// without allocating, so that lack of memory can still be reported.
struct error_report {
  int number = 0;
  const char* message = "";   // error_message(number)
  std::string_view title;     // "Unhandled Error #..." or "Critical Error #..."
  std::string_view text;
  bool critical = false;      // OK only, and the program then ends
};

struct platform_backend {
  virtual ~platform_backend() = default;

  // Window and presentation. present() gets the finished screen; live() gets the screen as it
  // stands, from the program thread between two drawing operations, for a backend that shows
  // it until the first present.
  virtual void set_title(const std::string& title) = 0;
  virtual void fullscreen() = 0;
  virtual void present(const colour32* pixels, int width, int height) = 0;
  virtual void live(const colour32* /*pixels*/, int /*width*/, int /*height*/) {}

  // Time: seconds since midnight (wrapping), and the two waits.
  virtual double clock_seconds() = 0;
  virtual void limit_rate(std::int32_t per_second) = 0;
  virtual void delay_seconds(double seconds) = 0;

  // Keys: the buffer and the set of held keys.
  virtual bool key_pop(std::string& key) = 0;
  virtual bool key_held(std::int32_t code) = 0;

  // Error boxes: true for "yes". A critical box has only OK. Called with no memory to spare
  // when the error is the lack of it.
  virtual bool error_box(const error_report& report) = 0;

  // The seed actually used for num_randomize(requested).
  virtual double seed_for(double requested) { return requested; }

  // The program's name in its one-line messages on standard error, whatever it was started as.
  virtual const char* message_name() { return game_name; }
  // One line on standard error: "<message_name()>: <text>". Needs no memory.
  virtual void message(std::string_view text);
  // Text on standard error as it stands, not a line of ours: another library's own words,
  // passed on. Needs no memory.
  virtual void pass_on(std::string_view text);

  // Trace lines ("<frames> <event>"); dropped unless the backend traces. Also called with no
  // memory to spare (the error line of error 7).
  virtual void trace(std::string_view /*event*/) {}

  // Ends the program; does not return to the caller.
  [[noreturn]] virtual void end_program(end_reason why) = 0;

  // Sound output. false: the default audio device, or, when there is none, a loopback device
  // rendered at the real pace. true: a loopback device that renders only what the backend's
  // clock hands to sound_advance_time().
  virtual bool sound_in_virtual_time() { return false; }
};

// The backend's virtual clock moved on: render exactly that much sound (fractions of a
// sample carry over). Does nothing unless the backend asked for virtual time.
void sound_advance_time(std::int64_t nanoseconds);
// Closes every sound and the audio device; handles start again from 1 afterwards.
void sound_shutdown();

// The program thread's body: runs `program`, and an allocation failure that reaches the top
// (a text, an array) is the critical error 7, reported with line 0, as where it happened is
// lost by then.
void run_program(const std::function<void()>& program);
// The critical error 7, for a backend that finds no memory for the program's thread.
[[noreturn]] void report_out_of_memory();
// An executable's main, where no critical error 7 can be reported yet: `start` runs once there
// is room for its first allocations and for a throw (half a megabyte), and what it lacks
// memory for ends it through `short_of_memory`, which gives the exit status.
template <class Start, class Short>
int start_with_room(Start start, Short short_of_memory) {
  if (!room_for(room::start)) return short_of_memory();
  try {
    return start();
  } catch (const std::bad_alloc&) {
    return short_of_memory();
  }
}

// The backend in use; set by the executable's main before run_game starts.
platform_backend& platform();
void platform_install(platform_backend* backend);

// For the backend's own thread: asks for the screen as it stands, which the program thread
// hands to live() at its next drawing operation or key read. Before a wait, a file's load or
// an error box it hands it over unasked, as the program may stay in them a while.
void screen_want_live();
