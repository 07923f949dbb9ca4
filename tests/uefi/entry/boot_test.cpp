// The UEFI road as far as the device tree.
#include "tests/support/fake_firmware.h"

namespace {

using testing::EndsWith;
using testing::HasSubstr;

constexpr EFI_GUID cpu_state_guid = make_guid("ef79e4aa-3c3d-4989-b902-07a943e550d2");
constexpr EFI_GUID memreserve_guid = make_guid("888eb0c6-8ede-4ff5-a8f0-9aee5cb977c2");

TEST(Boot, NeedsNothingButMemory) {
  fake_firmware firmware;
  firmware.system_table.ConOut = nullptr;
  ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
  EXPECT_EQ(firmware.handed_over->kernel_address, 0x40008000u);
  EXPECT_EQ(firmware.table_bytes(memreserve_guid), bytes(16));
}

TEST(Boot, LeavesAStrangeSystemTableAlone) {
  fake_firmware firmware;
  firmware.system_table.Hdr.Signature ^= uint64_t{1} << 63;
  EXPECT_EQ(firmware.boot(), EFI_INVALID_PARAMETER);
  EXPECT_TRUE(firmware.calls.empty());
}

TEST(Boot, ReportsEachFailureWithItsStatus) {
  const struct {
    const char* service;
    int nth;
    EFI_STATUS status;
    const char* message;
  } cases[] = {
      {"HandleProtocol", 1, EFI_DEVICE_ERROR, "ERROR: Failed to get loaded image protocol\n"},
      {"AllocatePool", 1, EFI_OUT_OF_RESOURCES, "ERROR: getting command line via LOADED_IMAGE_PROTOCOL\n"},
      {"AllocatePool", 2, EFI_DEVICE_ERROR, "ERROR: Failed to parse options\n"},
      {"AllocatePages", 1, EFI_NOT_FOUND,
       "ERROR: Unable to allocate memory for uncompressed kernel.\nERROR: Failed to relocate kernel\n"},
      {"AllocatePool", 4, EFI_DEVICE_ERROR, "ERROR: allocate_pool() failed\n"},
      {"InstallConfigurationTable", 1, EFI_DEVICE_ERROR, "ERROR: install_configuration_table() failed\n"},
      {"AllocatePool", 5, EFI_SUCCESS, "ERROR: Failed to allocate memreserve entry!\n"},
      {"InstallConfigurationTable", 2, EFI_SUCCESS, "ERROR: Failed to install memreserve config table!\n"},
      {"AllocatePool", 6, EFI_DEVICE_ERROR,
       "ERROR: Unable to retrieve UEFI memory map.\nERROR: Failed to update FDT and exit boot services\n"},
      {"AllocatePages", 2, EFI_LOAD_ERROR,
       "ERROR: Unable to allocate memory for new device tree.\nERROR: Failed to update FDT and exit boot "
       "services\n"},
      {"AllocatePool", 7, EFI_LOAD_ERROR,
       "ERROR: Exit boot services failed.\nERROR: Failed to update FDT and exit boot services\n"},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.set_options(u"quiet");
    firmware.fail(row.service, EFI_DEVICE_ERROR, row.nth);
    EXPECT_EQ(firmware.boot(), row.status) << row.message;
    EXPECT_EQ(firmware.take_console(), row.message);
    EXPECT_EQ(firmware.pages.empty(), failed(row.status));
  }
}

TEST(Boot, RecordsTheProcessorsStateAtEntryAndExit) {
  const struct {
    uint32_t mode, sctlr, hsctlr, recorded;
    const char* message;
  } cases[] = {
      {0x13, 0x51, 0x60, 0x51, "Entering in SVC mode with MMU enabled\n"},
      {0x1F, 0x50, 0x61, 0x50, "Entering in SVC mode with MMU disabled\n"},
      {0x1A, 0x50, 0x61, 0x61, "Entering in HYP mode with MMU enabled\n"},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.cpsr = row.mode;
    firmware.sctlr = row.sctlr;
    firmware.hsctlr = row.hsctlr;
    firmware.before_each_exit_attempt = [&] {
      firmware.cpsr |= PSR_I;
      firmware.sctlr = firmware.hsctlr = 0x70;
    };
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

    EXPECT_EQ(firmware.table_bytes(cpu_state_guid), words({row.mode, row.recorded, row.mode | PSR_I, 0x70}));
    EXPECT_THAT(firmware.take_console(), HasSubstr(row.message));
  }
}

TEST(Boot, RefusesAProcessorWithoutLongDescriptors) {
  for (const uint32_t vmsa : {4, 5, 7, 8}) {
    fake_firmware firmware;
    firmware.id_mmfr0 = 0x10201100 | vmsa;
    const bool is_refused = vmsa == 4 || vmsa == 8;
    ASSERT_EQ(firmware.boot(), is_refused ? EFI_UNSUPPORTED : EFI_SUCCESS);
    if (!is_refused) continue;
    EXPECT_THAT(firmware.take_console(), EndsWith("ERROR: This LPAE kernel is not supported by your CPU\n"));
    EXPECT_TRUE(firmware.tables().empty());
    EXPECT_TRUE(firmware.pages.empty());
  }
}

TEST(Boot, AsksForAVirtualMapOnlyIfBothSidesWantOne) {
  const struct {
    const char16_t* options;
    uint8_t supported;
    bool mapped;
  } cases[] = {{u"", 0x80, true}, {u"", 0x7F, false}, {u"efi=novamap", 0x80, false}};
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.set_options(row.options);
    firmware.set_table(make_guid("eb66918a-7eef-402a-842e-931d21c38ae9"),
                       firmware.put({1, 0, 8, 0, row.supported, 0x3F, 0, 0}));
    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(firmware.virtual_map.has_value(), row.mapped);
  }
}

}  // namespace
