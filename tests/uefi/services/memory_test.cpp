/*
 * Runs the memory map, page allocation and configuration table helpers against a fake firmware
 * that logs calls, keeps the live allocations and can fail a chosen call. The helpers are not
 * handed the fake, so a test constructs it first and then calls them. Besides the returned status,
 * the tests check what the firmware was left holding, since a helper that fails must give back
 * what it took.
 */
#include "tests/support/fake_firmware.h"
#include "uefi/services/config_table.h"
#include "uefi/services/memory_map.h"
#include "uefi/services/pages.h"

namespace {

constexpr uint32_t MiB = 1 << 20;

// The expected order matters: the first call learns the size, then the buffer is allocated and
// installed, and the map is read into it last. The table has room for 35 descriptors of 48 bytes
// while 3 are used, so the map can gain 32 entries before it is read.
TEST(MemoryMap, IsPublishedBeforeItIsRead) {
  fake_firmware firmware;
  memory_map_record* record;
  ASSERT_EQ(get_memory_map_record(record, true), EFI_SUCCESS);

  EXPECT_THAT(firmware.calls, testing::ElementsAre("GetMemoryMap", "AllocatePool",
                                                   "InstallConfigurationTable", "GetMemoryMap"));
  const bytes table = firmware.table_bytes(make_guid("800f683f-d08b-423a-a293-965c3c6fe2b4"));
  EXPECT_EQ(firmware.pool.at(record).type, EfiACPIReclaimMemory);
  EXPECT_EQ(table.size(), 0x18u + 35 * 48);
  EXPECT_EQ(value_at(table, 0x00), 3u * 48);
  EXPECT_EQ(value_at(table, 0x04), 48u);
  EXPECT_EQ(value_at(table, 0x08), 1u);
  EXPECT_EQ(value_at(table, 0x10), 35u * 48);
  // This is the second descriptor: 0x18 skips the table's header, 48 the first descriptor, and 8
  // leads to the physical start address.
  EXPECT_EQ(value_at(table, 0x18 + 48 + 8), 0x8F000000);
}

// An injected error on the sizing call comes back as EFI_LOAD_ERROR, while later failures keep
// their own status. The last two rows inject nothing and rely on the descriptor size: 0 and 39 are
// both below the 40 bytes of an EFI_MEMORY_DESCRIPTOR.
TEST(MemoryMap, LeavesNothingBehindWhenItFails) {
  const struct {
    const char* service;
    int nth;
    EFI_STATUS status;
    uint32_t descriptor_size = 48;
  } cases[] = {
      {"GetMemoryMap", 1, EFI_LOAD_ERROR},
      {"AllocatePool", 1, EFI_DEVICE_ERROR},
      {"InstallConfigurationTable", 1, EFI_DEVICE_ERROR},
      {"GetMemoryMap", 2, EFI_DEVICE_ERROR},
      {"none", 1, EFI_LOAD_ERROR, 0},
      {"none", 1, EFI_LOAD_ERROR, 39},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.descriptor_size = row.descriptor_size;
    firmware.fail(row.service, EFI_DEVICE_ERROR, row.nth);
    memory_map_record* record = nullptr;
    EXPECT_EQ(get_memory_map_record(record, true), row.status) << row.service;
    EXPECT_EQ(record, nullptr);
    EXPECT_TRUE(firmware.tables().empty());
    firmware.expect_nothing_allocated();
  }
}

// The limit is cut back so that the last page below it is whole: 0x40010000 becomes 0x4000FFFF,
// while 0x40000FFF already ends a page and stays. A size of 0xFFFFF001 needs 0x100000 pages, and
// must be refused rather than wrap to none.
TEST(Pages, BelowALimitAreWholeAndNeverWrap) {
  const struct {
    uint32_t size, highest, limit;
    size_t pages;
  } cases[] = {
      {1, 0xFFFFFFFF, 0xFFFFFFFF, 1},
      {4097, 0x40010000, 0x4000FFFF, 2},
      {4096, 0x40000FFF, 0x40000FFF, 1},
      {0xFFFFF001, 0xFFFFFFFF, 0xFFFFFFFF, 0},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    // No page starts at 1, so finding 1 afterwards shows that a failed call left the address
    // alone.
    uint32_t address = 1;
    EXPECT_EQ(allocate_pages_below(row.size, address, row.highest),
              row.pages ? EFI_SUCCESS : EFI_OUT_OF_RESOURCES);
    EXPECT_EQ(firmware.last_page_limit, row.limit);
    EXPECT_EQ(firmware.pages.size(), row.pages);
    EXPECT_EQ(address == 1, row.pages == 0);
    // A size of 0 must not reach FreePages at all, which the count below checks.
    free_pages_sized(row.pages ? row.size : 0, address);
    EXPECT_EQ(firmware.count("FreePages"), row.pages ? 1u : 0u);
    firmware.expect_nothing_allocated();
  }

  fake_firmware firmware;
  // A lambda without captures is needed to fit the service's function pointer, so the page count
  // travels through the current fake, in a field borrowed from the allocation tests.
  firmware.system_table.BootServices->FreePages = [](uint64_t, UINTN pages) {
    fake_firmware::current().last_page_limit = pages;
    return EFI_SUCCESS;
  };
  free_pages_sized(0xFFFFFFFF, 0);
  EXPECT_EQ(firmware.last_page_limit, 0x100000u);
}

TEST(Pages, FirstFitGoesByTheMapsOrder) {
  // Addresses handed out are page aligned, so 1 cannot be mistaken for a result, whereas 0 is a
  // valid one.
  constexpr uint32_t none = 1;
  const auto spare = free_region(0x90000000, 8 * MiB);
  const struct {
    const char* what;
    std::vector<EFI_MEMORY_DESCRIPTOR> regions;
    uint32_t expected;
    // An alignment below a page is raised to one: 16 with a lowest address of 0x90000010 gives
    // 0x90001000. Aligning can also use up a region: 2 MiB from 0x10001000 has just 0x1000 bytes
    // left after 0x10200000.
    uint32_t alignment = 0, lowest = 0, size = MiB;
    bool first_is_refused = false;
  } cases[] = {
      {"first, not lowest", {spare, free_region(0x10000000, MiB)}, 0x90000000},
      {"exact fit at 0", {free_region(0, MiB)}, 0},
      {"too small", {free_region(0, MiB), spare}, 0x90000000, 0, 0, MiB + 1},
      {"in use", {runtime_region(0x10000000, 0x1000), spare}, 0x90000000},
      {"hot-pluggable", {free_region(0x10000000, 8 * MiB, 0x100000)}, none},
      {"aligned to a page at least", {spare}, 0x90001000, 16, 0x90000010},
      {"aligned", {free_region(0x10001000, 3 * MiB)}, 0x10200000, 2 * MiB},
      {"no room once aligned", {free_region(0x10001000, 2 * MiB)}, none, 2 * MiB},
      {"all below the lowest address", {spare}, none, 0, 0xA0000000},
      {"refused", {free_region(0x10000000, MiB), spare}, 0x90000000, 0, 0, MiB, true},
      {"ends at 4 GiB", {free_region(0xFFF00000, 8 * MiB)}, 0xFFF00000},
      {"ends above 4 GiB", {free_region(0xFFF01000, 8 * MiB), free_region(0x140000000, 8 * MiB)}, none},
      {"a size that would round to 0", {spare}, none, 0, 0, 0xFFFFF001},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.regions = row.regions;
    // The map may list a region that the firmware then refuses, and the search has to go on to the
    // next one.
    if (row.first_is_refused) firmware.fail("AllocatePages", EFI_NOT_FOUND, 1);
    uint32_t address = none;
    EXPECT_EQ(allocate_pages_first_fit(row.size, row.alignment, address, row.lowest),
              row.expected == none ? EFI_NOT_FOUND : EFI_SUCCESS);
    EXPECT_EQ(hex(address), hex(row.expected)) << row.what;
    EXPECT_TRUE(firmware.pool.empty());
  }
}

TEST(ConfigTable, FirstExactMatchWins) {
  fake_firmware firmware;
  EFI_GUID near_miss = EFI_DTB_TABLE_GUID;
  // Changing the last byte catches a comparison that stops short of all 16 bytes.
  ++near_miss.Data4[7];
  EXPECT_EQ(find_config_table(near_miss), nullptr);

  int a, b, c;
  EFI_CONFIGURATION_TABLE tables[] = {{near_miss, &a}, {EFI_DTB_TABLE_GUID, &b}, {EFI_DTB_TABLE_GUID, &c}};
  firmware.system_table.ConfigurationTable = tables;
  firmware.system_table.NumberOfTableEntries = 3;
  EXPECT_EQ(find_config_table(EFI_DTB_TABLE_GUID), &b);
}

}  // namespace
