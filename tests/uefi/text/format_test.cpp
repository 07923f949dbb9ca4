#include "uefi/text/format.h"

#include <gtest/gtest.h>

#include <random>

namespace {

using namespace std::string_literals;

template <typename... Arguments>
std::string format(const char* text, Arguments... arguments) {
  char buffer[100];
  const auto length = static_cast<size_t>(format_text(buffer, sizeof buffer, text, arguments...));
  EXPECT_EQ(buffer[length], '\0');
  return {buffer, length};
}

TEST(Format, ConvertsAsTheTableSays) {
  const char* const null = nullptr;
  const std::pair<std::string, std::string> cases[] = {
      {format("%5d|%-5d|%05d|%-05d|", 42, 42, -42, 1), "   42|42   |-0042|1    |"},
      {format("%+d|% d|%+ i|%+u", 5, 5, 5, 5), "+5| 5|+5|5"},
      {format("%*d|%.*d|%0*.*d|%05.2d", -4, 7, 3, 7, 4, -1, 7, 7), "7   |007|0007|   07"},
      {format("%.0d|%.d|%.0hhu|%.0hhu", 0, 0, 256, 32), "|||32"},
      {format("%hhd %hd %hu %ld %lx", 255, 65535, 65537, -1, 0x80000001), "-1 -1 1 -1 80000001"},
      {format("%#o %#o %#.0o %#.4o %o", 8, 0, 0, 8, 8), "010 0 0 0010 10"},
      {format("%#x %#X %#x|%#.0x|%#06x|%#6x|%#u", 255, 255, 0, 0, 255, 255, 1),
       "0xff 0XFF 0x0||0x00ff|  0xff|1"},
      {format("%p %#p %.2p", reinterpret_cast<void*>(0x12AB), nullptr, nullptr), "000012ab 0x00000000 00"},
      {format("%lld %llo", INT64_MIN, UINT64_MAX), "-9223372036854775808 1777777777777777777777"},

      {format("%c|%3c|%-3c|%03.0c", 0, 'a', 'b', 0x100 + 'c'), "\0|  a|b  |  c"s},
      {format("%5s|%-5s|%.2s|%05s|%lls", "abc", "abc", "abc", "abc", "abc"), "  abc|abc  |ab|  abc|abc"},
      {format("%s|%.5s|%.6s|%ls", null, null, null, null), "(null)||(null)|(null)"},

      {format("%ls|%5ls|", u"Aé€😀", u"€"), "Aé€😀|  €|"},
      {format("%.4ls|%.3ls|%.4ls", u"Aé€", u"😀", u"😀a"), "Aé||😀"},
      {format("%ls|%ls|%.3ls|%.3ls", u"\xDC00", u"\xD800z", u"\xD800z", u"\xDC00"), "\uFFFD|\uFFFDz||\uFFFD"},
      {format("%lc|%.1lc|%lc", 0, u'€', 0xD800), "|€|\uFFFD"},

      {format("100%%|%"), "100%|"},
      {format("a%zub", 1), "a"},
      {format("a%5%b"), "a"},
      {format("a%llldb", 1), "a"},
  };
  for (const auto& [result, expected] : cases) EXPECT_EQ(result, expected);
}

TEST(Format, DecimalDigitsAgreeWithTheCLibrary) {
  std::mt19937_64 random(1);
  for (int i = 0; i < 5000; ++i) {
    const uint64_t value = i < 64 ? UINT64_MAX >> i : random() >> i % 64;
    ASSERT_EQ(format("%llu", value), std::to_string(value));
  }
}

TEST(Format, StaysInsideTheBufferAndSplitsNoCharacter) {
  const std::string stored[] = {""s, "\0"s, "a\0"s, "ab\0"s, "ab\0\0"s, "ab\0#\0"s, "ab€\0"s, "ab€c\0"s};
  for (const std::string& expected : stored) {
    std::vector<char> buffer(expected.size(), '#');
    EXPECT_EQ(format_text(buffer.data(), buffer.size(), "ab%lsc", u"€"), 6);
    EXPECT_EQ(std::string(buffer.begin(), buffer.end()), expected);
  }
}

}  // namespace
