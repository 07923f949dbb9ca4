/*
 * Tests where the initial RAM disk comes from, where it is placed, and what is cleaned up when a
 * step fails. The firmware's load service is tried first and the files named by "initrd=" are the
 * fallback; the result is published as a configuration table. Data from the service is also
 * measured into the TPM, while data from files is not. Most tests inject one failure into a
 * both_sources rig and compare the messages and the remaining allocations.
 */
#include "uefi/tables/initrd.h"

#include "tests/support/fake_devices.h"
#include "tests/support/fake_files.h"
#include "tests/support/fake_tpm.h"

namespace {

const bytes offered = random_bytes(5000, 1);
const std::string from_service = "Loaded initrd from KESTU_EFI_INITRD_MEDIA_GUID device path\n";
const std::string measured = "Measured initrd data into PCR 9\n";
const std::string from_files = "Loaded initrd from command line option\n";

std::string failure(EFI_STATUS status) { return "ERROR: Failed to load initrd: " + hex(status) + "\n"; }

struct both_sources {
  both_sources() {
    firmware.set_options(u"initrd=a initrd=b");
    volume.files = {{u"a", bytes_of("A")}, {u"b", bytes_of("B")}};
  }

  EFI_STATUS load() { return load_and_publish_initrd(firmware.image, UINT32_MAX, 0x41000000, &table); }
  // The bytes are copied out through the published table, so its base and size are tested along
  // with the contents.
  bytes published() const { return table ? bytes_at(table->base, table->size) : bytes(); }

  // The firmware has to stay the first member: the fakes below are built with it, and they are
  // destroyed before it.
  fake_firmware firmware;
  fake_volume volume{firmware};
  fake_initrd_service service{firmware, offered};
  fake_tpm tpm{firmware, fake_tpm::tcg2};
  initrd_table* table = nullptr;
};

// The status decides on the fallback, not the step: EFI_NOT_FOUND from finding the service or from
// allocating leads to the files, and other errors end the load. LoadFile's own EFI_NOT_FOUND is
// therefore turned into EFI_LOAD_ERROR. A failed measurement gives just a warning. An empty
// ram_disk marks the rows that must fail.
TEST(Initrd, ComesFromTheServiceOrElseFromFiles) {
  const struct {
    const char* failing;
    int nth;
    EFI_STATUS injected;
    bytes ram_disk;
    std::string messages;
  } cases[] = {
      {"nothing", 1, EFI_SUCCESS, offered, from_service + measured},
      {"HashLogExtendEvent", 1, EFI_DEVICE_ERROR, offered,
       from_service + "WARNING: Failed to measure data for event 0: 0x80000007\n"},
      {"LocateDevicePath", 1, EFI_NOT_FOUND, bytes_of("AB"), from_files},
      {"AllocatePages", 1, EFI_NOT_FOUND, bytes_of("AB"), from_files},
      {"LocateDevicePath", 1, EFI_DEVICE_ERROR, {}, failure(EFI_DEVICE_ERROR)},
      {"LoadFile", 1, EFI_NOT_FOUND, {}, failure(EFI_LOAD_ERROR)},
      {"LoadFile", 2, EFI_NOT_FOUND, {}, failure(EFI_LOAD_ERROR)},
      {"AllocatePages", 1, EFI_OUT_OF_RESOURCES, {}, failure(EFI_OUT_OF_RESOURCES)},
      {"InstallConfigurationTable",
       1,
       EFI_DEVICE_ERROR,
       {},
       from_service + measured + failure(EFI_DEVICE_ERROR)},
  };
  for (const auto& row : cases) {
    both_sources rig;
    rig.firmware.fail(row.failing, row.injected, row.nth);
    EXPECT_EQ(failed(rig.load()), row.ram_disk.empty());
    EXPECT_EQ(rig.firmware.take_console(), row.messages);
    EXPECT_EQ(rig.published(), row.ram_disk);
    EXPECT_EQ(rig.firmware.table(KESTU_EFI_INITRD_MEDIA_GUID), rig.table);
    EXPECT_EQ(rig.tpm.measurements.size(), row.messages.find(measured) != std::string::npos);
    if (rig.table) {
      EXPECT_LE(rig.table->base + rig.table->size, 0x41000000u);
    } else {
      rig.firmware.expect_nothing_allocated();
    }
  }
}

// With the service absent, naming no file is a success without a table, but a named file that
// can't be opened is an error.
TEST(Initrd, NoneIsNoFailureButAMissingFileIs) {
  const struct {
    const char16_t* options;
    EFI_STATUS status;
    std::string messages;
  } cases[] = {
      {u"", EFI_SUCCESS, ""},
      {u"initrd=x", EFI_NOT_FOUND, "ERROR: Failed to open file: x\n" + failure(EFI_NOT_FOUND)},
  };
  for (const auto& row : cases) {
    both_sources rig;
    rig.firmware.fail("LocateDevicePath", EFI_NOT_FOUND);
    rig.firmware.set_options(row.options);
    EXPECT_EQ(rig.load(), row.status);
    EXPECT_EQ(rig.firmware.take_console(), row.messages);
    rig.firmware.expect_nothing_allocated();
  }
}

TEST(Initrd, FreesWhatItAllocatedWhateverTheServiceDoesToTheSize) {
  for (const size_t later_size : {100'000u, 1u}) {
    both_sources rig;
    // The size changes between the query and the load, from 5000 bytes, which take 2 pages, to 25
    // pages or 1. Freeing has to go by the size that was allocated.
    rig.service.after_probe = [&] { rig.service.contents.resize(later_size); };
    rig.firmware.fail("InstallConfigurationTable", EFI_DEVICE_ERROR);
    EXPECT_TRUE(failed(rig.load()));
    rig.firmware.expect_nothing_allocated();
  }
}

TEST(Initrd, StaysWithin512MiBOfTheKernelWithoutWrapping) {
  const std::pair<uint32_t, uint32_t> cases[] = {{0x80200000, 0x9FFFFFFF},
                                                 {0x80400000, 0xA03FFFFF},
                                                 {0xDFE00000, 0xFFBFFFFF},
                                                 {0xE0000000, 0xFFFFFFFF},
                                                 {0xF0000000, 0xFFFFFFFF}};
  // The kernel's base is rounded down to 4 MiB before 512 MiB are added: 0x80200000 gives
  // 0x80000000 + 0x20000000 - 1 = 0x9FFFFFFF. From 0xE0000000 on, the limit stays at the top of
  // the 32-bit range.
  for (const auto& [kernel_base, limit] : cases) {
    both_sources rig;
    // Placing the region first in the map makes the first-fit search choose it for the kernel.
    rig.firmware.regions.insert(rig.firmware.regions.begin(), free_region(kernel_base, 34 << 20));
    // The boot is cut short there, since these regions have no memory behind them.
    rig.firmware.fail("LoadFile", EFI_DEVICE_ERROR, 2);
    rig.firmware.fail("AllocatePages", EFI_DEVICE_ERROR, 3);
    rig.firmware.boot();
    EXPECT_EQ(hex(rig.firmware.last_page_limit), hex(limit));
  }
}

}  // namespace
