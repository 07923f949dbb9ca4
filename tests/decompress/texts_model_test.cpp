// What the pre-boot side would say if it had a console.
#include <gtest/gtest.h>

#include "tests/support/processor_model.h"

namespace {

constexpr uint32_t destination = 0x40008000;

// Everything said between `entry` and the kernel or the halt.
std::string spoken(const boot_image& image, const std::string& entry) {
  processor_model cpu(armv4_processor, image, 0x41000000);
  std::string text;
  cpu.on_instruction = [&, output = cpu.address_of("output_character")](uint32_t pc) {
    if (pc == output) text += static_cast<char>(cpu.r(0));
    if (cpu.word(pc) == 0xEAFFFFFE) throw board_fault("spinning");
  };
  try {
    cpu.run(cpu.address_of(entry), destination);
  } catch (const board_fault& fault) {
    text += " [" + std::string(fault.what()) + "]";
  }
  return text;
}

TEST(PreBootTexts, AnnounceTheBootOrExplainTheHalt) {
  boot_image image(demo_kernel(), {"-Wl,--undefined=__aeabi_uidiv,--undefined=report_buffer_overflow"});
  EXPECT_EQ(spoken(image, "boot_entry"), "Uncompressing Kestu... done, booting the kernel.\n");

  const std::string halted = "\n\n -- System halted [spinning]";
  EXPECT_EQ(spoken(image, "report_buffer_overflow"), "\n\ndetected buffer overflow" + halted);
  // Every register starts as 0, the divisor too. The GOT has not been fixed up.
  EXPECT_EQ(spoken(image, "__aeabi_uidiv"), "\n\nAttempting division by 0!" + halted);

  image.file[image["kernel_payload"] + 100] ^= 1;
  EXPECT_EQ(spoken(image, "boot_entry"), "Uncompressing Kestu...\n\nXZ-compressed data is corrupt" + halted);
}

}  // namespace
