// The game on the desktop.
#include "desktop.hpp"
#include "game.hpp"

int main(int argc, char** argv) { return desktop::main_entry(argc, argv, run_game); }
