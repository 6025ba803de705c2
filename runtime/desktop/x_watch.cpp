// The watch on the X server, kept apart from the rest of the backend: Xlib's macros clash
// with everything.
#include "x_watch.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <unistd.h>

namespace desktop {

namespace {

Display* watch = nullptr;
Window watched = 0;
void (*on_gone)(const char*) = nullptr;

// A protocol error here means a request named something that is gone, the window first of all.
int x_error(Display*, XErrorEvent*) {
  on_gone("the X server refused a request");
  return 0;
}

int x_io_error(Display*) {
  on_gone("the connection to the X server failed");
  return 0;
}

}  // namespace

void x_handlers_install(void (*gone)(const char*)) {
  on_gone = gone;
  XSetErrorHandler(x_error);
  XSetIOErrorHandler(x_io_error);
}

namespace {

// Opening a connection takes two descriptors at once (its socket and the authority file);
// short of them Xlib would say so on standard error, so the game goes without the watch.
bool two_descriptors_free() {
  int first = open("/dev/null", O_RDONLY | O_CLOEXEC);
  int second = first >= 0 ? open("/dev/null", O_RDONLY | O_CLOEXEC) : -1;
  if (first >= 0) close(first);
  if (second >= 0) close(second);
  return second >= 0;
}

}  // namespace

void x_watch_start() {
  GLXDrawable window = glXGetCurrentDrawable();
  if (!window || !two_descriptors_free()) return;
  watch = XOpenDisplay(nullptr);
  if (!watch) return;
  watched = window;
  // Key presses may be selected by any number of clients; freeglut keeps its own. Freeglut
  // passes over a DestroyNotify, so the watch takes it.
  XSelectInput(watch, window, KeyPressMask | StructureNotifyMask);
  XFlush(watch);
}

x_event x_watch_poll() {
  x_event seen = x_event::none;
  while (watch && XPending(watch) > 0) {
    XEvent event;
    XNextEvent(watch, &event);
    if (event.type == DestroyNotify && event.xdestroywindow.window == watched) return x_event::window_gone;
    if (event.type != KeyPress) continue;
    char text[8];
    KeySym typed = NoSymbol;
    XLookupString(&event.xkey, text, sizeof text, &typed, nullptr);
    bool control = (event.xkey.state & ControlMask) != 0;
    if (typed == XK_Break || (control && XLookupKeysym(&event.xkey, 0) == XK_Pause)) seen = x_event::break_key;
  }
  return seen;
}

int x_watch_fd() { return watch ? ConnectionNumber(watch) : -1; }

}  // namespace desktop
