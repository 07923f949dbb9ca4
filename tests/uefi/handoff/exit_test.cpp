// Leaving boot services. That nothing forbidden is called afterwards is the fake firmware's check.
#include "tests/support/device_tree.h"
#include "tests/support/fake_firmware.h"
#include "uefi/services/memory_map.h"

namespace {

using addresses = std::vector<uint64_t>;

addresses virtual_starts(descriptor_range map) {
  addresses found;
  for (const EFI_MEMORY_DESCRIPTOR& region : map) {
    if (region.Attribute & EFI_MEMORY_RUNTIME) {
      found.push_back(region.VirtualStart);
    } else {
      EXPECT_EQ(region.VirtualStart, 0u);
    }
  }
  return found;
}

memory_map_record& published_map(const fake_firmware& firmware) {
  return *static_cast<memory_map_record*>(firmware.table(KESTU_EFI_MEMORY_MAP_TABLE_GUID));
}

addresses addresses_given_to(fake_firmware& firmware) {
  bytes& map = firmware.virtual_map.value();
  return virtual_starts({map.data(), static_cast<uint32_t>(map.size()), firmware.descriptor_size});
}

// An event that adds runtime regions just before each of the first attempts to exit.
void grow_map_on_exit(fake_firmware& firmware, size_t attempts, int regions) {
  firmware.before_each_exit_attempt = [&firmware, attempts, regions] {
    if (firmware.count("ExitBootServices") > attempts) return;
    for (int i = 0; i < regions; ++i) firmware.regions.push_back(runtime_region(0xA0000000, 1));
    firmware.change_map();
  };
}

TEST(RuntimeMap, KernelAndFirmwareGetTheSameAddresses) {
  const addresses mapped{0x20000000, 0x20201000, 0x20210000, 0x20400000};
  const struct {
    const char16_t* options;
    bool firmware_refuses;
    addresses published;
  } cases[] = {
      {u"", false, mapped},
      {u"", true, addresses(4, UINT64_MAX)},
      {u"efi=novamap", false, {0x8F000000, 0x8FE31000, 0x90000000, 0x90200000}},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    firmware.descriptor_size = 56;
    firmware.regions.push_back(runtime_region(0x90000000, 0x10));
    firmware.regions.push_back(runtime_region(0x90200000, 0x200));
    firmware.set_options(row.options);
    if (row.firmware_refuses) firmware.fail("SetVirtualAddressMap", EFI_UNSUPPORTED);

    ASSERT_EQ(firmware.boot(), EFI_SUCCESS);
    EXPECT_EQ(virtual_starts(published_map(firmware).descriptors()), row.published);
    EXPECT_EQ(firmware.virtual_map ? addresses_given_to(firmware) : addresses(),
              row.published == mapped ? mapped : addresses());
  }
}

TEST(Exit, RetriesOnceWithTheNewMap) {
  fake_firmware firmware;
  grow_map_on_exit(firmware, 1, 1);
  ASSERT_EQ(firmware.boot(), EFI_SUCCESS);

  EXPECT_EQ(addresses_given_to(firmware), (addresses{0x20000000, 0x20201000, 0x20210000}));
  EXPECT_THAT(decompile_tree(firmware.handed_over->tree),
              testing::HasSubstr("mmap-size = <" + hex(published_map(firmware).memory_map_size) + ">"));
}

TEST(Exit, ThatFailsTouchesTheFirmwareNoMore) {
  using trouble = std::function<void(fake_firmware&)>;
  const std::tuple<const char*, trouble, size_t> cases[] = {
      {"refused", [](auto& firmware) { firmware.fail("ExitBootServices", EFI_DEVICE_ERROR); }, 1},
      {"stale twice", [](auto& firmware) { grow_map_on_exit(firmware, 2, 0); }, 2},
      {"map outgrows its record", [](auto& firmware) { grow_map_on_exit(firmware, 1, 33); }, 1},
      {"runtime regions outgrow their buffer", [](auto& firmware) { grow_map_on_exit(firmware, 1, 4); }, 1},
      {"descriptors shrink to nothing",
       [](auto& firmware) {
         firmware.before_each_exit_attempt = [&firmware] {
           firmware.descriptor_size = 0;
           firmware.change_map();
         };
       },
       1},
  };
  for (const auto& [what, arrange, attempts] : cases) {
    SCOPED_TRACE(what);
    fake_firmware firmware;
    arrange(firmware);
    EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
    EXPECT_EQ(firmware.count("ExitBootServices"), attempts);
  }
}

TEST(Exit, IsNotAttemptedWhenTheRuntimeRegionsDoNotFit) {
  fake_firmware firmware;
  // They appear between the early probe and the final map, when the tree's pages are allocated.
  static auto allocate_pages = firmware.system_table.BootServices->AllocatePages;
  firmware.system_table.BootServices->AllocatePages = [](auto how, auto... rest) {
    auto& regions = fake_firmware::current().regions;
    if (how == AllocateMaxAddress) regions.resize(regions.size() + 4, runtime_region(0xA0000000, 1));
    return allocate_pages(how, rest...);
  };

  EXPECT_EQ(firmware.boot(), EFI_LOAD_ERROR);
  EXPECT_FALSE(firmware.exit_was_called);
  EXPECT_EQ(firmware.table(KESTU_EFI_MEMORY_MAP_TABLE_GUID), nullptr);
  EXPECT_TRUE(firmware.pages.empty());
}

}  // namespace
