#include "uefi/services/measure.h"

#include "tests/support/fake_tpm.h"

namespace {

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
