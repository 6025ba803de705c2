// grimwatch-headless: the game on the virtual clock, for tests and outside checks.
#include "game.hpp"
#include "headless.hpp"

int main(int argc, char** argv) { return headless::main_entry(argc, argv, run_game); }
