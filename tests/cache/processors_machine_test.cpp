/*
 * Boots one demo image in QEMU on each listed processor, from three load addresses, and reads from
 * the started kernel whether its instruction cache is on. The image is built once per processor,
 * while each address gets a machine of its own, so no cache or memory state passes from one boot
 * to the next.
 */
#include <gtest/gtest.h>

#include "tests/support/machine.h"
#include "tests/support/table.h"

namespace {

struct qemu_processor {
  const char* name;
  // GoogleTest allows no hyphen in a test name, so cortex_a7 needs QEMU's spelling as a second
  // string. Where the two agree, one string serves for both.
  const char* cpu = name;
};

const qemu_processor processors[] = {{"sa1100"},
                                     {"sa1110"},
                                     {"ti925t"},
                                     {"pxa255"},
                                     {"arm926"},
                                     {"arm946"},
                                     {"arm1026"},
                                     {"arm1136"},
                                     {"arm1176"},
                                     {"cortex_a7", "cortex-a7"},
                                     {"cortex_a8", "cortex-a8"},
                                     {"cortex_a9", "cortex-a9"},
                                     {"cortex_a15", "cortex-a15"},
                                     {"cortex_r5", "cortex-r5"}};

using Processor = testing::TestWithParam<qemu_processor>;

TEST_P(Processor, BootsWithTheCachesOnEarlyOrLate) {
  const boot_image image(demo_kernel(0x40000));
  // Clear of the kernel; moving with the caches on; moving before they are on.
  for (const uint32_t address : {0x1000000u, 0x10000u, 0u}) {
    SCOPED_TRACE(hex(address));
    machine qemu(bare_board, GetParam().cpu);
    qemu.load(image, address);
    qemu.enter_with({.pc = address});
    // Nothing but the enable routine sets this bit.
    EXPECT_EQ(qemu.expect_boot(image).text("caches", "instruction"), "on");
  }
}
FOR_EACH_ROW(Processor, processors);

}  // namespace
