// The desktop backend. The main thread runs the window's event loop on freeglut and owns the
// window; the program runs on a thread of its own and hands finished frames over through one
// slot, each of which the window thread draws once. Until the first, the same slot carries the
// screen as it stands, copied by the program thread when the window thread asks for it. Error
// boxes are shown by a thread of their own (error_box.cpp).
//
// Sections, in order:
//   helpers          the immediate end (quit); freeglut's special keys as PC scan codes
//   program thread   what the program calls: window requests, frames, the live screen, time,
//                    keys, error boxes, messages, the end
//   window thread    the GL set-up, drawing, its loop, serving what was handed over
//   callbacks        freeglut's and X's, the window lost, Ctrl+Break
//   main_entry       the streams and the heap made safe, the window opened, the box's and the
//                    program's threads started, the loop run
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <malloc.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <exception>
#include <filesystem>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "desktop.hpp"
#include "error_box.hpp"
#include "host.hpp"
#include "messages.hpp"
#include "platform.hpp"
#include "runtime.hpp"
#include "scan_codes.hpp"
#include "window_x11.hpp"
#include "x_watch.hpp"

namespace desktop {

namespace {

// ---------------------------------------------------------------- helpers
using steady = std::chrono::steady_clock;

void (*draw_watch)(const std::uint32_t*, int, int) = nullptr;
std::atomic<bool> window_open{false};
// Set by the window thread once it has drawn a presented frame: from then on the X server
// going is an end like the window closing, before it a start that failed.
std::atomic<bool> first_frame_drawn{false};
bool gl_only = false;
// Set once a critical error is being reported: from then on every end is a failed one.
std::atomic<bool> failing{false};

// Every end is immediate: nothing of the program's needs to outlive it, and nothing is
// flushed, as a stream nobody reads would hold the end up.
[[noreturn]] void quit(int status) { std::_Exit(status); }

// The ends the player or the system brings about (the window closed, Alt+F4, Ctrl+Break, the
// server gone): a success, unless a critical error is already ending the game.
[[noreturn]] void quit_by_request() { quit(failing.load() ? 1 : 0); }

// PC scan codes of the keys that freeglut reports as special.
int scan_code_of(int glut_key) {
  switch (glut_key) {
    case GLUT_KEY_F1: return scan_code::f1;
    case GLUT_KEY_F2: return scan_code::f2;
    case GLUT_KEY_F3: return scan_code::f3;
    case GLUT_KEY_F4: return scan_code::f4;
    case GLUT_KEY_F5: return scan_code::f5;
    case GLUT_KEY_F6: return scan_code::f6;
    case GLUT_KEY_F7: return scan_code::f7;
    case GLUT_KEY_F8: return scan_code::f8;
    case GLUT_KEY_F9: return scan_code::f9;
    case GLUT_KEY_F10: return scan_code::f10;
    case GLUT_KEY_F11: return scan_code::f11;
    case GLUT_KEY_F12: return scan_code::f12;
    case GLUT_KEY_UP: return scan_code::up;
    case GLUT_KEY_DOWN: return scan_code::down;
    case GLUT_KEY_LEFT: return scan_code::left;
    case GLUT_KEY_RIGHT: return scan_code::right;
    case GLUT_KEY_HOME: return scan_code::home;
    case GLUT_KEY_END: return scan_code::end;
    case GLUT_KEY_PAGE_UP: return scan_code::page_up;
    case GLUT_KEY_PAGE_DOWN: return scan_code::page_down;
    case GLUT_KEY_INSERT: return scan_code::insert;
    case GLUT_KEY_DELETE: return scan_code::del;
    default: return 0;  // modifiers and the like give no key
  }
}

class desktop_backend final : public platform_backend {
 public:
  // ---------------------------------------------------------------- program thread
  void set_title(const std::string& title) override {
    {
      std::lock_guard lock(mutex_);
      title_ = title;
      title_changed_ = true;
    }
    wake_window();
  }

