#include "uefi/services/file_loader.h"

#include "tests/support/fake_files.h"

namespace {

using namespace std::string_literals;

constexpr uint32_t unwritten = 0xBAD;
const std::u16string longest_name(255, u'n');

struct two_disks {
  two_disks() {
    own.files = {{u"a", bytes_of("A")},
                 {u"boot\\b", bytes_of("B")},
                 {u"empty", {}},
                 {u"big", random_bytes(9000, 1)},
                 {longest_name, bytes_of("N")}};
    second.files = {{u"dir\\c", bytes_of("C")}, {longest_name, bytes_of("M")}};
    parser.paths = {{u"Disk()/c", {second_disk_path, file_path_node(u"dir/c")}},
                    {u"Disk()/a", {second_disk_path, file_path_node(u"a")}},
                    {u"Disk()/long", {second_disk_path, file_path_node(longest_name + u"more")}},
                    {u"Disk()/short", {second_disk_path, {4, 4, 3, 0}}},
                    {u"Disk()", {second_disk_path}}};
  }

  EFI_STATUS load(const std::u16string& options, uint32_t soft_limit = UINT32_MAX,
                  uint32_t hard_limit = UINT32_MAX) {
    firmware.set_options(options);
    return load_files_from_option(firmware.image, u"f=", soft_limit, hard_limit, &address, &size);
  }

