// splitmix64, the generator step behind the game's random numbers and the asset tool's.
#pragma once

#include <cstdint>

// The next value from state, which it advances: small, fast, and every seed gives a
// well-mixed sequence.
inline std::uint64_t splitmix64(std::uint64_t& state) {
  std::uint64_t z = (state += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}
