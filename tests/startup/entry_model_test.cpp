#include <gmock/gmock.h>

#include "tests/support/device_tree.h"
#include "tests/support/processor_model.h"

namespace {

// Runs the startup code on a modelled processor, mostly from its entry to a chosen symbol, and
// looks at registers, system registers and memory there. The tests cover the change out of user
// mode, the point at which the caches come on, moving the image in awkward parts of the address
// space, and the clearing of its variables.
TEST(Entry, InUserModeAsksTheHostForSvcMode) {
  const boot_image image;
  processor_model cpu(armv4_processor, image, 0x41000000);
  cpu.set_cpsr(0x10);
  cpu.set_r(1, 0x111);
  cpu.run_to_kernel("boot_image_header", 0x40008000);

  EXPECT_THAT(cpu.take_trace(), testing::StartsWith("semihosting=0x17 drain"));
  EXPECT_EQ(cpu.cpsr() & 0xFF, 0xD3u);
  EXPECT_EQ(cpu.r(1), 0x111u);
}

TEST(Entry, DefersTheCachesWhileTheSectionTableCouldLandOnTheImage) {
  const boot_image image;
  constexpr uint32_t destination = 0x40208000;
  const bytes tree = compile_tree("memory { device_type = \"memory\"; reg = <0x40200000 0x1000000>; };");
  // Here bss_end lies 0xFFFF8 bytes below the section table, which starts 0x4000 below the
  // destination; 8 bytes higher is already too close.
  const uint32_t at_the_limit = destination - image["bss_end"] - 0x103FF8;
  const std::pair<uint32_t, bool> cases[] = {{at_the_limit, false},
                                             {at_the_limit + 8, true},
                                             {destination - 0x2000, true},
                                             {destination - 0x1000, false}};

  for (const auto& [address, deferred] : cases) {
    processor_model cpu(lpae_processor, image, address);
    cpu.write(0x1000, tree);
    cpu.set_r(2, 0x1000);
    cpu.run(address, cpu.address_of("check_overlap_and_move"));
    // Bit 0 of r4 carries the decision, which works because the destination's low bits are clear.
    EXPECT_EQ(cpu.r(4), destination | deferred) << hex(address);
    EXPECT_EQ(cpu.system_registers["SCTLR"] & 1, !deferred) << hex(address);
  }
}

// Outside the section table's window of RAM, only the megabytes of the running code can be executed.
TEST(Entry, CanRunItsCopyAtTheTopOfTheAddressSpace) {
  constexpr uint32_t destination = 0xF0008000;
  // In the second copy, a megabyte ends between fixup_and_decompress and the table builder.
  for (const uint32_t size : {0x200000u, 0x100000u - 0x8000 - 0x900 - 0x200}) {
    // The second size, 0xF7500, puts the new base at 0xF00FFE00, so the megabyte ends at
    // 0xF0100000, 0x200 bytes into the copy. Zeros will do for a kernel, as the run stops before
    // unpacking.
    const boot_image image{bytes(size)};
    processor_model cpu(lpae_processor, image, destination);
    const uint32_t copy = image.moved_address(destination, destination);
    EXPECT_NO_THROW(cpu.run(destination, copy + image["unpack_kernel_image"])) << hex(size);
  }
}

TEST(Entry, CanRunItsCopyAboveAHugeKernel) {
  boot_image image;
  // The claimed size is enough here, because the run stops at unpack_kernel_image, before the
  // stream is decoded.
  image.claim_kernel_size(256 << 20);
  // The second image straddles 2 GiB, where a signed comparison would cut the copy short.
  for (const uint32_t address : {0x40008000u, 0x7FFF8000u}) {
    processor_model cpu(lpae_processor, image, address);
    // For 0x7FFF8000 the kernel goes to 0x78008000 and ends at 0x88008000, so the copy's new base
    // is 0x88008900.
    const uint32_t copy = image.moved_address(address, (address & 0xF8000000) + 0x8000);
    EXPECT_NO_THROW(cpu.run(address, copy + image["unpack_kernel_image"])) << hex(address);
  }
}

TEST(Entry, ClearsTheVariablesAndNotAByteMore) {
  const boot_image image;
  processor_model cpu(armv4_processor, image, 0x41000000);
  cpu.run(cpu.address_of("boot_entry"), cpu.address_of("unpack_kernel_image"));

  bytes expected(image["bss_end"] - image["bss_begin"]);
  // Stands for the byte at bss_end, which the clearing must not reach.
  expected.push_back(0xA5);
  EXPECT_EQ(cpu.read(cpu.address_of("bss_begin"), expected.size()), expected);
}

}  // namespace
