#include <gtest/gtest.h>

#include "tests/support/device_tree.h"
#include "tests/support/machine.h"

namespace {

// Boots the image in QEMU on a board that starts it in HYP mode, and checks from the demo kernel's
// report that the kernel is entered in HYP mode as well, with the control value and the trap
// registers hcr, hcptr and hstr at zero.
TEST(HypMode, ReachesTheKernelNeutral) {
  const boot_image image(demo_kernel(0x40000));
  // Clear of the kernel, and where the kernel overwrites the first shim.
  for (const uint32_t address : {0x41000000u, 0x40208000u}) {
    SCOPED_TRACE(hex(address));
    constexpr uint32_t tree = 0x48000000;
    machine qemu(virt_board_with_hyp);
    qemu.write(tree, compile_tree("memory { device_type = \"memory\"; reg = <0x40200000 0x4000000>; };"));
    qemu.load(image, address);
    qemu.enter_with({.r1 = 0x1234, .r2 = tree, .pc = address});

    const demo_report report = qemu.expect_boot(image);
    EXPECT_EQ(report.line("entry"), "address=0x40208000 r0=0x00000000 r1=0x00001234 r2=0x48000000");
    EXPECT_EQ(report.number("processor", "cpsr") & 0x1FF, 0x1DAu);
    EXPECT_EQ(report.number("processor", "control"), 0u);
    EXPECT_EQ(report.line("HYP traps"), "hcr=0x00000000 hcptr=0x00000000 hstr=0x00000000 hdcr=0x00000003");
    EXPECT_EQ(report.line("HYP identity"), "vpidr=0x414fc0f0 vmpidr=0x80000000");
  }
}

}  // namespace