  void fullscreen() override {
    {
      std::lock_guard lock(mutex_);
      fullscreen_wanted_ = true;
    }
    wake_window();
  }

  void present(const colour32* pixels, int width, int height) override {
    // A window thread that found no room for what it does would leave the game running
    // unseen: that is the program's lack of memory too, and it ends the same way, through
    // error 7, reported here on the program's own thread.
    if (window_short_.load()) throw std::bad_alloc();
    if (!pixels || width <= 0 || height <= 0) return;
    {
      std::lock_guard lock(mutex_);
      frame_.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      frame_width_ = width;
      frame_height_ = height;
      frame_new_ = true;
      presented_ = true;
    }
    wake_window();
  }

  void live(const colour32* pixels, int width, int height) override {
    if (!pixels || width <= 0 || height <= 0) return;
    {
      std::lock_guard lock(mutex_);
      if (presented_) return;  // a presented frame wins over a live one
      try {
        frame_.assign(pixels, pixels + static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
      } catch (const std::bad_alloc&) {
        return;  // no room for a copy this time; the program reports its own lack
      }
      frame_width_ = width;
      frame_height_ = height;
      frame_new_ = true;
    }
    wake_window();
  }

  double clock_seconds() override { return wall_clock_seconds(); }
  void limit_rate(std::int32_t per_second) override { pace_.wait(per_second); }
  // A close during the wait ends the whole process from the window thread.
  void delay_seconds(double seconds) override { sleep_seconds(seconds); }

  bool key_pop(std::string& key) override {
    std::lock_guard lock(mutex_);
    if (keys_.empty()) return false;
    key = std::move(keys_.front());
    keys_.pop_front();
    return true;
  }

  bool key_held(std::int32_t code) override {
    return code >= 0 && code < 256 && held_[static_cast<std::size_t>(code)].load();
  }

  // The box's thread shows the box while the window thread goes on drawing the window, whose
  // close ends the game at any moment. Nothing here allocates: the report may be of memory
  // running out.
  bool error_box(const error_report& report) override {
    if (report.critical) failing = true;
    const box_request request = box_request_of(report);
    if (std::this_thread::get_id() != window_thread_) return box_show(request);
    // Raised on the window thread, as the program's thread could not be made: the window is
    // served here until the answer comes (with nothing presented, each turn waits 32 ms at most).
    const box_slot::ticket ticket = box_submit(request);
    for (bool yes = false;;) {
      if (box_answered(ticket, yes)) return yes;
      step();
    }
  }

  void message(std::string_view text) override { say(text); }
  void pass_on(std::string_view text) override { desktop::pass_on(text); }

  // A runtime error's end (a critical one, or "no" in its box) is a failed one.
  [[noreturn]] void end_program(end_reason why) override { quit(why == end_reason::error ? 1 : 0); }

  // ---------------------------------------------------------------- window thread
  void set_up_gl() {
    window_thread_ = std::this_thread::get_id();
    wake_fd_ = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    request_vsync();
    direct_ = !gl_only && direct_drawing_fits();
    glGenTextures(1, &texture_);
    glBindTexture(GL_TEXTURE_2D, texture_);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_REPLACE);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glDisable(GL_BLEND);
    glDisable(GL_DEPTH_TEST);
  }

  void reshape(int width, int height) {
    window_width_ = width;
    window_height_ = height;
    glViewport(0, 0, width, height);
  }

