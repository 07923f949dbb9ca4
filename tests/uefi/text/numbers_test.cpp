#include "uefi/text/numbers.h"

#include <gtest/gtest.h>

#include "uefi/text/character_class.h"

namespace {

TEST(CharacterClass, AgreesWithTheCLibraryOnAsciiAndKnowsLatin1) {
  for (int c = 0; c < 128; ++c) {
    const int classes[] = {
        isupper(c), islower(c), isdigit(c), iscntrl(c), ispunct(c), isspace(c), isxdigit(c) && isalpha(c),
        c == ' '};
    int expected = 0;
    for (int bit = 0; bit < 8; ++bit) expected |= (classes[bit] != 0) << bit;
    EXPECT_EQ(ctype_table[static_cast<size_t>(c)], expected) << c;
  }
  const std::pair<size_t, int> latin_1[] = {{0x85, 0}, {0xA0, 0xA0}, {0xBF, 0x10}, {0xD7, 0x10},
                                            {0xDE, 1}, {0xDF, 2},    {0xF7, 0x10}, {0xFF, 2}};
  for (const auto& [c, expected] : latin_1) EXPECT_EQ(ctype_table[c], expected) << c;
}

TEST(Numbers, StopAtTheFirstCharacterThatIsNoDigit) {
  const struct {
    const char* text;
    uint32_t base;
    uint64_t value;
    const char* rest;
  } cases[] = {
      {"0x1f,", 0, 31, ","}, {"0X1F", 0, 31, ""}, {"0xg", 0, 0, "xg"}, {"0xg", 16, 0, "g"},
      {"017", 0, 15, ""},    {"08", 0, 0, "8"},   {"12a", 0, 12, "a"}, {"0x10", 10, 0, "x10"},
      {"102", 2, 2, "2"},    {" 1", 0, 0, " 1"},  {"-1", 0, 0, "-1"},  {"18446744073709551617", 0, 1, ""},
  };
  for (const auto& row : cases) {
    const char* end;
    EXPECT_EQ(parse_u64_number(row.text, &end, row.base), row.value) << row.text;
    EXPECT_STREQ(end, row.rest);
  }
  EXPECT_EQ(parse_signed_number("-0x10", nullptr, 0), -16);
  EXPECT_EQ(parse_signed_number("-2147483648", nullptr, 0), INT32_MIN);
  EXPECT_EQ(parse_signed_number("4294967298", nullptr, 0), 2);
}

TEST(Numbers, TakeASizeSuffix) {
  const std::tuple<const char*, uint64_t, const char*> cases[] = {
      {"4k,", 4096, ","},     {"0x10M", 16 << 20, ""}, {"1g", 1 << 30, ""}, {"1T", 1ull << 40, ""},
      {"1p", 1ull << 50, ""}, {"17E", 1ull << 60, ""}, {"2x", 2, "x"},      {"2", 2, ""},
  };
  for (const auto& [text, size, rest] : cases) {
    const char* end;
    EXPECT_EQ(parse_size_with_suffix(text, &end), size) << text;
    EXPECT_STREQ(end, rest);
  }
}

TEST(Numbers, FillAListNoFurtherThanItsCapacity) {
  const struct {
    const char* text;
    uint32_t capacity;
    std::vector<int32_t> array;  // the count, then the values
    const char* rest;
  } cases[] = {
      {"1,3-5", 10, {4, 1, 3, 4, 5}, ""},
      {"-2--1,7 8", 10, {3, -2, -1, 7}, " 8"},
      {"1,5-3,9", 10, {1, 1}, "3,9"},
      {"1,x", 10, {1, 1}, "x"},
      {"-", 10, {0}, ""},
      {"1,2,3", 3, {2, 1, 2}, "3"},
      {"1-9", 4, {3, 1, 2, 3}, "9"},
      {"1,3-5", 0, {4}, ""},
      {"1", 1, {0}, "1"},
  };
  for (const auto& row : cases) {
    std::vector<int32_t> array(std::max(row.capacity, 1u));
    EXPECT_STREQ(parse_int_list(row.text, row.capacity, array.data()), row.rest);
    array.resize(row.array.size());
    EXPECT_EQ(array, row.array) << row.text;
  }
}

}  // namespace
