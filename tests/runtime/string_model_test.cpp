// The target's own string routines, where an unaligned access is a fault.
#include <gtest/gtest.h>

#include "tests/support/processor_model.h"

namespace {

// Runs the image's own memcpy and memmove on a modelled ARMv4 processor and compares the whole
// 128-byte buffer with the host's result, so that a stray write beside the destination fails too.
constexpr uint32_t buffer = 0x1000;

TEST(StringRoutines, CopyAtEveryAlignmentAndOverlap) {
  const boot_image image;
  processor_model cpu(armv4_processor, image, 0x41000000);
  const bytes before = random_bytes(128, 1);

  for (uint32_t from = 0; from < 10; ++from) {
    for (uint32_t to : {0, 1, 2, 3, 4, 5, 8, 64, 65}) {
      for (uint32_t size : {0, 1, 3, 4, 5, 16, 37}) {
        bytes expected = before;
        memmove(&expected[to], &expected[from], size);
        cpu.write(buffer, before);
        // Sources end by 9 + 37 = 46, so destinations 64 and 65 cannot overlap them and may go to
        // memcpy.
        ASSERT_EQ(cpu.call(to >= 64 ? "memcpy" : "memmove", {buffer + to, buffer + from, size}), buffer + to);
        ASSERT_EQ(cpu.read(buffer, before.size()), expected)
            << size << " bytes from " << from << " to " << to;
      }
    }
  }
}

}  // namespace
