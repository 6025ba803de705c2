// Numbers: the one rounding helper, the random generator, and the thread's FP set-up.
#include <cfenv>
#include <csignal>
#include <cstring>

#include "internal.hpp"
#include "platform.hpp"
#include "splitmix64.hpp"

long long round_half_even_ll(long double v, src_loc loc) {
  // Below 2^62, adding and taking away 1.5 * 2^63 rounds to a whole number in the current
  // mode (nearest, ties to even), as nearbyintl does, without its costly save of the FP state.
  if (std::fabs(v) < 0x1p62L) {
    long double shifted = v + 0x1.8p63L;
    return static_cast<long long>(shifted - 0x1.8p63L);
  }
  // nearbyintl follows the current rounding mode, which num_setup_thread keeps at nearest.
  long double r = std::nearbyintl(v);
  // 2^63 is exact in long double; NaN fails both tests.
  constexpr long double limit = 9223372036854775808.0L;
  if (!(r >= -limit && r < limit)) {
    raise_error(6, loc);
    return 0;
  }
  return static_cast<long long>(r);
}

namespace {

std::uint64_t rnd_state = 0x2545F4914F6CDD1DULL;

}  // namespace

float num_rnd() {
  // The top 24 bits: k / 2^24 is exact in a float.
  auto k = static_cast<std::uint32_t>(splitmix64(rnd_state) >> 40);
  return static_cast<float>(k) * (1.0f / 16777216.0f);
}

void num_randomize(double seed) {
  double used = platform().seed_for(seed);
  if (used == 0.0) used = 0.0;  // -0 and +0 seed alike
  std::uint64_t bits = 0;
  std::memcpy(&bits, &used, sizeof bits);
  rnd_state = bits ^ 0x6A09E667F3BCC909ULL;
  splitmix64(rnd_state);
}

double num_pi() { return 3.14159265358979323846; }
double num_pi(double x) { return num_pi() * x; }

double num_sqrt(double x, src_loc loc) {
  if (x < 0) {
    raise_error(5, loc);
    return 0;
  }
  return std::sqrt(x);
}

long double num_power(long double base, long double exponent) { return std::pow(base, exponent); }

namespace {

void on_sigfpe(int, siginfo_t* info, void*) {
  // Floating-point traps are masked, so this is an integer division. The line is not known
  // here; the report says line 0.
  (void)info;
  rt::raise_critical_line(11, 0);
}

}  // namespace

void num_setup_thread() {
  std::fesetround(FE_TONEAREST);
#if defined(__GLIBC__)
  fedisableexcept(FE_ALL_EXCEPT);
#endif
  std::feclearexcept(FE_ALL_EXCEPT);
#if defined(__x86_64__) || defined(__i386__)
  // x87: every exception masked, round to nearest, 64-bit significand.
  unsigned short cw = 0;
  __asm__ __volatile__("fnstcw %0" : "=m"(cw));
  cw = static_cast<unsigned short>((cw & ~0x0F3Fu) | 0x033Fu);
  __asm__ __volatile__("fldcw %0" : : "m"(cw));
#endif
  struct sigaction sa {};
  sa.sa_sigaction = on_sigfpe;
  sa.sa_flags = SA_SIGINFO | SA_NODEFER;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGFPE, &sa, nullptr);
}
