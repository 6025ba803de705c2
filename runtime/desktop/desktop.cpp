// The desktop backend. The main thread runs the window's event loop on freeglut and owns the
// window; the program runs on a thread of its own and hands finished frames over through one
// slot, each of which the window thread draws once. Until the first, the same slot carries the
// screen as it stands, copied by the program thread when the window thread asks for it.
//
// Sections, in order:
//   helpers          the immediate end (quit); freeglut's special keys as PC scan codes
//   desktop_backend  what the program thread calls: window requests, frames, the live screen,
//                    time, keys, error boxes; what the window thread runs: the GL set-up,
//                    drawing, its loop, serving what was handed over, the boxes
//   callbacks        freeglut's and X's, the window lost before it opened, Ctrl+Break
//   main_entry       the window opened, the program thread started, the loop run
#include <GL/glew.h>
#include <GL/freeglut.h>
#include <SDL.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/prctl.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <csignal>
#include <cstdarg>
#include <cstdio>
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
#include "host.hpp"
#include "platform.hpp"
#include "runtime.hpp"
#include "scan_codes.hpp"
#include "window_x11.hpp"
#include "x_watch.hpp"

namespace desktop {

namespace {

using steady = std::chrono::steady_clock;

constexpr const char* program_name = game_name;
void (*draw_watch)(const std::uint32_t*, int, int) = nullptr;
std::atomic<bool> window_open{false};
bool gl_only = false;
// Set once a critical error is being reported: from then on every end is a failed one.
std::atomic<bool> failing{false};

// Every end is immediate: nothing of the program's needs to outlive it.
[[noreturn]] void quit(int status) {
  std::fflush(nullptr);
  std::_Exit(status);
}

// The ends the player or the system brings about (the window closed, Alt+F4, Ctrl+Break, the
// server gone): a success, unless a critical error is already ending the game.
[[noreturn]] void quit_by_request() { quit(failing.load() ? 1 : 0); }

// The box library shows its box from a child process, which also holds the game's connection
// to the X server: left behind, it would keep the box and the game's window on screen. While
// a box is being shown, a child made then dies with the game, however the game ends.
pid_t game_pid = 0;
std::atomic<bool> box_forks{false};
void box_child_dies_with_game() {
  if (!box_forks.load()) return;
  prctl(PR_SET_PDEATHSIG, SIGKILL);
  if (getppid() != game_pid) _exit(1);  // the game ended before the line above took hold
}

// The one line that stands for a critical error's box that cannot be shown.
void critical_line(const error_report& report) {
  char message[128];
  std::snprintf(message, sizeof message, "%s", report.message);
  if (message[0] >= 'A' && message[0] <= 'Z') message[0] = static_cast<char>(message[0] - 'A' + 'a');
  std::fprintf(stderr, "%s: critical error %d: %s\n", program_name, report.number, message);
}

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
  // ------------------------------------------------------------ program thread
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
    // A window that has no room to show frames would leave the game running unseen: that is
    // the program's lack of memory too, and it ends the same way, through error 7.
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

  // The box is started by the window thread; the program waits for the answer. Nothing here
  // allocates: the report may be of memory running out.
  bool error_box(const error_report& report) override {
    if (report.critical) failing = true;
    if (std::this_thread::get_id() == window_thread_) return show_box(copy_of(report));
    std::unique_lock lock(mutex_);
    box_ = copy_of(report);
    box_pending_ = true;
    box_done_ = false;
    wake_window();
    box_cv_.wait(lock, [this] { return box_done_; });
    return box_answer_;
  }

  // A runtime error's end (a critical one, or "no" in its box) is a failed one.
  [[noreturn]] void end_program(end_reason why) override { quit(why == end_reason::error ? 1 : 0); }

  // ------------------------------------------------------------ window thread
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

