// The harness's command line, its key scripts and its virtual clock.
#include <gtest/gtest.h>

#include "headless.hpp"

namespace {

using headless::options;

// An extended key is a NUL byte followed by the scan code.
std::string ext(int code) { return std::string(1, '\0') + static_cast<char>(code); }

struct keys_case {
  const char* text;
  std::vector<std::string> keys;
};

// Backslash escapes give escape, return, tab, backspace, space, comma and backslash. \x takes two
// hex digits, named keys in braces give extended keys, and a colon is a plain key.
TEST(DecodeKeys, EscapesAndNamedKeys) {
  const keys_case cases[] = {
      {"aZ9", {"a", "Z", "9"}},
      {"\\e\\r\\t\\b\\s\\c\\\\", {"\x1b", "\r", "\t", "\b", " ", ",", "\\"}},
      {"\\x41\\xff\\x00", {"A", "\xff", std::string(1, '\0')}},
      {"{up}{down}{left}{right}", {ext(72), ext(80), ext(75), ext(77)}},
      {"{f1}{f10}{f11}{f12}", {ext(59), ext(68), ext(133), ext(134)}},
      {"a:b", {"a", ":", "b"}},
      {"", {}},
  };
  for (const auto& c : cases) {
    std::vector<std::string> keys;
    std::string error;
    EXPECT_TRUE(headless::decode_keys(c.text, keys, error)) << c.text << ": " << error;
    EXPECT_EQ(keys, c.keys) << c.text;
  }
}

// Refused: a lone backslash, an unknown escape, one or non-hex digits after \x, an unclosed brace,
// an unknown name and an upper-case name. Each refusal also sets an error text.
TEST(DecodeKeys, BadEscapesAreRefused) {
  for (const char* text : {"\\", "\\q", "\\x4", "\\xg0", "{up", "{home}", "{F1}"}) {
    std::vector<std::string> keys;
    std::string error;
    EXPECT_FALSE(headless::decode_keys(text, keys, error)) << text;
    EXPECT_FALSE(error.empty()) << text;
  }
}

// Items take the form frame:keys and are separated by commas. A frame named twice gathers its keys
// in order, and a comma key is written \c so it does not end the item.
TEST(KeyScript, ItemsGoToTheirFramesInOrder) {
  std::map<std::int64_t, std::vector<std::string>> keys;
  std::string error;
  ASSERT_TRUE(headless::parse_key_script("1:ab,3:\\c{up},1:c", keys, error)) << error;
  EXPECT_EQ(keys[1], (std::vector<std::string>{"a", "b", "c"}));
  EXPECT_EQ(keys[3], (std::vector<std::string>{",", ext(72)}));
  EXPECT_EQ(keys.count(2), 0u);
  // Refused: frame 0, a missing or non-numeric frame, a missing colon, and an empty item.
  for (const char* bad : {"0:a", "a", ":a", "1:a,", "x:a", "1:a,,2:b"}) {
    std::map<std::int64_t, std::vector<std::string>> k;
    EXPECT_FALSE(headless::parse_key_script(bad, k, error)) << bad;
  }
}

// Parses the arguments and throws the error text away.
bool parse(std::vector<std::string> args, options& opts) {
  std::string error;
  return headless::parse_options(args, opts, error);
}

TEST(Options, DefaultsFollowTheContract) {
  options opts;
  ASSERT_TRUE(parse({}, opts));
  EXPECT_EQ(opts.seed, 1);
  // 43200 is noon in seconds of the day.
  EXPECT_EQ(opts.clock, 43200);
  EXPECT_EQ(opts.frames, 1);
  EXPECT_TRUE(opts.answer_yes);
  EXPECT_FALSE(opts.trace);
  EXPECT_EQ(opts.out, ".");
  EXPECT_EQ(opts.close, 0);
  EXPECT_EQ(opts.hold_escape, 0);
}

TEST(Options, EveryOptionIsRead) {
  options opts;
  ASSERT_TRUE(parse({"--seed", "42", "--clock", "86399.5", "--frames", "900", "--keys", "2:x",
                     "--hold-escape", "7", "--close", "9", "--snap", "1,5-8", "--out", "shots",
                     "--assets", "/tmp", "--answer", "no", "--trace"},
                    opts));
  EXPECT_EQ(opts.seed, 42);
  EXPECT_EQ(opts.clock, 86399.5);
  EXPECT_EQ(opts.frames, 900);
  EXPECT_EQ(opts.keys[2], std::vector<std::string>{"x"});
  EXPECT_EQ(opts.hold_escape, 7);
  EXPECT_EQ(opts.close, 9);
  ASSERT_EQ(opts.snaps.size(), 2u);
  EXPECT_EQ(opts.snaps[0].first, 1);
  EXPECT_EQ(opts.snaps[0].last, 1);
  EXPECT_EQ(opts.snaps[1].first, 5);
  EXPECT_EQ(opts.snaps[1].last, 8);
  EXPECT_EQ(opts.out, "shots");
  EXPECT_EQ(opts.assets, "/tmp");
  EXPECT_FALSE(opts.answer_yes);
  EXPECT_TRUE(opts.trace);
}

// Any finite double is accepted as written, down to subnormals, negative zero and hex form. A
// value that underflows reads as 0, while overflow, infinities, NaN and trailing text are refused.
TEST(Options, EveryFiniteDoubleIsASeed) {
  const std::vector<std::pair<std::string, double>> cases = {
      {"5e-324", 5e-324},  // the smallest subnormal
      {"-2.2250738585072009e-308", -2.2250738585072009e-308},
      {"1e-400", 0.0},  // below every subnormal: strtod reads 0
      {"1.7976931348623157e308", 1.7976931348623157e308},
      {"0x1p-1074", 5e-324},
      {"-0", -0.0},
  };
  for (const auto& [text, value] : cases) {
    options opts;
    ASSERT_TRUE(parse({"--seed", text}, opts)) << text;
    EXPECT_EQ(opts.seed, value) << text;
  }
  for (const char* bad : {"1e309", "-1e309", "inf", "nan", "1e-400x"}) {
    options opts;
    EXPECT_FALSE(parse({"--seed", bad}, opts)) << bad;
  }
}

// The refusals include a clock outside 0 up to below 86400, a frame count that is not a positive
// integer, a reversed or unfinished snap range, close 0, empty values and a bare word without
// dashes.
TEST(Options, BadArgumentsAreRefused) {
  const std::vector<std::vector<std::string>> cases = {
      {"--bogus"},          {"--seed"},           {"--seed", "x"},      {"--clock", "86400"},
      {"--clock", "-1"},    {"--frames", "0"},    {"--frames", "1.5"},  {"--frames", "-3"},
      {"--keys", "1"},      {"--snap", "3-2"},    {"--snap", "a"},      {"--snap", "1,"},
      {"--answer", "maybe"}, {"--close", "0"},    {"--hold-escape", ""}, {"--out", ""},
      {"trace"},
  };
  for (const auto& args : cases) {
    options opts;
    std::string error;
    EXPECT_FALSE(headless::parse_options(args, opts, error)) << args[0];
    EXPECT_FALSE(error.empty()) << args[0];
  }
}

// At 30 a second a slot is 33,333,333.33 ns, yet 3000 slots sum to exactly 100 s. So the clock
// works from slot boundaries rather than adding rounded steps.
TEST(VirtualClock, SlotsAddUpWithoutDrift) {
  headless::virtual_clock clock(43200);
  std::int64_t moved = 0;
  for (int i = 0; i < 3000; ++i) moved += clock.next_slot(30);
  EXPECT_EQ(moved, 100'000'000'000LL);
  EXPECT_EQ(clock.seconds(), 43300.0);
  for (int i = 0; i < 7; ++i) clock.next_slot(7);
  EXPECT_EQ(clock.seconds(), 43301.0);
}

// From 10.01 s the next 1/30 boundary is 10.0333... s, taken as 10,033,333,334 ns, so the first
// slot is only the rest of the current period. delay adds time and returns 0 for zero or negative
// values, and next_slot(0) moves nothing.
TEST(VirtualClock, ASlotIsTheNextBoundaryNotAFullPeriod) {
  headless::virtual_clock clock(10.01);
  EXPECT_EQ(clock.next_slot(30), 10'033'333'334LL - 10'010'000'000LL);
  EXPECT_EQ(clock.next_slot(30), 10'066'666'667LL - 10'033'333'334LL);
  clock.delay(0.5);
  EXPECT_EQ(clock.now_ns(), 10'566'666'667LL);
  EXPECT_EQ(clock.delay(0), 0);
  EXPECT_EQ(clock.delay(-2), 0);
  EXPECT_EQ(clock.next_slot(0), 0);
}

// From 86399.99 s the next boundary is 86400 s, which reads as 0, and later delays count from
// there.
TEST(VirtualClock, WrapsAtMidnight) {
  headless::virtual_clock clock(86399.99);
  clock.next_slot(30);
  EXPECT_EQ(clock.seconds(), 0.0);
  clock.delay(5.25);
  EXPECT_DOUBLE_EQ(clock.seconds(), 5.25);
}

}  // namespace
