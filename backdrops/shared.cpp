// The program-wide state shared by the game and the backdrops, defined from its one list.
#include "shared.hpp"

// Defined empty, so that nothing is allocated before the program runs; their start values,
// the arrays' room among them, come from the reset, where a lack of memory is reported.
#define SHARED_DEFINE_VARIABLE(type, name, ...) type name{};
SHARED_VARIABLES(SHARED_DEFINE_VARIABLE)
#undef SHARED_DEFINE_VARIABLE

void reset_shared_variables() {
#define SHARED_RESET_VARIABLE(type, name, ...) name = type{__VA_ARGS__};
  SHARED_VARIABLES(SHARED_RESET_VARIABLE)
#undef SHARED_RESET_VARIABLE
}
