// The four states in which firmware can leave the processor.
#include <gmock/gmock.h>

#include "tests/support/processor_model.h"
#include "tests/support/table.h"

namespace {

// Enters the image at uefi_handoff in SVC or HYP mode, with the MMU on or off, and follows it to
// the kernel. The fixture sets up the mode, the control register, the arguments and, where the MMU
// is on, a tree whose lines are dirty in the data cache. The test then checks that the tree has
// reached memory and that the processor is in the state the kernel expects.
constexpr uint32_t destination = 0x40008000;
constexpr uint32_t tree = 0x48000000;
// One byte over 0x1000 puts the last byte in a 65th cache line of 64 bytes, which a size rounded
// down would miss.
constexpr uint32_t tree_size = 0x1001;

struct firmware_state {
  const char* name;
  bool hyp;
  bool mmu;
};
const firmware_state states[] = {{"SvcWithMmu", false, true},
                                 {"SvcWithoutMmu", false, false},
                                 {"HypWithMmu", true, true},
                                 {"HypWithoutMmu", true, false}};

class UefiHandoff : public testing::TestWithParam<firmware_state> {
 protected:
  UefiHandoff() {
    cpu_.in_hyp_mode = GetParam().hyp;
    cpu_.set_cpsr(0x13);
    cpu_.system_registers[GetParam().hyp ? "HSCTLR" : "SCTLR"] = GetParam().mmu ? 0x40001005 : 0;
    cpu_.set_r(0, destination);
    cpu_.set_r(1, tree);
    cpu_.set_r(2, tree_size);
    cpu_.set_r(13, 0xBAD0);
    for (uint32_t offset = 0; GetParam().mmu && offset < tree_size; ++offset) {
      cpu_.cache.access(tree + offset, true);
    }
  }

  const boot_image image_;
  processor_model cpu_{lpae_processor, image_, 0x5C000000};
};

TEST_P(UefiHandoff, ReachesTheKernelWithTheTreeInMemory) {
  cpu_.run_to_kernel("uefi_handoff", destination);
  EXPECT_NO_THROW(cpu_.require_in_memory(tree, tree_size, "the tree"));
  EXPECT_EQ(cpu_.in_hyp_mode, GetParam().hyp);
  EXPECT_THAT((std::array{cpu_.r(0), cpu_.r(1), cpu_.r(2)}), testing::ElementsAre(0, 0xFFFFFFFF, tree));
  EXPECT_EQ(cpu_.system_registers["TTBR0"], GetParam().mmu ? 0 : destination - 0x4000);
  // From 0x40001005 the instruction cache, bit 12, stays on, while the MMU and the data cache go
  // off.
  EXPECT_EQ(cpu_.system_registers["HSCTLR"], GetParam().hyp && GetParam().mmu ? 0x1000 : 0);
  if (!GetParam().hyp) {
    EXPECT_EQ(cpu_.cpsr() & 0xC0, 0u) << "the interrupt masks are the firmware's";
  } else if (GetParam().mmu) {
    EXPECT_THAT(cpu_.take_trace(), testing::EndsWith("HSCTLR=0x1000 isb"));
  }

  // The first lines that it writes back are those of the code that runs as the caches go off.
  const uint32_t first = cpu_.address_of("leave_for_kernel") & ~63u;
  for (uint32_t line = first; line < cpu_.address_of("uefi_handoff_end"); line += 64) {
    EXPECT_EQ(cpu_.line_operands.at((line - first) / 64), line);
  }
}
FOR_EACH_ROW(UefiHandoff, states);

}  // namespace
