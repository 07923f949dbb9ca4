#include <gmock/gmock.h>

#include "tests/support/processor_model.h"

namespace {

// Calls the HYP shim's routines on a modelled processor and checks which system registers they
// write, in what order, and which general registers they leave alone. The fixture first puts a
// distinct mark in r0 to r12, and expect_kept looks for those marks afterwards, so a register
// missing from its list may have changed. The last test does without the fixture and boots a whole
// image that starts in HYP mode.
class HypShim : public testing::Test {
 protected:
  HypShim() {
    for (int number = 0; number <= 12; ++number) cpu_.set_r(number, mark(number));
  }

  static uint32_t mark(int number) { return 0x1100u + static_cast<uint32_t>(number); }

  void expect_kept(std::initializer_list<int> numbers) {
    for (const int number : numbers) EXPECT_EQ(cpu_.r(number), mark(number)) << "r" << number;
  }

  const boot_image image_;
  processor_model cpu_{lpae_processor, image_, 0x41000000};
};

TEST_F(HypShim, SetupDoesNothingOutsideHypMode) {
  cpu_.call("hyp_shim_setup");
  EXPECT_EQ(cpu_.take_trace(), "");
  expect_kept({0, 1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12});
}

TEST_F(HypShim, SetupNeutralisesHypModeAndTheGicWhereThereIsOne) {
  const std::string neutral = "HVBAR=" + hex(cpu_.address_of("hyp_shim_vectors")) +
                              " HCR=0x0 HCPTR=0x0 HSTR=0x0 HSCTLR=0x0 HDCR=0x1f SCTLR=0xffe7fe7a "
                              "VPIDR=0x414fc0f0 VMPIDR=0x80000003";
  // The top four bits of ID_PFR1 decide about the GIC: the first row sets all the other bits and
  // expects no access. In the last row ICC_HSRE does not hold bit 0, so ICH_HCR must be left
  // alone.
  const struct {
    uint32_t id_pfr1, stuck_in_icc_hsre;
    std::string gic;
  } cases[] = {{0x0FFFFFFF, 0, ""},
               {0x10000000, 0, " ICC_HSRE=0xf isb ICH_HCR=0x0"},
               {0x30000000, 1, " ICC_HSRE=0xf isb"}};

  cpu_.in_hyp_mode = true;
  for (const auto& [id_pfr1, stuck, gic] : cases) {
    // The start values show what is kept: HDCR comes out as its low five bits, SCTLR loses bits 7,
    // 8, 19 and 20 and gains bit 5, and ICC_HSRE goes from 6 to a write of 0xf.
    cpu_.system_registers["HDCR"] = 0xFFFFFFFF;
    cpu_.system_registers["SCTLR"] = 0xFFFFFFDA;
    cpu_.system_registers["MPIDR"] = 0x80000003;
    cpu_.system_registers["ICC_HSRE"] = 6;
    cpu_.system_registers["ID_PFR1"] = id_pfr1;
    cpu_.stuck_at_zero["ICC_HSRE"] = stuck;
    cpu_.call("hyp_shim_setup");
    EXPECT_EQ(cpu_.take_trace(), neutral + gic);
    expect_kept({0, 1, 2, 3, 5, 6, 8, 9, 10, 11, 12});
  }
}

TEST_F(HypShim, GivesItsThreeAnswers) {
  const uint32_t vectors = cpu_.address_of("hyp_shim_vectors");
  cpu_.system_registers["HVBAR"] = vectors;

  constexpr uint32_t caller = 0x2000;
  cpu_.write(caller, {0x70, 0x00, 0x40, 0xE1});  // hvc #0
  // 2 is none of the shim's requests, so the answer is 0x0BADCA11 and no system register is
  // written.
  cpu_.set_r(0, 2);
  cpu_.run(caller, caller + 4);
  EXPECT_EQ(cpu_.r(0), 0x0BADCA11u);
  EXPECT_EQ(cpu_.take_trace(), "");

  EXPECT_EQ(cpu_.call("hyp_request_vector_base", {0x5000}), 0u);
  EXPECT_EQ(cpu_.take_trace(), "HVBAR=0x5000");
  EXPECT_FALSE(cpu_.in_hyp_mode);

  // The call before left HVBAR at 0x5000, so the next request would miss the shim.
  cpu_.system_registers["HVBAR"] = vectors;
  cpu_.set_r(0, 0x6000);
  cpu_.run(cpu_.address_of("hyp_request_branch"), 0x6000);
  EXPECT_TRUE(cpu_.in_hyp_mode);
  expect_kept({2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12});
}

// HYP mode fetches its vectors past the cache that the copy was written through.
TEST(HypBoot, FindsTheMovedVectorsInMemory) {
  const boot_image image(demo_kernel(0x4000));
  processor_model cpu(lpae_processor, image, 0x40009000);
  cpu.in_hyp_mode = true;
  cpu.run_to_kernel("boot_image_header", 0x40008000);
  EXPECT_TRUE(cpu.in_hyp_mode);
}

}  // namespace
