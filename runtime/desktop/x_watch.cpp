// Kept apart from the rest of the backend: Xlib's macros clash with everything.
#include "break_key.hpp"

#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace desktop {

namespace {
Display* watch = nullptr;
}

void break_watch_start() {
  GLXDrawable window = glXGetCurrentDrawable();
  if (!window) return;
  watch = XOpenDisplay(nullptr);
  if (!watch) return;
  // Key presses may be selected by any number of clients; freeglut keeps its own.
  XSelectInput(watch, window, KeyPressMask);
  XFlush(watch);
}

bool break_pressed() {
  bool pressed = false;
  while (watch && XPending(watch) > 0) {
    XEvent event;
    XNextEvent(watch, &event);
    if (event.type != KeyPress) continue;
    char text[8];
    KeySym typed = NoSymbol;
    XLookupString(&event.xkey, text, sizeof text, &typed, nullptr);
    bool control = (event.xkey.state & ControlMask) != 0;
    if (typed == XK_Break || (control && XLookupKeysym(&event.xkey, 0) == XK_Pause))
      pressed = true;
  }
  return pressed;
}

}  // namespace desktop
