// The program-wide state shared by the game and the backdrops, defined from its one list.
#include "shared.hpp"

#define SHARED_DEFINE_VARIABLE(type, name, ...) type name{__VA_ARGS__};
SHARED_VARIABLES(SHARED_DEFINE_VARIABLE)
#undef SHARED_DEFINE_VARIABLE

void reset_shared_variables() {
#define SHARED_RESET_VARIABLE(type, name, ...) name = type{__VA_ARGS__};
  SHARED_VARIABLES(SHARED_RESET_VARIABLE)
#undef SHARED_RESET_VARIABLE
}