  // The window thread's loop: X events (keys, expose, resize, close), then whatever the
  // program thread handed over, then sleep until there is more. Until the first present the
  // live screen is asked for about every 32 ms.
  [[noreturn]] void run() {
    constexpr auto live_period = std::chrono::milliseconds(32);
    auto next_live = steady::now() + live_period;
    bool start_up_released = false;
    for (;;) {
      glutMainLoopEvent();
      if (x_watch_poll() != x_event::none) quit_by_request();  // Ctrl+Break, or the window destroyed
      serve();
      int timeout_ms = -1;
      if (!presented()) {
        auto now = steady::now();
        if (now >= next_live) {
          screen_want_live();
          next_live = now + live_period;
        }
        timeout_ms = static_cast<int>(
            std::chrono::ceil<std::chrono::milliseconds>(next_live - now).count());
      } else if (!start_up_released) {
        // Start-up is over: what it held for a while (the decoding of the pictures and
        // sounds) goes back to the system.
        malloc_trim(0);
        start_up_released = true;
      }
      if (wake_fd_ < 0 && timeout_ms < 0) timeout_ms = 5;  // no way to be woken: look often
      wait_for_window(wake_fd_, timeout_ms);
    }
  }

  // Window requests, error boxes and the newest frame handed over: uploaded and drawn once.
  void serve() {
    std::uint64_t count = 0;
    while (read(wake_fd_, &count, sizeof count) > 0) {
    }
    bool show = false;
    int width = 0, height = 0;
    std::string title;
    bool title_changed = false, go_fullscreen = false, box = false;
    {
      std::lock_guard lock(mutex_);
      title_changed = std::exchange(title_changed_, false);
      if (title_changed) title = title_;
      go_fullscreen = std::exchange(fullscreen_wanted_, false);
      box = box_pending_;
      if (frame_new_) {
        std::swap(frame_, shown_);
        width = frame_width_;
        height = frame_height_;
        frame_new_ = false;
        show = true;
      }
    }
    if (title_changed) glutSetWindowTitle(title.c_str());
    if (go_fullscreen) glutFullScreen();
    if (show) {
      upload(shown_, width, height);
      display();
      if (draw_watch) draw_watch((direct_ ? drawn_ : shown_).data(), width, height);
    }
    if (box && !box_showing_.load()) start_box();
  }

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

  // The box is shown from a thread of its own, so that the window goes on being drawn and
  // closing it still ends the game while the box waits; with no room for that thread, from
  // this one.
  void start_box() {
    box_showing_ = true;
    try {
      std::thread([this] { answer_box(); }).detach();
    } catch (const std::exception&) {
      answer_box();
    }
  }

  void answer_box() {
    box_request request;
    {
      std::lock_guard lock(mutex_);
      request = box_;
    }
    bool yes = show_box(request);
    {
      std::lock_guard lock(mutex_);
      box_pending_ = false;
      box_done_ = true;
      box_answer_ = yes;
      box_showing_ = false;
    }
    box_cv_.notify_all();
  }

  // A report copied into fixed room, as the program thread cannot count on memory for it.
  struct box_request {
    char title[384] = "";
    char text[512] = "";
    error_report report;  // its texts are the two above, once on the window side
  };

  static box_request copy_of(const error_report& report) {
    box_request request;
    std::snprintf(request.title, sizeof request.title, "%.*s", static_cast<int>(report.title.size()),
                  report.title.data());
    std::snprintf(request.text, sizeof request.text, "%.*s", static_cast<int>(report.text.size()),
                  report.text.data());
    request.report = report;
    request.report.title = {};
    request.report.text = {};
    return request;
  }

