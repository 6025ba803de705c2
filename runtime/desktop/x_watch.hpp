// Ctrl+Break, which freeglut does not report: a second X connection watches the window's
// key presses for it.
#pragma once

namespace desktop {

void break_watch_start();  // for the window whose GL context is current
bool break_pressed();      // takes the events that came in; true when Ctrl+Break was among them

}  // namespace desktop
