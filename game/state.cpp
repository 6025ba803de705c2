// The game's program-wide variables, defined from their one list.
#include "state.hpp"

#define GAME_DEFINE_VARIABLE(type, name, ...) type name{__VA_ARGS__};
GAME_VARIABLES(GAME_DEFINE_VARIABLE)
#undef GAME_DEFINE_VARIABLE

void reset_game_variables() {
#define GAME_RESET_VARIABLE(type, name, ...) name = type{__VA_ARGS__};
  GAME_VARIABLES(GAME_RESET_VARIABLE)
#undef GAME_RESET_VARIABLE
}