  fake_firmware firmware;
  fake_volume own{firmware};
  fake_volume second{firmware, second_disk_path};
  fake_path_parser parser{firmware};
  uint32_t address = unwritten, size = unwritten;
};

TEST(FileLoader, LoadsEveryNamedFileBackToBack) {
  const bytes big = random_bytes(9000, 1);
  const std::string big_text(big.begin(), big.end());
  const std::pair<std::u16string, std::string> cases[] = {
      {u"", ""},
      {u"F=a f=", ""},
      {u"f=empty", ""},
      {u"f=/\\boot/b f=empty f=a", "BA"},
      {u"f=a f=big f=boot\\b f=big", "A" + big_text + "B" + big_text},
      {u"myf=a -- f=a\nf=a\0f=a"s, "AAAA"},
      {u"f=" + longest_name + u"f=a", "NA"},
      {u"f=Disk()/c f=a f=Disk()/long", "CAM"},
  };
  for (const auto& [options, contents] : cases) {
    two_disks rig;
    EXPECT_EQ(rig.load(options), contents.empty() ? EFI_NOT_READY : EFI_SUCCESS);
    EXPECT_EQ(bytes_at(rig.address, rig.size), bytes_of(contents));
    EXPECT_EQ(rig.address == 0, contents.empty());
    EXPECT_EQ(rig.firmware.pages.size(), (contents.size() + 4095) / 4096);
    EXPECT_TRUE(rig.firmware.pool.empty());
    EXPECT_LE(rig.firmware.count("LocateProtocol"), 1u);
    EXPECT_EQ(rig.firmware.take_console(), "");
  }
}

TEST(FileLoader, ReportsAFailureAndGivesEverythingBack) {
  const std::string no_memory = "ERROR: Failed to allocate memory for files\n";
  const std::string no_read = "ERROR: Failed to read file\n";
  const struct {
    std::u16string second_file;
    const char* failing_service;
    uint64_t claimed_size;
    EFI_STATUS status;
    std::string message;
  } cases[] = {
      {u"x/y", "", 0, EFI_NOT_FOUND, "ERROR: Failed to open file: x\\y\n"},
      {u"a\t", "", 0, EFI_NOT_FOUND, "ERROR: Failed to open file: a\t\n"},
      {u" ", "", 0, EFI_NOT_FOUND, "ERROR: Failed to open file: \n"},
      {u"Disk()", "", 0, EFI_LOAD_ERROR, "WARNING: Unexpected device path node type: (7f, ff)\n"},
      {u"Disk()/short", "", 0, EFI_LOAD_ERROR, "WARNING: Unexpected device path node type: (4, 4)\n"},
      {u"big", "HandleProtocol", 0, EFI_DEVICE_ERROR, "ERROR: Failed to handle fs_proto\n"},
      {u"big", "OpenVolume", 0, EFI_DEVICE_ERROR, "ERROR: Failed to open volume\n"},
      {u"Disk()/c", "OpenVolume", 0, EFI_DEVICE_ERROR, "ERROR: Failed to open volume\n"},
      {u"big", "GetInfo", 0, EFI_DEVICE_ERROR, "ERROR: Failed to get file info\n"},
      {u"big", "AllocatePages", 0, EFI_DEVICE_ERROR, no_memory},
      {u"big", "Read", 0, EFI_DEVICE_ERROR, no_read},
      {u"big", "", 9001, EFI_LOAD_ERROR, no_read},
      {u"big", "", 0x100000000 + 9000, EFI_OUT_OF_RESOURCES, no_memory},
      {u"big", "", 0xFFFFFFFF, EFI_OUT_OF_RESOURCES, no_memory},  // the total would wrap
      {u"big", "", 0xFFFFFFFE, EFI_OUT_OF_RESOURCES, no_memory},  // its page count would
  };
  for (const auto& row : cases) {
    two_disks rig;
    if (*row.failing_service) rig.firmware.fail(row.failing_service, EFI_DEVICE_ERROR, 2);
    if (row.claimed_size) rig.own.claimed_sizes[u"big"] = row.claimed_size;

    EXPECT_EQ(rig.load(u"f=a f=" + row.second_file), row.status) << row.message;
    EXPECT_EQ(rig.firmware.take_console(), row.message);
    EXPECT_EQ(rig.address, unwritten);
    EXPECT_EQ(rig.size, unwritten);
    rig.firmware.expect_nothing_allocated();
  }
}

TEST(FileLoader, DoesNotTakeABusyDeviceForAnEmptyFile) {
  two_disks rig;
  rig.firmware.fail("Read", EFI_NOT_READY);
  EXPECT_EQ(rig.load(u"f=a"), EFI_LOAD_ERROR);
}

TEST(FileLoader, FallsBackToTheImagesOwnVolume) {
  for (const char* service : {"LocateProtocol", "ConvertTextToDevicePath"}) {
    two_disks rig;
    rig.firmware.fail(service, EFI_DEVICE_ERROR);
    EXPECT_EQ(rig.load(u"f=a"), EFI_SUCCESS) << service;
  }

  // With the name that the device path gave.
  two_disks rig;
  rig.firmware.fail("OpenVolume", EFI_UNSUPPORTED, 1);
  ASSERT_EQ(rig.load(u"f=Disk()/a"), EFI_SUCCESS);
  EXPECT_EQ(bytes_at(rig.address, rig.size), bytes_of("A"));
}

TEST(FileLoader, TriesTheSoftLimitFirst) {
  const std::array<uint32_t, 3> cases[] = {{0x40FFFFFF, 0x41FFFFFF, 0x40FFF000},
                                           {0x3FFFFFFF, 0x41FFFFFF, 0x41FFF000},
                                           {0x42FFFFFF, 0x41FFFFFF, 0x41FFF000}};
  for (const auto& [soft_limit, hard_limit, address] : cases) {
    two_disks rig;
    ASSERT_EQ(rig.load(u"f=a", soft_limit, hard_limit), EFI_SUCCESS);
    EXPECT_EQ(rig.address, address);
  }
}

TEST(FileLoader, NeedsItsOutputsButNoOptions) {
  two_disks rig;
  rig.firmware.image.LoadOptionsSize = 100;
  EXPECT_EQ(load_files_from_option(rig.firmware.image, u"f=", 0, 0, nullptr, &rig.size),
            EFI_INVALID_PARAMETER);
  EXPECT_EQ(load_files_from_option(rig.firmware.image, u"f=", 0, 0, &rig.address, &rig.size), EFI_NOT_READY);
  EXPECT_TRUE(rig.firmware.calls.empty());
}

}  // namespace
