#include <gmock/gmock.h>

#include "tests/support/machine.h"
#include "tests/support/table.h"

namespace {

struct damage {
  const char* name;
  const char* symbol;
  int offset;
  bytes flipped_bits;
};

// The last row turns the check type from CRC32 into CRC64, with a header CRC to match.
const damage damages[] = {
    {"WrongMagic", "kernel_payload", 1, {0x01}},
    {"CompressedData", "kernel_payload", 1000, {0x10}},
    {"StreamFooter", "decompressed_size_word", -12, {0x01}},
    {"UnsupportedCheck",
     "kernel_payload",
     7,
     {0x01 ^ 0x04, 0x69 ^ 0xE6, 0x22 ^ 0xD6, 0xDE ^ 0xB4, 0x36 ^ 0x46}},
};

using DamagedPayload = testing::TestWithParam<damage>;

TEST_P(DamagedPayload, HaltsInsideTheImage) {
  boot_image image;
  size_t at = image[GetParam().symbol] + static_cast<uint32_t>(GetParam().offset);
  for (const uint8_t bits : GetParam().flipped_bits) image.file.at(at++) ^= bits;

  constexpr uint32_t address = 0x41000000;
  machine qemu;
  qemu.load(image, address);
  qemu.enter_with({.pc = address});
  qemu.wait_for_pc([&](uint32_t pc) {
    return pc >= address + image["halt_with_error"] && pc < address + image.end_of("halt_with_error");
  });
  EXPECT_THAT(qemu.console().output(), testing::Not(testing::HasSubstr("demo kernel")));
}
FOR_EACH_ROW(DamagedPayload, damages);

}  // namespace
