// The desktop backend: a freeglut window on the main thread, the program on a thread of its
// own, the real clock, SDL2 error boxes.
#pragma once

namespace desktop {

// Opens the window and runs `program` until the program ends; does not return then. With no
// display it explains on standard error and returns 1.
int main_entry(int argc, char** argv, void (*program)());

// For the window tests: draw through OpenGL even where it renders in software. Before
// main_entry.
void always_draw_with_gl();

}  // namespace desktop
