#include "uefi/entry/command_line.h"

#include "tests/support/fake_tpm.h"
#include "uefi/entry/measure.h"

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

bytes tagged_event(uint32_t size, uint32_t index, uint32_t tag, const std::string& description) {
  return joined({words({size, 14}), {1, 0}, words({index, 6, tag, size - 26}), bytes_of(description + '\0')});
}

TEST(Measurement, PrefersTheTpmAndFallsBackToConfidentialComputing) {
  fake_firmware firmware;
  const void* data = firmware.put({1, 2, 3});
  EXPECT_EQ(measure_buffer_into_pcr(data, 3, measured_event::initrd), EFI_UNSUPPORTED);

  fake_tpm confidential(firmware, fake_tpm::confidential);
  EXPECT_EQ(measure_buffer_into_pcr(data, 3, measured_event::initrd), EFI_SUCCESS);
  fake_tpm tpm(firmware, fake_tpm::tcg2);
  EXPECT_EQ(measure_buffer_into_pcr(data, 3, measured_event::load_options), EFI_SUCCESS);

  ASSERT_EQ(confidential.measurements.size(), 1u);
  EXPECT_EQ(confidential.measurements[0].event, tagged_event(39, 109, 0x8F3B22EC, "Kestu initrd"));
  EXPECT_EQ(tpm.measurements.at(0).event, tagged_event(52, 9, 0x8F3B22ED, "LOADED_IMAGE::LoadOptions"));
  EXPECT_EQ(firmware.take_console(), "");
  firmware.expect_nothing_allocated();
}

TEST(Measurement, WarnsOfEachFailure) {
  for (const char* service : {"MapPcrToMrIndex", "AllocatePool", "HashLogExtendEvent"}) {
    fake_firmware firmware;
    fake_tpm confidential(firmware, fake_tpm::confidential);
    firmware.fail(service, EFI_DEVICE_ERROR);
    EXPECT_EQ(measure_buffer_into_pcr(firmware.put({1}), 1, measured_event::load_options), EFI_DEVICE_ERROR);
    EXPECT_EQ(firmware.take_console(), "WARNING: Failed to measure data for event 1: 0x80000007\n");
    firmware.expect_nothing_allocated();
  }
}

}  // namespace
