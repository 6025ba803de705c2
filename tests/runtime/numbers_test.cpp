// Rounding, the random generator, the maths helpers and checked arrays.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <set>

#include "runtime_fixture.hpp"

namespace {

using numbers = runtime_fixture;

TEST_F(numbers, round_half_to_even) {
  struct {
    long double v;
    long long expected;
  } cases[] = {{0.5L, 0},   {1.5L, 2},     {2.5L, 2},   {3.5L, 4},       {-0.5L, 0},  {-1.5L, -2},
               {-2.5L, -2}, {2.4999L, 2},  {2.5001L, 3}, {-2.5001L, -3}, {1e15L + 0.5L, 1000000000000000LL},
               {0.49999999999999994L, 0},  {7, 7},       {-0.0L, 0}};
  // Halves go to the even neighbour: 2.5 to 2, 3.5 to 4, and 1e15+0.5 to 1e15.
  for (const auto& c : cases) EXPECT_EQ(round_half_even_ll(c.v, src_loc::current()), c.expected) << double(c.v);
  EXPECT_EQ(to_i16(0.5f), 0);
  // -32768.4 rounds to -32768, which fits in 16 bits, so no overflow is raised.
  EXPECT_EQ(to_i16(-32768.4), -32768);
  EXPECT_EQ(to_i32(2147483647.4), 2147483647);
  // 254.5 is a tie and goes to the even 254, not 255.
  EXPECT_EQ(round_to<std::uint8_t>(254.5), 254);
  EXPECT_TRUE(backend.boxes.empty());
}

TEST_F(numbers, float_and_double_short_paths_agree_with_extended) {
  // Values at and around 2^22 and 2^23, where float's spacing grows to 0.5 and then 1, must round
  // as the long double path does.
  const float floats[] = {0.5f, 1.5f, -2.5f, 4194303.5f, -4194302.5f, 4194304.0f, 4194305.0f,
                          8388607.0f, 1e10f, -0.0f, 0.49999997f, 12582912.0f};
  for (float f : floats)
    EXPECT_EQ(round_half_even_ll(f, src_loc::current()),
              round_half_even_ll(static_cast<long double>(f), src_loc::current()))
        << f;
  // Doubles near 2^51 and 2^52 test the same edge for double, whose spacing there grows to 0.5 and
  // then 1.
  const double doubles[] = {0.5, -1.5, 2251799813685247.5, 2251799813685248.0, 4503599627370497.0,
                            0.49999999999999994, -6755399441055744.0, 1e18};
  for (double d : doubles)
    EXPECT_EQ(round_half_even_ll(d, src_loc::current()),
              round_half_even_ll(static_cast<long double>(d), src_loc::current()))
        << d;
  EXPECT_EQ(round_to<std::size_t>(3.5f), 4u);
  EXPECT_TRUE(backend.boxes.empty());
  // -1 is outside the unsigned range, so it gives 0 and error 6, like the float NaN below.
  EXPECT_EQ(round_to<std::uint64_t>(-1.0), 0u);
  EXPECT_EQ(round_half_even_ll(std::numeric_limits<float>::quiet_NaN(), src_loc::current()), 0);
  EXPECT_EQ(backend.error_numbers(), std::vector<int>(2, 6));
}

TEST_F(numbers, out_of_range_or_nan_is_overflow_and_gives_0) {
  // 32767.5 rounds to the even 32768, one past the 16-bit maximum, so it overflows.
  EXPECT_EQ(to_i16(32767.5), 0);
  EXPECT_EQ(to_i16(-32768.6), 0);
  EXPECT_EQ(to_i32(3e9), 0);
  EXPECT_EQ(round_half_even_ll(std::numeric_limits<long double>::quiet_NaN(), src_loc::current()), 0);
  EXPECT_EQ(round_half_even_ll(1e30L, src_loc::current()), 0);
  // The five conversions above each raise error 6 and give 0.
  EXPECT_EQ(backend.error_numbers(), std::vector<int>(5, 6));
}

TEST_F(numbers, rnd_gives_24_bit_steps_in_0_to_1) {
  num_randomize(5);
  std::set<float> seen;
  float lowest = 1, highest = 0;
  for (int i = 0; i < 200000; ++i) {
    float r = num_rnd();
    ASSERT_GE(r, 0.0f);
    ASSERT_LT(r, 1.0f);
    // Each value times 2^24 must be a whole number, so num_rnd returns multiples of 2^-24.
    float k = r * 16777216.0f;
    ASSERT_EQ(k, std::floor(k)) << r;
    lowest = std::min(lowest, r);
    highest = std::max(highest, r);
    seen.insert(r);
  }
  EXPECT_LT(lowest, 0.001f);
  EXPECT_GT(highest, 0.999f);
  // Over 198000 distinct values in 200000 draws rules out a short cycle or a coarse step.
  EXPECT_GT(seen.size(), 198000u);
  // The mean of uniform values, within a few standard errors.
  num_randomize(6);
  double sum = 0;
  for (int i = 0; i < 100000; ++i) sum += num_rnd();
  // The standard error of the mean of 100000 uniform values is about 0.00091, so 0.005 is about
  // five of them.
  EXPECT_NEAR(sum / 100000, 0.5, 0.005);
}

TEST_F(numbers, same_seed_same_sequence_through_the_backend) {
  auto draw = [](double seed) {
    // Reseeding before each draw makes a sequence depend on the seed alone.
    num_randomize(seed);
    std::vector<float> v;
    for (int i = 0; i < 20; ++i) v.push_back(num_rnd());
    return v;
  };
  EXPECT_EQ(draw(43200.25), draw(43200.25));
  // Seeds that differ only in the fraction must still give different sequences.
  EXPECT_NE(draw(43200.25), draw(43200.5));
  EXPECT_NE(draw(1), draw(2));
  // The backend replaces whatever seed the program asks for, here 12345 with 7.
  backend.override_seed = true;
  backend.seed = 7;
  auto replaced = draw(12345);
  backend.override_seed = false;
  EXPECT_EQ(replaced, draw(7));
  EXPECT_EQ(backend.seeds_asked.back(), 7);
}

TEST_F(numbers, pi_sqrt_power) {
  EXPECT_EQ(num_pi(), 3.14159265358979323846);
  EXPECT_EQ(num_pi(2), 2 * 3.14159265358979323846);
  EXPECT_EQ(num_sqrt(6.25), 2.5);
  EXPECT_EQ(num_power(2.0L, 10.0L), 1024.0L);
  // Extended precision: closer to the square root of 2 than any double.
  long double root2 = num_power(2.0L, 0.5L);
  EXPECT_NEAR(static_cast<double>(root2 - 1.41421356237309504880L), 0.0, 1e-18);
  // A result that only equals the double square root would fail here.
  EXPECT_NE(root2, static_cast<long double>(std::sqrt(2.0)));
  EXPECT_TRUE(backend.boxes.empty());
  EXPECT_EQ(num_sqrt(-1), 0.0);
  // The square root of -1 gives 0 and error 5.
  EXPECT_EQ(backend.error_numbers(), std::vector<int>{5});
}

TEST_F(numbers, float_exceptions_are_masked) {
  num_setup_thread();
  // volatile keeps the compiler from working out the results before run time.
  volatile double zero = 0;
  EXPECT_TRUE(std::isinf(1.0 / zero));
  EXPECT_TRUE(std::isnan(zero / zero));
  // 1e4000 fits only in an extended long double; squaring it must give infinity, not a trap.
  volatile long double big = 1e4000L;
  EXPECT_TRUE(std::isinf(big * big));
}

TEST_F(numbers, checked_array_out_of_range_is_error_9_and_uses_the_first_element) {
  checked_array<int> a(1, 5);
  a(1) = 11;
  a(5) = 55;
  EXPECT_EQ(a(5), 55);
  // 4.5 rounds to the even 4, inside the bounds; element 4 was never written and reads 0.
  EXPECT_EQ(a(4.5f), 0);  // 4.5 rounds to 4
  EXPECT_EQ(a(5.5), 11);  // 5.5 rounds to 6: out of range
  EXPECT_EQ(a(0), 11);
  // 9 is outside 1..5, so the write goes to element 1, which then reads 99.
  a(9) = 99;
  EXPECT_EQ(a(1), 99);
  // a(5.5), a(0) and a(9) each raise error 9.
  EXPECT_EQ(backend.error_numbers(), std::vector<int>(3, 9));

  checked_array2<short> b(0, 15, 0, 15);
  b(0, 0) = 3;
  b(15, 15) = 4;
  EXPECT_EQ(b(15, 15), 4);
  // Out of range in either dimension reads element (0,0).
  EXPECT_EQ(b(16, 0), 3);
  EXPECT_EQ(b(0, -1), 3);
  // Two more out-of-range accesses bring the count to five.
  EXPECT_EQ(backend.error_numbers().size(), 5u);
}

}  // namespace