  // The newest picture stretched over the whole window, aspect not kept; it covers every
  // pixel, so only a window with no picture yet is cleared.
  void display() {
    if (direct_) {
      if (!direct_draw(drawn_.data(), drawn_width_, drawn_height_, window_width_, window_height_))
        window_short_ = true;
      return;
    }
    if (texture_width_ <= 0) {
      glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
      glClear(GL_COLOR_BUFFER_BIT);
    } else {
      glEnable(GL_TEXTURE_2D);
      glBindTexture(GL_TEXTURE_2D, texture_);
      glBegin(GL_QUADS);
      glTexCoord2f(0.0f, 0.0f);
      glVertex2f(-1.0f, 1.0f);
      glTexCoord2f(1.0f, 0.0f);
      glVertex2f(1.0f, 1.0f);
      glTexCoord2f(1.0f, 1.0f);
      glVertex2f(1.0f, -1.0f);
      glTexCoord2f(0.0f, 1.0f);
      glVertex2f(-1.0f, -1.0f);
      glEnd();
    }
    glutSwapBuffers();
  }

  [[noreturn]] void run() {
    for (;;) step();
  }

  // One turn of the window thread's loop: X events (keys, expose, resize, close), then
  // whatever the program thread handed over, then sleep until there is more. Until the first
  // present the live screen is asked for about every 32 ms. A shortage of memory here is
  // the program's to report, at its next present.
  void step() {
    constexpr auto live_period = std::chrono::milliseconds(32);
    try {
      glutMainLoopEvent();
      if (x_watch_poll() != x_event::none) quit_by_request();  // Ctrl+Break, or the window destroyed
      serve();
    } catch (const std::bad_alloc&) {
      window_short_ = true;
    }
    int timeout_ms = -1;
    if (!presented()) {
      auto now = steady::now();
      if (now >= next_live_) {
        screen_want_live();
        next_live_ = now + live_period;
      }
      timeout_ms = static_cast<int>(std::chrono::ceil<std::chrono::milliseconds>(next_live_ - now).count());
    } else if (!start_up_released_) {
      // Start-up is over: what it held for a while (the decoding of the pictures and sounds)
      // goes back to the system.
      malloc_trim(0);
      start_up_released_ = true;
    }
    if (wake_fd_ < 0 && timeout_ms < 0) timeout_ms = 5;  // no way to be woken: look often
    wait_for_window(wake_fd_, timeout_ms);
  }

  // Window requests and the newest frame handed over: uploaded and drawn once.
  void serve() {
    std::uint64_t count = 0;
    while (read(wake_fd_, &count, sizeof count) > 0) {
    }
    bool show = false, presented_frame = false;
    int width = 0, height = 0;
    bool title_changed = false, go_fullscreen = false;
    {
      std::lock_guard lock(mutex_);
      title_changed = std::exchange(title_changed_, false);
      if (title_changed) std::swap(title_, title_shown_);
      go_fullscreen = std::exchange(fullscreen_wanted_, false);
      if (frame_new_) {
        std::swap(frame_, shown_);
        width = frame_width_;
        height = frame_height_;
        frame_new_ = false;
        show = true;
        presented_frame = presented_;  // once presented, live() hands over nothing
      }
    }
    if (title_changed) glutSetWindowTitle(title_shown_.c_str());
    if (go_fullscreen) glutFullScreen();
    if (show) {
      upload(shown_, width, height);
      display();
      if (presented_frame) first_frame_drawn = true;
      if (draw_watch) draw_watch((direct_ ? drawn_ : shown_).data(), width, height);
    }
  }

  void window_short() { window_short_ = true; }

  void key_typed(unsigned char c) {
    held_[c] = true;
    push_key(c == 127 ? extended_key(scan_code::del) : std::string(1, static_cast<char>(c)));
  }
  void key_released(unsigned char c) { held_[c] = false; }
  void special_typed(int key) {
    if (key == GLUT_KEY_F4 && (glutGetModifiers() & GLUT_ACTIVE_ALT)) quit_by_request();
    if (int code = scan_code_of(key)) push_key(extended_key(code));
  }

 private:
  void wake_window() {
    std::uint64_t one = 1;
    if (write(wake_fd_, &one, sizeof one) < 0) {
      // Already woken many times over: the window thread looks at everything when it runs.
    }
  }

