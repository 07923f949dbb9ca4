#include <gmock/gmock.h>

#include "tests/support/machine.h"
#include "tests/support/table.h"

namespace {

// In the second 128 MiB, since QEMU puts its device tree at the start of the first.
constexpr uint32_t destination = 0x48008000;
constexpr uint32_t inside_the_kernel = 0x48010000;
constexpr uint32_t clear_of_the_kernel = 0x49000000;

void flip(boot_image& image, uint32_t at, const bytes& flipped_bits) {
  for (const uint8_t bits : flipped_bits) image.file.at(at++) ^= bits;
}

// From CRC32 to CRC64, with a header CRC to match.
void change_the_check_type(boot_image& image) {
  flip(image, image["kernel_payload"] + 7, {0x01 ^ 0x04, 0x69 ^ 0xE6, 0x22 ^ 0xD6, 0xDE ^ 0xB4, 0x36 ^ 0x46});
}

// The start-up path believes the word, and moves the image to where the true kernel has yet to end.
void shrink_the_size_word(boot_image& image) { image.claim_kernel_size(image.kernel.size() - 0x8000); }

// As an erased flash block would: the header keeps its control byte, and claims more than the kernel has
// left.
void erase_in_the_last_chunk(boot_image& image) {
  const uint32_t block_header = image["kernel_payload"] + 12;
  uint32_t last = 0;
  for (uint32_t next = block_header + 4 * (image.file.at(block_header) + 1u); image.file.at(next) != 0;) {
    last = next;
    ASSERT_GE(image.file[last], 0x80) << "a stored chunk has another header";
    const uint32_t header_size = image.file[last] >= 0xC0 ? 6 : 5;
    next += header_size + image.file.at(last + 3) * 256u + image.file.at(last + 4) + 1;
  }
  ASSERT_LT(last + 0x1000, image["decompressed_size_word"]);
  std::fill_n(&image.file[last + 1], 0x1000, 0xFF);
}

struct damage {
  const char* name;
  void (*apply)(boot_image& image);
};

const damage damages[] = {
    {"WrongMagic", [](boot_image& image) { flip(image, image["kernel_payload"] + 1, {0x01}); }},
    {"CompressedData", [](boot_image& image) { flip(image, image["kernel_payload"] + 1000, {0x10}); }},
    {"StreamFooter", [](boot_image& image) { flip(image, image["decompressed_size_word"] - 12, {0x01}); }},
    {"UnsupportedCheck", change_the_check_type},
    {"SizeWordTooSmall", shrink_the_size_word},
    {"ErasedBlock", erase_in_the_last_chunk},
};

using DamagedPayload = testing::TestWithParam<damage>;

TEST_P(DamagedPayload, HaltsInsideTheImage) {
  boot_image image(demo_kernel(400'000));
  ASSERT_NO_FATAL_FAILURE(GetParam().apply(image));

  for (const uint32_t address : {clear_of_the_kernel, inside_the_kernel}) {
    SCOPED_TRACE("loaded at " + hex(address));
    const uint32_t final_address =
        address == inside_the_kernel ? image.moved_address(address, destination) : address;
    machine qemu;
    qemu.load(image, address);
    qemu.enter_with({.pc = address});
    qemu.wait_for_pc([&](uint32_t pc) {
      return pc - final_address >= image["halt_with_error"] &&
             pc - final_address < image.end_of("halt_with_error");
    });
    EXPECT_THAT(qemu.console().output(), testing::Not(testing::HasSubstr("demo kernel")));

    const uint32_t kernel_end = destination + static_cast<uint32_t>(image.kernel.size());
    EXPECT_TRUE(qemu.read(kernel_end, 0x800) == bytes(0x800)) << "the decoder wrote past the kernel's end";
  }
}
FOR_EACH_ROW(DamagedPayload, damages);

}  // namespace
