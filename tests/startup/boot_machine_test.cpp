// The road from a boot loader, in QEMU.
#include <gmock/gmock.h>

#include "arm/bits.h"
#include "tests/support/device_tree.h"
#include "tests/support/machine.h"
#include "tests/support/table.h"

namespace {

// Boots images in QEMU and checks what the demo kernel reports about the state it was entered in.
// expect_boot_from loads an image at a given address, enters it with the registers a boot loader
// would set, compares the reported entry address, registers and mode, and reads memory to see
// which copy of the image did the decoding. The last two BootLoader tests leave loading and
// registers to QEMU's -kernel option instead.
constexpr uint32_t machine_type = 0x1234;
constexpr uint32_t tree_address = 0x1F000000;
constexpr uint32_t destination = 0x1008000;  // by the tree

struct placement {
  const char* what;
  uint32_t address;
  bool moves;
  bool with_tree = true;
  uint32_t mode = 0;
};

void expect_boot_from(const placement& where, const boot_image& image, const std::string& cpu) {
  SCOPED_TRACE(where.what);
  const uint32_t r2 = where.with_tree ? tree_address : 0;
  machine qemu(bare_board, cpu);
  qemu.write(tree_address,
             compile_tree("memory { device_type = \"memory\"; reg = <0x1000000 0x6000000>; };"));
  qemu.load(image, where.address);
  qemu.enter_with({.r1 = machine_type, .r2 = r2, .mode = where.mode, .pc = where.address});

  const demo_report report = qemu.expect_boot(image);
  // Without a tree the kernel goes 0x8000 above the load address rounded down to 128 MiB: an image
  // at 0x9000000 gives 0x8008000.
  const uint32_t address = where.with_tree ? destination : (where.address & 0xF8000000) + 0x8000;
  EXPECT_EQ(report.number("entry", "address"), address);
  EXPECT_EQ(report.number("entry", "r1"), machine_type);
  EXPECT_EQ(report.number("entry", "r2"), r2);
  EXPECT_EQ(report.number("processor", "cpsr") & 0xFF, MODE_SVC | PSR_I | PSR_F);

  // Only the copy that did the decoding has its heap's start on record.
  const uint32_t final_address = where.moves ? image.moved_address(where.address, address) : where.address;
  EXPECT_EQ(value_at(qemu.read(final_address + image["heap_start"], 4), 0),
            final_address + image["stack_top"]);
}

struct processor {
  const char* name;
  const char* cpu;
};
const processor oldest_and_newest[] = {{"sa1100", "sa1100"}, {"cortex_a15", "cortex-a15,has_el2=off"}};

using BootLoader = testing::TestWithParam<processor>;

TEST_P(BootLoader, MayLoadTheImageAnywhere) {
  // With this size the copy is rounded down as far as it can be, towards the code that is making it.
  constexpr uint32_t size = 0x400FF;
  // Adding 0x900 to the kernel's end gives 0x10489FF, which rounds down to 0x1048900 and leaves a
  // gap of 0x801 bytes.
  const boot_image image(demo_kernel(size));
  // Puts stack_top, where the heap starts, exactly 0x14000 below the kernel; the row 8 bytes
  // higher has to move.
  const uint32_t clear_below = destination - 0x14000 - image["stack_top"];
  // The kernel ends at 0x10480FF, so 0x10480FC is the last word address it covers. Rounding the
  // load address down to 8 puts fixup_and_decompress on or just before that word, and adding 8
  // first puts it just past the end.
  const uint32_t reaching = destination + size - 3 - image["fixup_and_decompress"];

  const placement placements[] = {
      {"at 0, with nothing to fix up", 0, false},
      {"at 0, without a tree", 0, true, false},
      {"in the second 128 MiB, without a tree", 0x9000000, false, false},
      {"below, the section table just clearing the heap", clear_below, false},
      {"below, but too close", clear_below + 8, true},
      {"just below the kernel's first byte", destination - 0x2000, true},
      {"at the kernel's address", destination, true},
      {"inside", destination + 0x20000, true},
      {"the kernel's end just reaches fixup_and_decompress", reaching & ~7u, true},
      {"the kernel's end just misses it", (reaching + 8) & ~7u, false},
      {"above", 0x4000000, false},
      {"in FIQ mode, unmasked", 0x4000000, false, true, 0x11},
      {"in system mode", 0x4000000, false, true, 0x1F},
  };
  for (const placement& where : placements) expect_boot_from(where, image, GetParam().cpu);
}

TEST_P(BootLoader, NeedsNoMoveWhenTheKernelEndsExactlyAtTheFixup) {
  const uint32_t fixup = boot_image()["fixup_and_decompress"];
  // fixup_and_decompress then lies at the first address after the kernel in the first call, and on
  // the kernel's last byte in the second.
  const uint32_t address = destination + 0x20000;
  expect_boot_from({"exactly", address, false}, boot_image(demo_kernel(0x20000 + fixup)), GetParam().cpu);
  expect_boot_from({"one byte more", address, true}, boot_image(demo_kernel(0x20001 + fixup)),
                   GetParam().cpu);
}

TEST_P(BootLoader, OfQemuPassesATagList) {
  const boot_image image(demo_kernel(0x20000));
  machine qemu({"versatilepb", 0, 128 << 20}, GetParam().cpu);
  qemu.add_options({"-kernel", qemu.put_file("image", image.file)});

  const demo_report report = qemu.expect_boot(image);
  EXPECT_EQ(report.line("entry"), "address=0x00008000 r0=0x00000000 r1=0x00000183 r2=0x00000100");
  EXPECT_TRUE(report.has("tag list"));
}

TEST_P(BootLoader, OfQemuPassesATree) {
  const boot_image image(demo_kernel(0x20000));
  machine qemu({"versatilepb", 0, 128 << 20}, GetParam().cpu);
  const bytes tree = compile_tree(
      "#address-cells = <1>; #size-cells = <1>; chosen { kestu,usable-memory-range = <0x300000 0x1000000>; "
      "};");
  qemu.add_options({"-kernel", qemu.put_file("image", image.file), "-dtb", qemu.put_file("tree", tree)});

  const demo_report report = qemu.expect_boot(image);
  // The usable range starts at 0x300000, which rounds up to 0x400000 in steps of 2 MiB, and the
  // kernel goes 0x8000 above that.
  EXPECT_EQ(report.number("entry", "address"), 0x408000u);
  EXPECT_TRUE(report.has("device tree"));
}
FOR_EACH_ROW(BootLoader, oldest_and_newest);

TEST(LargeKernel, BootsWithAndWithoutAMove) {
  // The kernel reaches from 0x1008000 to 0x28A05B8, so the first load address is inside it and the
  // second above.
  const boot_image image(demo_kernel(25'789'880));
  expect_boot_from({"inside", 0x1010000, true}, image, "cortex-a15");
  expect_boot_from({"above", 0x4000000, false}, image, "cortex-a15");
}

}  // namespace
