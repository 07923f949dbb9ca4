#include "uefi/text/words.h"

#include <gtest/gtest.h>

namespace {

TEST(Words, SplitAtBlanksOutsideQuotes) {
  // Each word as <name> or <name|value>.
  const std::pair<std::string, const char*> cases[] = {
      {" a\tb=1  c= ", "<a><b|1><c|>"}, {"name=\"a b\" \"c=d e\"", "<name|a b><c|d e>"},
      {"\"a\"=b", "<a\"|b>"},           {"a=b\"c d\"", "<a|b\"c d\">"},
      {"=x=y a==b", "<=x|y><a|=b>"},    {"a=\"b c", "<a|b c>"},
      {"\"\" a=\"", "<><a|>"},          {"\"", "<>"},
      {"càb \"à\"", "<c\xC3><b><à>"},  // its second byte is 0xA0
  };
  for (auto [line, expected] : cases) {
    std::string found;
    for (char* cursor = skip_blanks(line.data()); *cursor;) {
      const char *name, *value;
      cursor = split_next_param(cursor, name, value);
      found += "<" + std::string(name) + (value ? "|" + std::string(value) : "") + ">";
    }
    EXPECT_EQ(found, expected);
  }
}

}  // namespace
