// The desktop's error boxes: SDL2's message box, shown from a thread of its own that is made
// while the game starts, so that nothing need be made when an error comes; the box's child
// process tied to the game; and the one line that stands for a box that cannot be shown.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "platform.hpp"

namespace desktop {

// A report copied into fixed room, as whoever raises it cannot count on memory for it.
struct box_request {
  char title[384] = "";
  char text[512] = "";
  int number = 0;
  const char* message = "";  // error_message(number): static text
  bool critical = false;
};
box_request box_request_of(const error_report& report);

// The hand-over between whoever raises an error and the thread that shows its box. One
// request is out at a time; it is taken once, and its answer goes back to its own asker,
// who collects it before the next request goes out.
class box_slot {
 public:
  using ticket = std::uint64_t;

  // The asker's side. submit waits while another request is out.
  ticket submit(const box_request& request);
  bool wait_answer(ticket t);
  bool answered(ticket t, bool& yes);  // without waiting; collects the answer when there

  // The shower's side: waits for a request and takes it; then gives its answer.
  ticket take(box_request& request);
  void answer(ticket t, bool yes);

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  box_request request_;
  ticket submitted_ = 0, taken_ = 0, answered_ = 0, collected_ = 0;
  bool yes_ = false;
};

// While the game starts: the box's thread, the room its library needs and the tie of its
// child to the game. False when there is no room for them.
bool box_start();

// Shows the box from the box's thread; true for "yes" (OK counts as yes). box_show waits for
// the answer; a thread that must go on meanwhile submits and then looks for the answer.
bool box_show(const box_request& request);
box_slot::ticket box_submit(const box_request& request);
bool box_answered(box_slot::ticket t, bool& yes);

}  // namespace desktop