  static bool show_box(const box_request& request) {
    const error_report& report = request.report;
    const char* why = "no room for it";
    int hit = -1;
    int shown = -1;
    if (room_for(room::error_box)) {
      SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
      const SDL_MessageBoxButtonData yes_no[] = {
          {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
          {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"}};
      const SDL_MessageBoxButtonData ok[] = {
          {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT | SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 1, "OK"}};
      SDL_MessageBoxData data{};
      data.flags = SDL_MESSAGEBOX_ERROR | SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
      data.title = request.title;
      data.message = request.text;
      data.numbuttons = report.critical ? 1 : 2;
      data.buttons = report.critical ? ok : yes_no;
      box_forks = true;
      shown = SDL_ShowMessageBox(&data, &hit);
      box_forks = false;
      if (shown != 0) why = SDL_GetError();
    }
    if (shown == 0) return hit == 1;
    // No box could be shown: the report still reaches the player. A critical error ends the
    // game all the same; any other lets it go on.
    if (report.critical) {
      critical_line(report);
    } else {
      std::fprintf(stderr, "%s: no error box (%s)\n%s\n%s\n", program_name, why, request.title, request.text);
    }
    return true;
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
  box_request box_;
  bool box_pending_ = false, box_done_ = false, box_answer_ = false;
  std::condition_variable box_cv_;
  std::atomic<bool> box_showing_{false};  // started and not yet answered
  std::atomic<bool> window_short_{false};  // the window thread found no room to draw
  std::array<std::atomic<bool>, 256> held_{};

  // Window thread only.
  std::vector<colour32> shown_;
  GLuint texture_ = 0;
  int texture_width_ = 0, texture_height_ = 0;
  int window_width_ = 0, window_height_ = 0;
  int wake_fd_ = -1;  // written by the program thread, read by the window thread
  bool direct_ = false;  // drawn without OpenGL (see direct_drawing_fits)
  std::vector<colour32> drawn_;
  int drawn_width_ = 0, drawn_height_ = 0;

  std::thread::id window_thread_{};

  // Program thread only.
  frame_pace pace_;
};

desktop_backend* backend = nullptr;

void on_display() { backend->display(); }
void on_reshape(int w, int h) { backend->reshape(w, h); }
void on_key(unsigned char c, int, int) { backend->key_typed(c); }
void on_key_up(unsigned char c, int, int) { backend->key_released(c); }
void on_special(int key, int, int) { backend->special_typed(key); }
void on_close() { quit_by_request(); }

// Once the window exists, losing it (or the server) is the window closing.
[[noreturn]] void window_lost(const char* why) {
  if (window_open.load()) quit_by_request();
  std::fprintf(stderr, "%s: cannot open the game's window: %s\n", program_name, why);
  quit(1);
}

void on_glut_error(const char* format, va_list args) {
  char message[512];
  std::vsnprintf(message, sizeof message, format, args);
  window_lost(message);
}

void on_x_gone() { window_lost("the X server refused it"); }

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

namespace {

// Before the window opens: one line.
int out_of_memory_at_start() {
  std::fprintf(stderr, "%s: out of memory\n", program_name);
  return 1;
}

int run_desktop(void (*program)()) {
  const char* display = std::getenv("DISPLAY");
  if (!display || !*display) {
    std::fprintf(stderr, "%s: no display to open the game's window on (DISPLAY is not set)\n",
                 program_name);
    return 1;
  }
  game_pid = getpid();
  pthread_atfork(nullptr, nullptr, box_child_dies_with_game);
  // Mesa's software renderer would start a worker thread a core when the GL context is made,
  // with address space to match; the game never draws through it there (see direct drawing).
  // A player's own setting is kept.
  setenv("LP_NUM_THREADS", "0", 0);
  // Xlib's own handlers would call exit while the program, sound and drawing threads run.
  x_handlers_install(on_x_gone);
  // A write to a server that has gone must reach the I/O error handler above, not kill the
  // process with SIGPIPE.
  std::signal(SIGPIPE, SIG_IGN);
  glutInitErrorFunc(on_glut_error);
  // The game takes nothing from its command line; freeglut would read X toolkit options
  // (-display, -geometry, -iconic, ...) from it.
  int glut_argc = 1;
  char glut_name[] = "grimwatch";
  char* glut_argv[] = {glut_name, nullptr};
  // The X and GL libraries do not survive their allocations failing: short of room for them,
  // the game says so itself.
  if (!room_for(room::x_libraries)) return out_of_memory_at_start();
  glutInit(&glut_argc, glut_argv);
  glutInitDisplayMode(GLUT_RGBA | GLUT_DOUBLE);
  glutInitWindowPosition(0, 0);
  glutInitWindowSize(960, 480);
  if (!room_for(room::window)) return out_of_memory_at_start();
  glutCreateWindow(program_name);
  window_open = true;
  if (glewInit() != GLEW_OK)
    std::fprintf(stderr, "%s: GLEW found no OpenGL entry points; trying without\n", program_name);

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
  return start_with_room([&] { return run_desktop(program); }, [] {
    if (window_open.load()) report_out_of_memory();  // the box, shown by the window thread
    return out_of_memory_at_start();
  });
}

}  // namespace desktop
