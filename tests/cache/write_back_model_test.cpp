// Whole boots on processors with a write-back cache. A missing clean goes unnoticed in QEMU and hangs a
// board; here it is a fault.
#include <gmock/gmock.h>

#include "tests/support/processor_model.h"
#include "tests/support/table.h"

namespace {

constexpr uint32_t destination = 0x40008000;
constexpr uint32_t clear_of_the_kernel = 0x41000000;
constexpr uint32_t inside_the_kernel = destination + 0x1000;  // moves with the caches on
constexpr uint32_t below_the_kernel = destination - 0x4000;   // moves before they are on

struct cached_processor {
  const char* name;
  processor kind;
};

const cached_processor processors[] = {
    {"ByLine", lpae_processor},
    {"WholeCache",
     {.midr = 0x410FB767, .instructions = architecture::armv7, .id_mmfr0 = 3, .id_mmfr1 = 3 << 16}},
    {"WholeUnified", {0x4117B363}},
    {"TestLoop", {0x41069265}},
    {"ByReading", {.midr = 0x41129200, .ctr = 0x0D172172, .cache = {16 << 10, 64, 32}}},
    {"ByReadingWithoutCacheType", armv4_processor},
    {"Implementer66", {0x66055261}},
    {"ByEntry", {.midr = 0x41059461, .cache = {16 << 10, 64, 32}}},
};

class WriteBack : public testing::TestWithParam<cached_processor> {
 protected:
  // The fault of one boot, or "" if it has none.
  std::string boot(uint32_t address, const char* routine_without_its_clean = nullptr) {
    processor_model cpu(GetParam().kind, image_, address);
    if (routine_without_its_clean) cpu.remove_call(routine_without_its_clean, "caches_clean_range");
    try {
      cpu.run_to_kernel("boot_image_header", destination);
      return "";
    } catch (const board_fault& fault) {
      return fault.what();
    }
  }

  boot_image image_{demo_kernel(0x3001)};
};

TEST_P(WriteBack, LeavesNothingThatMattersInTheCache) {
  EXPECT_EQ(boot(clear_of_the_kernel), "");
  EXPECT_EQ(boot(inside_the_kernel), "");
  EXPECT_EQ(boot(below_the_kernel), "");

  // A long move: the copy begins in the old stack, and most of its code lies beyond the old stack_top.
  const uint32_t size = image_["stack_top"];
  image_ = boot_image(bytes(size));
  EXPECT_EQ(boot((destination + size + 0x1000 - image_["stack_top"]) & ~31u), "");
}

TEST_P(WriteBack, IsMissedWhenACleanIsTakenOut) {
  using testing::StartsWith;
  EXPECT_THAT(boot(inside_the_kernel, "check_overlap_and_move"),
              StartsWith("an instruction was not written back"));
  for (const uint32_t address : {clear_of_the_kernel, below_the_kernel}) {
    EXPECT_THAT(boot(address, "fixup_and_decompress"), StartsWith("the kernel was not written back"));
  }
}
FOR_EACH_ROW(WriteBack, processors);

}  // namespace
