// The desktop's error boxes: SDL2's message box on a thread made at start, the box's child
// tied to the game, and the one line that stands for a box that cannot be shown.
//
// Sections, in order:
//   slot      the hand-over of one request and its answer
//   box       the box shown, or its report on standard error
//   thread    the box's thread, its room and the fork handler, made at start
#include "error_box.hpp"

#include <SDL.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

#include <csignal>
#include <cstdio>

#include "messages.hpp"

namespace desktop {

// ---------------------------------------------------------------- slot
box_request box_request_of(const error_report& report) {
  box_request request;
  std::snprintf(request.title, sizeof request.title, "%.*s", static_cast<int>(report.title.size()),
                report.title.data());
  std::snprintf(request.text, sizeof request.text, "%.*s", static_cast<int>(report.text.size()),
                report.text.data());
  request.number = report.number;
  request.message = report.message;
  request.critical = report.critical;
  return request;
}

box_slot::ticket box_slot::submit(const box_request& request) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return collected_ == submitted_; });
  request_ = request;
  ticket t = ++submitted_;
  lock.unlock();
  changed_.notify_all();
  return t;
}

bool box_slot::wait_answer(ticket t) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this, t] { return answered_ == t; });
  collected_ = t;
  bool yes = yes_;
  lock.unlock();
  changed_.notify_all();
  return yes;
}

bool box_slot::answered(ticket t, bool& yes) {
  {
    std::lock_guard lock(mutex_);
    if (answered_ != t) return false;
    collected_ = t;
    yes = yes_;
  }
  changed_.notify_all();
  return true;
}

box_slot::ticket box_slot::take(box_request& request) {
  std::unique_lock lock(mutex_);
  changed_.wait(lock, [this] { return taken_ != submitted_; });
  taken_ = submitted_;
  request = request_;
  return taken_;
}

void box_slot::answer(ticket t, bool yes) {
  {
    std::lock_guard lock(mutex_);
    answered_ = t;
    yes_ = yes;
  }
  changed_.notify_all();
}

namespace {

box_slot slot;

// ---------------------------------------------------------------- box
// The library shows its box from a child process, which also holds the game's connection to
// the X server: left behind, it would keep the box and the game's window on screen. A child
// that the box's thread makes while it shows a box dies with the game, however that ends.
pid_t game_pid = 0;
thread_local bool showing = false;
void box_child_dies_with_game() {
  if (!showing) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != game_pid) _exit(1);  // the game ended before the line above took hold
}

// Address space kept for the library's side of a box, given back to it as the box goes up.
void* kept_room = nullptr;
bool keep_room() {
  void* room = mmap(nullptr, room::error_box, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  kept_room = room == MAP_FAILED ? nullptr : room;
  return kept_room != nullptr;
}
void give_room_back() {
  if (kept_room) munmap(kept_room, room::error_box);
  kept_room = nullptr;
}

// The one line that stands for a critical error's box that cannot be shown.
void critical_line(const box_request& request) {
  char message[128];
  std::snprintf(message, sizeof message, "%s", request.message);
  if (message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
  say_formatted("critical error %d: %s", request.number, message);
}

bool show(const box_request& request) {
  const SDL_MessageBoxButtonData yes_no[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
      {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
  const SDL_MessageBoxButtonData ok[] = {
      {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
  SDL_MessageBoxData data{};
  data.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
  data.title = request.title;
  data.message = request.text;
  data.numbuttons = request.critical ? 1 : 2;
  data.buttons = request.critical ? ok : yes_no;
  int hit = -1;
  give_room_back();
  showing = true;
  int shown = SDL_ShowMessageBox(&data, &hit);
  showing = false;
  keep_room();  // for the next box; without it, that one has what there is
  if (shown == 0) return hit == 1;
  // No box could be shown: the report still reaches the player. A critical error ends the
  // game all the same; any other lets it go on.
  if (request.critical) {
    critical_line(request);
  } else {
    say_formatted("no error box (%s)\n%s\n%s", SDL_GetError(), request.title, request.text);
  }
  return true;
}

// ---------------------------------------------------------------- thread
void* box_thread(void*) {
  SDL_ClearError();  // the library's error text has room of its own in each thread: made now
  for (;;) {
    box_request request;
    box_slot::ticket t = slot.take(request);
    slot.answer(t, show(request));
  }
}

// Enough for the library's side of a box; its child runs on a copy of this stack.
constexpr std::size_t box_stack = std::size_t{1} << 20;

}  // namespace

bool box_start() {
  game_pid = getpid();
  if (pthread_atfork(nullptr, nullptr, box_child_dies_with_game) != 0) return false;
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");  // the game keeps its own
  if (!keep_room()) return false;
  pthread_attr_t attributes;
  if (pthread_attr_init(&attributes) != 0) return false;
  pthread_attr_setstacksize(&attributes, box_stack);
  pthread_attr_setdetachstate(&attributes, PTHREAD_CREATE_DETACHED);
  pthread_t thread;
  bool started = pthread_create(&thread, &attributes, box_thread, nullptr) == 0;
  pthread_attr_destroy(&attributes);
  return started;
}

bool box_show(const box_request& request) { return slot.wait_answer(slot.submit(request)); }
box_slot::ticket box_submit(const box_request& request) { return slot.submit(request); }
bool box_answered(box_slot::ticket t, bool& yes) { return slot.answered(t, yes); }

}  // namespace desktop
