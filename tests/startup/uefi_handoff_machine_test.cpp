#include <gtest/gtest.h>

#include "tests/support/device_tree.h"
#include "tests/support/machine.h"

namespace {

// No firmware at hand leaves its MMU off, so the loader stands in for one.
TEST(UefiHandoffWithoutMmu, ReachesTheKernelInTheSameMode) {
  const boot_image image(demo_kernel(0x40000));
  const bytes tree = compile_tree("");
  constexpr uint32_t address = 0x5C000000;
  for (const auto& [kind, mode] : {std::pair{virt_board, "SVC"}, {virt_board_with_hyp, "HYP"}}) {
    machine qemu(kind);
    qemu.load(image, address);
    qemu.write(0x48000000, tree);
    // r0 to r2 hold the kernel's address, the tree's address and the tree's size, as uefi_handoff
    // takes them.
    qemu.enter_with(
        {0x40208000, 0x48000000, static_cast<uint32_t>(tree.size()), 0, address + image["uefi_handoff"]});

    const demo_report report = qemu.expect_boot(image);
    EXPECT_EQ(report.line("entry"), "address=0x40208000 r0=0x00000000 r1=0xffffffff r2=0x48000000");
    EXPECT_EQ(report.text("processor", "mode"), mode);
    // The table starts 0x4000 below the kernel; its entry 0x402 maps the megabyte at 0x402 << 20 =
    // 0x40200000, where the kernel lies.
    EXPECT_EQ(value_at(qemu.read(0x40204000 + 4 * 0x402, 4), 0), 0x40200C0Eu) << "no section table";
  }
}

}  // namespace
