// The desktop backend: a freeglut window on the main thread, the program on a thread of its
// own, the real clock, SDL2 error boxes.
#pragma once

#include <cstdint>

namespace desktop {

// Opens the window and runs `program` until the program ends; does not return then. With no
// display it explains on standard error and returns 1.
int main_entry(int argc, char** argv, void (*program)());

// For the window tests: draw through OpenGL even where it renders in software. Before
// main_entry.
void always_draw_with_gl();

// For the window tests: `drawn` is called on the window thread each time it has drawn a frame
// handed over (a live screen or a presented frame), with that frame. Before main_entry.
void watch_draws(void (*drawn)(const std::uint32_t* pixels, int width, int height));

}  // namespace desktop
