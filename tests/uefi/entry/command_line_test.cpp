#include "uefi/entry/command_line.h"

#include "tests/support/fake_tpm.h"

namespace {

using namespace std::string_literals;

TEST(CommandLine, IsTheLoadOptionsInUtf8) {
  const auto x = [](size_t count) { return std::u16string(count, u'x'); };
  const struct {
    std::u16string options;
    std::string line;
    bool too_long = false;
    uint32_t spare_bytes = 0;
  } cases[] = {
      {u"", ""},
      {u"a b\nc", "a b"},
      {u"\0abc"s, ""},
      {u"é€😀", "é€😀"},
      {u"\xD800z\xDC00", "\uFFFDz\uFFFD"},
      {u"a\xD800", "a"},
      {u"a\xD800\n", "a", false, 3},
      {u"a " + x(1021), "a " + std::string(1021, 'x')},
      {u"a " + x(1022), "a", true},
      {x(1023) + u" b", std::string(1023, 'x'), true},
      {x(1100), "", true},
      {u"a\tb \"c d " + x(1100), "a\tb", true},
      {u"\"a b\"\rc\u00A0\u0120" + x(1100), "\"a b\"", true},
      {u"a " + x(1020) + u"€", "a", true},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.set_options(row.options);
    uint32_t size;
    const char* line = load_options_to_cmdline(firmware.image, size);

    EXPECT_EQ(line, row.line);
    EXPECT_EQ(size, row.line.size() + row.spare_bytes + 1);
    EXPECT_EQ(firmware.pool.at(line).size, size);
    const std::string message =
        "ERROR: Command line is too long: truncated to " + std::to_string(row.line.size()) + " bytes\n";
    EXPECT_EQ(firmware.take_console(), row.too_long ? message : "");
  }
}

TEST(CommandLine, MeasuresEveryByteOfTheOptionsAndNothingWithoutThem) {
  fake_firmware firmware;
  fake_tpm tpm(firmware, fake_tpm::tcg2);
  uint32_t size;

  firmware.image.LoadOptionsSize = 10;
  EXPECT_STREQ(load_options_to_cmdline(firmware.image, size), "");
  firmware.set_options(u"");
  EXPECT_STREQ(load_options_to_cmdline(firmware.image, size), "");
  EXPECT_TRUE(tpm.measurements.empty());

  firmware.set_options(u"a\nbc");
  --firmware.image.LoadOptionsSize;
  EXPECT_STREQ(load_options_to_cmdline(firmware.image, size), "a");
  EXPECT_EQ(tpm.measurements.at(0).data, bytes_of("a\0\n\0b\0c"s));
}

}  // namespace
