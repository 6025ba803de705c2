// The window thread's own ties to X and GLX, kept apart for the same reason as x_watch.cpp:
// vertical sync, the wait for something to do, and drawing without OpenGL where it would draw
// in software.
#pragma once

#include <cstdint>

namespace desktop {

// Asks for swaps in step with the display's refresh, where the driver offers it; for the
// window whose GL context is current.
void request_vsync();

// Sleeps until an X event is there for freeglut or for the break watch, `wake_fd` can be read,
// or `timeout_ms` has passed (negative: no limit).
void wait_for_window(int wake_fd, int timeout_ms);

// Where OpenGL renders in software, stretching a frame here and putting it straight on the
// window costs about a quarter of a textured quad. True when the current GL context's
// window is to be drawn that way: a software renderer and a 24-bit true-colour window.
bool direct_drawing_fits();

// Stretches `pixels` (0xAARRGGBB, width x height) over the whole window, nearest pixel,
// aspect not kept, and puts the result on it. False when there was no memory for the
// window's picture, which then stays as it was.
bool direct_draw(const std::uint32_t* pixels, int width, int height, int window_width,
                 int window_height);

}  // namespace desktop