  bool presented() {
    std::lock_guard lock(mutex_);
    return presented_;
  }

  void push_key(std::string key) {
    std::lock_guard lock(mutex_);
    try {
      keys_.push_back(std::move(key));
    } catch (const std::bad_alloc&) {
      // A key with no room in the buffer is lost, as on a full keyboard buffer.
    }
  }

  // Direct drawing stretches at draw time, so it keeps the picture: it takes the buffer over
  // and hands back its old one for the next frame to be written into.
  void upload(std::vector<colour32>& picture, int width, int height) {
    if (direct_) {
      std::swap(picture, drawn_);
      drawn_width_ = width;
      drawn_height_ = height;
      return;
    }
    const colour32* pixels = picture.data();
    glBindTexture(GL_TEXTURE_2D, texture_);
    if (width != texture_width_ || height != texture_height_) {
      glTexImage2D(GL_TEXTURE_2D, 0, GL_RGB8, width, height, 0, GL_BGRA,
                   GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
      if (glGetError() == GL_OUT_OF_MEMORY) window_short_ = true;
      texture_width_ = width;
      texture_height_ = height;
    } else {
      glTexSubImage2D(GL_TEXTURE_2D, 0, 0, 0, width, height, GL_BGRA,
                      GL_UNSIGNED_INT_8_8_8_8_REV, pixels);
    }
  }

  std::mutex mutex_;
  // Program to window: guarded by mutex_.
  std::string title_;
  bool title_changed_ = false;
  bool fullscreen_wanted_ = false;
  std::vector<colour32> frame_;
  int frame_width_ = 0, frame_height_ = 0;
  bool frame_new_ = false;
  bool presented_ = false;
  std::deque<std::string> keys_;
  std::atomic<bool> window_short_{false};  // the window thread found no room for its work
  std::array<std::atomic<bool>, 256> held_{};

  // Window thread only.
  std::string title_shown_;
  std::vector<colour32> shown_;
  GLuint texture_ = 0;
  int texture_width_ = 0, texture_height_ = 0;
  int window_width_ = 0, window_height_ = 0;
  int wake_fd_ = -1;  // written by the program thread, read by the window thread
  bool direct_ = false;  // drawn without OpenGL (see direct_drawing_fits)
  std::vector<colour32> drawn_;
  int drawn_width_ = 0, drawn_height_ = 0;
  steady::time_point next_live_ = steady::now() + std::chrono::milliseconds(32);
  bool start_up_released_ = false;

  std::thread::id window_thread_{};

  // Program thread only.
  frame_pace pace_;
};

desktop_backend* backend = nullptr;

// ---------------------------------------------------------------- callbacks
// Freeglut's C frames are not to be unwound: what would throw out of a callback is caught in
// it and left for the program thread to report.
template <typename Call>
void guarded(Call call) {
  try {
    call();
  } catch (const std::bad_alloc&) {
    backend->window_short();
  }
}
void on_display() { guarded([] { backend->display(); }); }
void on_reshape(int w, int h) { backend->reshape(w, h); }
void on_key(unsigned char c, int, int) { guarded([c] { backend->key_typed(c); }); }
void on_key_up(unsigned char c, int, int) { backend->key_released(c); }
void on_special(int key, int, int) { guarded([key] { backend->special_typed(key); }); }
void on_close() { quit_by_request(); }

// The window or the server lost (an X error, the connection gone, freeglut failing). Once a
// frame has been shown this is the window closing; before, the start failed, whatever the
// cause (a failed allocation inside Xlib reads as a lost connection too).
[[noreturn]] void window_lost(const char* why) {
  if (first_frame_drawn.load()) quit_by_request();
  if (window_open.load())
    say_formatted("the game's window was lost before its first frame: %s", why);
  else
    say_formatted("cannot open the game's window: %s", why);
  quit(1);
}

void on_glut_error(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  window_lost(message);
}

// Ctrl+Break reaches a terminal as an interrupt; it ends the program like a close.
void on_interrupt(int) { std::_Exit(failing.load() ? 1 : 0); }

void change_to_executable_folder() {
  std::string self = executable_path();
  std::error_code ec;
  if (!self.empty()) std::filesystem::current_path(std::filesystem::path(self).parent_path(), ec);
}

}  // namespace

void always_draw_with_gl() { gl_only = true; }
void watch_draws(void (*drawn)(const std::uint32_t* pixels, int width, int height)) { draw_watch = drawn; }

// ---------------------------------------------------------------- main_entry
namespace {

// Short of memory before the program's thread runs: one line.
[[noreturn]] void out_of_memory_at_start() {
  say("out of memory");
  quit(1);
}

// Mesa's software renderer would start a worker thread a core when the GL context is made,
// with address space to match; the game never draws through it there (see direct drawing).
// A player's own setting is kept, but one set empty counts as none.
void renderer_without_idle_threads() {
  const char* threads = std::getenv("LP_NUM_THREADS");
  if (!threads || !*threads) setenv("LP_NUM_THREADS", "0", 1);
}

int run_desktop(void (*program)()) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    say("no display to open the game's window on (DISPLAY is not set)");
    return 1;
  }
  renderer_without_idle_threads();
  // Xlib's own handlers would call exit while the program, sound and drawing threads run.
  x_handlers_install(window_lost);
  glutInitErrorFunc(on_glut_error);
  // The game takes nothing from its command line; freeglut would read X toolkit options
  // (-display, -geometry, -iconic, ...) from it.
  int glut_argc = 1;
  std::array<char, 16> glut_name{};
  std::snprintf(glut_name.data(), glut_name.size(), "%s", game_name);
  char* glut_argv[] = {glut_name.data(), nullptr};
  // The X and GL libraries do not survive their allocations failing: short of room for them,
  // the game says so itself.
  if (!room_for(room::x_libraries)) out_of_memory_at_start();
  glutInit(&glut_argc, glut_argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(960, 480);
  if (!room_for(room::window)) out_of_memory_at_start();
  glutCreateWindow(game_name);
  window_open = true;
  if (glewInit() != GLEW_OK) say("GLEW found no OpenGL entry points; trying without");

  x_watch_start();

  static desktop_backend the_backend;
  backend = &the_backend;
  backend->set_up_gl();
  glutDisplayFunc(on_display);
  glutReshapeFunc(on_reshape);
  glutKeyboardFunc(on_key);
  glutKeyboardUpFunc(on_key_up);
  glutSpecialFunc(on_special);
  glutCloseFunc(on_close);
  glutIgnoreKeyRepeat(1);
  std::signal(SIGINT, on_interrupt);
  std::signal(SIGTERM, on_interrupt);
  // Made now, so that an error finds its box ready, whatever is left by then.
  if (!box_start()) out_of_memory_at_start();

  change_to_executable_folder();
  platform_install(backend);
  try {
    std::thread([program] {
      num_setup_thread();
      run_program(program);
      platform().end_program(end_reason::escape);
    }).detach();
  } catch (const std::exception&) {  // no memory for the program's thread (system_error, bad_alloc)
    report_out_of_memory();
  }

  backend->run();
}

}  // namespace

int main_entry(int, char**, void (*program)()) {
  // Closed standard streams would be taken by the X connection or a file; a write to a pipe
  // nobody reads, or to a server that has gone, must fail instead of killing the game.
  standard_streams_open();
  std::signal(SIGPIPE, SIG_IGN);
  messages_open();
  // One heap for every thread: each arena of its own reserves 64 MB of address space, so
  // that what is left under a limit would depend on which thread allocated first.
  mallopt(M_ARENA_MAX, 1);
  return start_with_room([&] { return run_desktop(program); }, []() -> int { out_of_memory_at_start(); });
}

}  // namespace desktop
