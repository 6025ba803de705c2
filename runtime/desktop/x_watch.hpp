// The game's own watch on the X server, which freeglut leaves out: Ctrl+Break, the window
// destroyed under it, and the errors that mean the window or the server went away.
#pragma once

namespace desktop {

// From now on every X error and a lost connection, on any of the program's connections,
// call `gone` with what happened (it must not return), in place of Xlib's exit while other
// threads run.
void x_handlers_install(void (*gone)(const char* why));

// A second connection watching the window whose GL context is current.
void x_watch_start();
enum class x_event { none, break_key, window_gone };
// Takes the events that came in: whether Ctrl+Break or the window's destruction was among them.
x_event x_watch_poll();
int x_watch_fd();  // the watch's connection, to wait on; -1 without one

}  // namespace desktop
