#include "uefi/entry/placement.h"

#include "tests/support/fake_firmware.h"

namespace {

TEST(Placement, Keeps32MiBAboveAnAlignedBase) {
  const struct {
    uint32_t free_start, base;
    const char* message = "";
  } cases[] = {
      {0x40000000, 0x40000000},
      {0x40001000, 0x40000000},
      {0x40003000, 0x40000000},
      {0x40004000, 0x40200000, "Free memory starts at 0x40004000, setting kernel_base to 0x40200000\n"},
      {0xFDE00000, 0xFDE00000},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.regions = {free_region(row.free_start, 34 << 20)};
    firmware.set_kernel_size(0x1FFB000);
    kernel_region region;
    ASSERT_EQ(reserve_kernel_region(region), EFI_SUCCESS);

    EXPECT_EQ(region.placed_kernel_address, row.base + 0x8000);
    EXPECT_EQ(region.reserve_addr, row.base + 0x3000);
    EXPECT_EQ(region.reserve_span, 32u << 20);
    EXPECT_TRUE(firmware.holds_pages(region.reserve_addr, region.reserve_span));
    EXPECT_EQ(firmware.pages.size(), 0x2000u);
    EXPECT_EQ(firmware.take_console(), row.message);
  }
}

TEST(Placement, RefusesAKernelThatWouldOverrunItsReservation) {
  fake_firmware firmware;
  firmware.set_kernel_size(0x1FFB001);
  kernel_region region;
  EXPECT_EQ(reserve_kernel_region(region), EFI_OUT_OF_RESOURCES);
  EXPECT_EQ(firmware.take_console(), "ERROR: Unable to allocate memory for uncompressed kernel.\n");
  EXPECT_EQ(firmware.count("AllocatePages"), 0u);
}

TEST(MoveImage, TakesThePreferredAddressOrTheFirstFit) {
  fake_firmware firmware;
  const bytes contents = random_bytes(5000, 1);
  uint32_t address = address_of(firmware.put(contents));
  EXPECT_EQ(move_image_to_new_pages(nullptr, 1, 1, 0, 0, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_new_pages(&address, 0, 1, 0, 0, 0), EFI_INVALID_PARAMETER);
  EXPECT_EQ(move_image_to_new_pages(&address, 2, 1, 0, 0, 0), EFI_INVALID_PARAMETER);

  for (const uint32_t expected : {0x41000000u, 0x40200000u}) {
    ASSERT_EQ(move_image_to_new_pages(&address, 5000, 9000, 0x41000000, 2 << 20, 0x40000001), EFI_SUCCESS);
    EXPECT_EQ(address, expected);
    EXPECT_EQ(bytes_at(address, 5000), contents);
  }
  EXPECT_EQ(firmware.pages.size(), 6u);

  EXPECT_EQ(move_image_to_new_pages(&address, 5000, 9000, 0x41000000, 0, 0x50000000), EFI_NOT_FOUND);
  EXPECT_EQ(firmware.take_console(), "ERROR: Failed to allocate usable memory for kernel.\n");
}

}  // namespace
