// The game's program-wide variables, defined from their one list.
#include "state.hpp"

// Defined empty, so that nothing is allocated before the program runs; their start values,
// the arrays' room among them, come from the reset, where a lack of memory is reported.
#define GAME_DEFINE_VARIABLE(type, name, ...) type name{};
GAME_VARIABLES(GAME_DEFINE_VARIABLE)
#undef GAME_DEFINE_VARIABLE

void reset_game_variables() {
#define GAME_RESET_VARIABLE(type, name, ...) name = type{__VA_ARGS__};
  GAME_VARIABLES(GAME_RESET_VARIABLE)
#undef GAME_RESET_VARIABLE
}
