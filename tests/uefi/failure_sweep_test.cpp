// A boot that uses every step, with each of its firmware calls failing in turn. The fake firmware itself
// objects to bad frees, open files and events, and calls after the exit.
#include <libfdt.h>

#include "tests/support/device_tree.h"
#include "tests/support/event_log.h"
#include "tests/support/fake_devices.h"
#include "tests/support/fake_files.h"
#include "tests/support/fake_tpm.h"
#include "tests/support/table.h"
#include "uefi/services/memory_map.h"
#include "uefi/tables/initrd.h"
#include "uefi/tables/random_seed.h"
#include "uefi/tables/screen.h"

namespace {

const bytes ram_disk = random_bytes(9000, 1);

struct scenario {
  const char* name;
  const char16_t* video;
  fake_tpm::kind measurement;
  bool has_initrd_service;
};
const scenario scenarios[] = {{"ListingAndService", u"list", fake_tpm::tcg2, true},
                              {"ModeSwitchAndFiles", u"auto", fake_tpm::confidential, false}};

struct full_machine {
  full_machine(const scenario& plan, const bytes& tree) : tpm(firmware, plan.measurement) {
    firmware.set_options(
        u"efi=debug,disable_early_pci_dma dtb=tree initrd=head initrd=Disk()/tail video=efifb:" +
        std::u16string(plan.video));
    own.files = {{u"tree", tree}, {u"head", slice(ram_disk, 0, 100)}};
    second.files[u"tail"] = slice(ram_disk, 100, ram_disk.size() - 100);
    parser.paths[u"Disk()/tail"] = {second_disk_path, file_path_node(u"tail")};
    if (plan.has_initrd_service) service.emplace(firmware, ram_disk);

    const uint32_t log = address_of(firmware.put(joined({spec_id_event(), agile_event(1, 1)})));
    tpm.logs[2] = {log, log + spec_id_event().size()};
    firmware.set_table(KESTU_EFI_RNG_SEED_TABLE_GUID, firmware.put_in_pool(words({4, 0x5EED})));
    firmware.variables = {{u"RandomSeed", {KESTU_EFI_RNG_SEED_TABLE_GUID, {1, 2, 3}}},
                          {u"SecureBoot", {EFI_GLOBAL_VARIABLE, {0}}}};
    firmware.key_is_pressed = true;
    firmware.before_each_exit_attempt = [this] {
      if (firmware.count("ExitBootServices") == 1) firmware.change_map();
    };
  }

  fake_firmware firmware;
  fake_tpm tpm;
  fake_volume own{firmware}, second{firmware, second_disk_path};
  fake_path_parser parser{firmware};
  fake_display display{firmware, {display_mode(640, 480), display_mode(800, 600)}};
  fake_generator generator{firmware};
  fake_pci_function bridge{firmware, 0, 0x0604}, card{firmware, 1, 0x0200};
  std::optional<fake_initrd_service> service;
};

uint64_t chosen_number(const bytes& tree, const char* name) {
  int length = 0;
  const auto* value = static_cast<const uint8_t*>(
      fdt_getprop(tree.data(), fdt_path_offset(tree.data(), "/chosen"), name, &length));
  uint64_t number = 0;
  for (int i = 0; i < length; ++i) number = number << 8 | value[i];
  return number;
}

void expect_consistent_handoff(const fake_firmware& firmware) {
  const handoff& state = *firmware.handed_over;
  EXPECT_TRUE(firmware.holds_pages(state.kernel_address - 0x5000, 32 << 20));

  auto* map = static_cast<memory_map_record*>(firmware.table(KESTU_EFI_MEMORY_MAP_TABLE_GUID));
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(chosen_number(state.tree, "kestu,uefi-mmap-start"), address_of(map->first_descriptor()));
  EXPECT_EQ(chosen_number(state.tree, "kestu,uefi-mmap-size"), map->memory_map_size);

  if (const void* screen = firmware.table(KESTU_EFI_SCREEN_DESCRIPTION_GUID)) {
    EXPECT_NE(static_cast<const screen_description*>(screen)->frame_width, 0);
  }
}

// What may stay: whatever is published, the command line, a reservation record that could not be published,
// and, once the exit has been attempted, what the kernel was to get.
void expect_no_leaks(fake_firmware& firmware) {
  const std::string console = firmware.take_console();
  const auto said = [&](const char* text) { return console.find(text) != console.npos; };

  for (const EFI_CONFIGURATION_TABLE& table : firmware.tables()) {
    EXPECT_TRUE(firmware.pool.contains(table.VendorTable));
  }
  const bool has_command_line =
      !said("loaded image protocol") && !said("getting command line") && !said("parse options");
  const bool has_orphan = said("Failed to install memreserve");
  const size_t expected_blocks =
      firmware.tables().size() + has_command_line + has_orphan + firmware.exit_was_called;
  EXPECT_EQ(firmware.pool.size(), expected_blocks) << console;

  size_t expected_pages = 0;
  if (const auto* disk = static_cast<initrd_table*>(firmware.table(KESTU_EFI_INITRD_MEDIA_GUID))) {
    EXPECT_EQ(bytes_at(disk->base, disk->size), ram_disk);
    expected_pages += 3;
  }
  if (firmware.exit_was_called) {
    expected_pages += (34 << 20) / 4096 + !said("Ignoring DTB");
  } else {
    EXPECT_EQ(firmware.table(KESTU_EFI_SCREEN_DESCRIPTION_GUID), nullptr);
    EXPECT_EQ(firmware.table(KESTU_EFI_MEMORY_MAP_TABLE_GUID), nullptr);
  }
  EXPECT_EQ(firmware.pages.size(), expected_pages) << console;
}

using FailureSweep = testing::TestWithParam<scenario>;

TEST_P(FailureSweep, EveryCallMayFail) {
  const bytes tree = compile_tree("a;");
  std::vector<std::string> calls;
  {
    full_machine rig(GetParam(), tree);
    ASSERT_EQ(rig.firmware.boot(), EFI_SUCCESS);
    ASSERT_EQ(rig.firmware.tables().size(), 7u) << "a step was left out";
    ASSERT_THAT(rig.firmware.take_console(), testing::Not(testing::ContainsRegex("ERROR|WARNING")));
    calls = rig.firmware.calls;
  }

  // All but the first are statuses that select a fallback.
  for (const EFI_STATUS status : {EFI_DEVICE_ERROR, EFI_NOT_FOUND, EFI_UNSUPPORTED, EFI_NOT_READY}) {
    for (size_t index = 0; index < calls.size() && !HasFailure(); ++index) {
      SCOPED_TRACE(calls[index] + ", call " + std::to_string(index) + ", fails with " + hex(status));
      full_machine rig(GetParam(), tree);
      rig.firmware.fail_call(index, status);
      if (!failed(rig.firmware.boot())) expect_consistent_handoff(rig.firmware);
      expect_no_leaks(rig.firmware);
    }
  }
}
FOR_EACH_ROW(FailureSweep, scenarios);

}  // namespace
