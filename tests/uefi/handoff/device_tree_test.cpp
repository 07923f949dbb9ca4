#include "tests/support/device_tree.h"

#include "tests/support/fake_files.h"
#include "uefi/handoff/secure_boot.h"
#include "uefi/services/memory_map.h"

namespace {

using testing::HasSubstr;

const std::string failed_to_update = "ERROR: Failed to update FDT and exit boot services\n";

TEST(DeviceTree, ChosenLeadsToTheSystemTableAndTheFinalMap) {
  fake_firmware firmware;
  firmware.set_options(u"root=x");
  const std::string reservations = "/memreserve/ 1 2; /memreserve/ 3 4; /memreserve/ 5 6;";
  firmware.set_table(
      EFI_DTB_TABLE_GUID,
      firmware.put(compile_tree(
          "chosen { bootargs = \"old and long\"; kestu,uefi-mmap-size = <1 2>; kept; }; other { };",
          reservations)));
  ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

  const auto* map = static_cast<memory_map_record*>(firmware.table(KESTU_EFI_MEMORY_MAP_TABLE_GUID));
  const bytes expected = compile_tree(
      "chosen { kestu,uefi-mmap-desc-ver = <1>; kestu,uefi-mmap-desc-size = <48>;"
      "  kestu,uefi-mmap-start = <0 " +
      hex(address_of(map) + 0x18) +
      ">;"
      "  kestu,uefi-system-table = <0 " +
      hex(address_of(&firmware.system_table)) +
      ">;"
      "  bootargs = \"root=x\"; kestu,uefi-mmap-size = <" +
      hex(map->memory_map_size) + ">; kept; }; other { };");
  EXPECT_EQ(decompile_tree(firmware.handed_over->tree), decompile_tree(expected));
  EXPECT_EQ(firmware.handed_over->tree.size(), expected.size()) << "not packed";
}

TEST(DeviceTree, ComesFromAFileTheFirmwareOrNothing) {
  const bytes from_firmware = compile_tree("from-firmware; chosen { bootargs = \"its own\"; };");
  bytes from_file = compile_tree("from-file;");
  from_file.resize(5000);
  const std::string empty = "#size-cells = <0x02>;\n\t#address-cells = <0x02>;\n\n\tchosen {";

  const struct {
    const char16_t* options;
    bytes firmware_tree;
    bytes secure_boot;
    std::string messages;
    std::string in_tree;
  } cases[] = {
      {u"dtb=t", from_firmware, {0}, "Using DTB from command line\n", "from-file"},
      {u"dtb=empty", from_firmware, {0}, "Using DTB from configuration table\n", "from-firmware"},
      {u"", from_firmware, {0}, "Using DTB from configuration table\n", "bootargs = \"its own\""},
      {u"", {}, {0}, "Generating empty DTB\n", empty},
      {u"",
       bytes(64),
       {0},
       "ERROR: Invalid header detected on UEFI supplied FDT, ignoring ...\nGenerating empty DTB\n",
       empty},
      {u"xdtb=t",
       from_firmware,
       {1},
       "UEFI Secure Boot is enabled.\nERROR: Ignoring DTB from command line.\nUsing DTB from configuration "
       "table\n",
       "from-firmware"},
      {u"dtb=t",
       {},
       {0, 0},
       "ERROR: Could not determine UEFI Secure Boot status.\nERROR: Ignoring DTB from command "
       "line.\nGenerating empty DTB\n",
       empty},
      {u"\ndtb=t", {}, {1}, "UEFI Secure Boot is enabled.\nGenerating empty DTB\n", empty},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    fake_volume volume(firmware);
    volume.files = {{u"t", from_file}, {u"empty", {}}};
    firmware.set_options(row.options);
    firmware.variables[u"SecureBoot"] = {EFI_GLOBAL_VARIABLE, row.secure_boot};
    if (!row.firmware_tree.empty()) firmware.set_table(EFI_DTB_TABLE_GUID, firmware.put(row.firmware_tree));

    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(firmware.take_console(), "Booting Kestu Kernel...\nEntering in SVC mode with MMU enabled\n" +
                                           row.messages + "Exiting boot services...\n");
    EXPECT_THAT(decompile_tree(firmware.handed_over->tree), HasSubstr(row.in_tree));
  }
}

TEST(DeviceTree, FromABadFileEndsTheBoot) {
  const scratch_folder scratch;
  const bytes good = compile_tree("a = \"some value\";");
  const bytes too_large =
      compile_tree("a = /incbin/(\"" + scratch.put("a", bytes(2 << 20)).string() + "\");");
  const bytes no_room =
      compile_tree("a = /incbin/(\"" + scratch.put("b", bytes((2 << 20) - 200)).string() + "\");");
  const std::string not_built = "ERROR: Unable to construct new device tree.\n";

  const std::pair<std::optional<bytes>, std::string> cases[] = {
      {std::nullopt, "ERROR: Failed to open file: t\nERROR: Failed to load device tree!\n"},
      {bytes_of("not a tree"), "ERROR: Device Tree header not valid!\n" + not_built},
      {slice(good, 0, good.size() - 1), "ERROR: Truncated device tree! foo!\n" + not_built},
      {too_large, not_built},
      {no_room, not_built},
  };
  for (const auto& [file, messages] : cases) {
    fake_firmware firmware;
    fake_volume volume(firmware);
    if (file) volume.files[u"t"] = *file;
    firmware.set_options(u"quiet dtb=t");
    firmware.set_table(EFI_DTB_TABLE_GUID, firmware.put(good));

    EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
    EXPECT_EQ(firmware.take_console(), messages + failed_to_update);
    EXPECT_TRUE(firmware.pages.empty());
  }
}

TEST(SecureBoot, IsOnUnlessAVariableSaysOtherwise) {
  using enum secure_boot_state;
  const struct {
    bytes secure_boot, setup_mode, owner_state;
    uint32_t owner_attributes;
    secure_boot_state state;
  } cases[] = {
      {{}, {}, {}, 0, disabled},     {{1, 0}, {1}, {}, 0, unknown},  {{0}, {0}, {}, 0, disabled},
      {{1}, {1}, {}, 0, disabled},   {{2}, {2}, {}, 0, enabled},     {{1}, {}, {}, 0, enabled},
      {{1}, {1, 1}, {}, 0, enabled}, {{1}, {0}, {1}, 6, disabled},   {{1}, {0}, {1}, 7, enabled},
      {{1}, {0}, {2}, 6, enabled},   {{1}, {0}, {1, 1}, 6, enabled},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.variables = {
        {u"SecureBoot", {EFI_GLOBAL_VARIABLE, row.secure_boot}},
        {u"SetupMode", {EFI_GLOBAL_VARIABLE, row.setup_mode}},
        {u"MokSBStateRT",
         {make_guid("605dab50-e046-4300-abb6-3dd810dd8b23"), row.owner_state, row.owner_attributes}}};
    std::erase_if(firmware.variables, [](const auto& entry) { return entry.second.value.empty(); });
    EXPECT_EQ(query_secure_boot_state(), row.state) << "row " << &row - cases;
  }
}

}  // namespace
