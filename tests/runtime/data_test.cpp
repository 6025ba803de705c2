// The built-in data reader.
#include <gtest/gtest.h>

#include "runtime_fixture.hpp"

namespace {

using data_reader = runtime_fixture;

TEST_F(data_reader, quoted_texts_and_bare_numbers_in_order) {
  data_attach(R"("Why, oh why?  Because.","EOD",0,1,-7,2.5,3.5,)");
  EXPECT_EQ(data_read_string(), "Why, oh why?  Because.");
  EXPECT_EQ(data_read_string(), "EOD");
  EXPECT_EQ(data_read_number(), 0);
  EXPECT_EQ(data_read_number(), 1);
  EXPECT_EQ(data_read_number(), -7);
  EXPECT_EQ(data_read_number(), 2);  // ties to even
  EXPECT_EQ(data_read_number(), 4);
  EXPECT_TRUE(backend.boxes.empty());
}

// Read as text, a bare item loses its trailing space, and "" reads as an empty string.
TEST_F(data_reader, bare_item_read_as_text) {
  data_attach("1,hello world ,\"\",");
  EXPECT_EQ(data_read_string(), "1");
  EXPECT_EQ(data_read_string(), "hello world");
  EXPECT_EQ(data_read_string(), "");
  EXPECT_TRUE(backend.boxes.empty());
}

// The data block, how it is read, the error number expected, and the value returned.
struct failing_read {
  const char* block;
  bool as_number;
  int error;  // 0: none
  std::int16_t number;
  const char* text;
};

// An empty block gives error 4. Text, a quoted number, inf, nan or a lone minus gives error 2.
// Values outside the 16-bit range after rounding give error 6: 32767.5 rounds to 32768. An empty
// item, .5 and 1e-999 read as 0 with no error, and -1.5 reads as -2.
TEST_F(data_reader, errors_and_their_substitutes) {
  const failing_read cases[] = {
      {"", false, 4, 0, ""},         {"", true, 4, 0, ""},           {"abc,", true, 2, 0, ""},
      {"\"1\",", true, 2, 0, ""},    {"1x,", true, 2, 0, ""},        {"40000,", true, 6, 0, ""},
      {"-32769,", true, 6, 0, ""},   {"32767.5,", true, 6, 0, ""},   {"1e300,", true, 6, 0, ""},
      {"1e999,", true, 6, 0, ""},    {"-32768,", true, 0, -32768, ""}, {"1e-999,", true, 0, 0, ""},
      {"+12,", true, 0, 12, ""},     {",", true, 0, 0, ""},           {"inf,", true, 2, 0, ""},
      {"-infinity,", true, 2, 0, ""}, {"nan,", true, 2, 0, ""},        {"-,", true, 2, 0, ""},
      {".5,", true, 0, 0, ""},       {"-1.5,", true, 0, -2, ""},
  };
  for (const auto& c : cases) {
    backend.boxes.clear();
    data_attach(c.block);
    if (c.as_number)
      EXPECT_EQ(data_read_number(), c.number) << c.block;
    else
      EXPECT_EQ(data_read_string(), c.text) << c.block;
    EXPECT_EQ(backend.error_numbers(), c.error ? std::vector<int>{c.error} : std::vector<int>{}) << c.block;
  }
}

// The bad "x" gives error 2 and 0 but is still consumed, so 5 and "a" follow. The block is then
// exhausted, and each further read gives error 4 with "" or 0.
TEST_F(data_reader, a_failed_item_is_consumed_and_reading_goes_on) {
  data_attach("x,5,\"a\",");
  EXPECT_EQ(data_read_number(), 0);
  EXPECT_EQ(data_read_number(), 5);
  EXPECT_EQ(data_read_string(), "a");
  EXPECT_EQ(data_read_string(), "");
  EXPECT_EQ(data_read_number(), 0);
  EXPECT_EQ(backend.error_numbers(), (std::vector<int>{2, 4, 4}));
}

}  // namespace
