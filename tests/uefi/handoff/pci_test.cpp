#include "uefi/handoff/pci.h"

#include "tests/support/fake_devices.h"

namespace {

TEST(Pci, DisconnectsWhatIsBehindBridgesAndThenStopsTheBridges) {
  const struct {
    uint32_t bus;
    uint16_t device_class, command;
    bool disconnected;
    uint16_t command_afterwards;
  } rows[] = {
      {0, 0x0604, 0x0147, false, 0x0143}, {1, 0x0604, 0x0003, true, 0x0003},
      {0, 0x0200, 0x0007, false, 0x0007}, {2, 0x0200, 0x0007, true, 0x0007},
      {1, 0x0300, 0x0007, false, 0x0007}, {1, 0x0302, 0x0007, true, 0x0007},
  };
  fake_firmware firmware;
  std::deque<fake_pci_function> functions;
  for (const auto& row : rows) functions.emplace_back(firmware, row.bus, row.device_class, row.command);
  firmware.add_device(EFI_PCI_IO_PROTOCOL_GUID, nullptr);
  disable_pci_bus_mastering();

  for (size_t i = 0; i < std::size(rows); ++i) {
    EXPECT_EQ(functions[i].handle->disconnected, rows[i].disconnected) << i;
    EXPECT_EQ(functions[i].command, rows[i].command_afterwards) << i;
  }
  EXPECT_EQ(firmware.count("Pci.Write"), 1u);
  EXPECT_EQ(std::count(std::ranges::find(firmware.calls, "Pci.Write"), firmware.calls.end(),
                       "DisconnectController"),
            0);
  firmware.expect_nothing_allocated();
}

TEST(Pci, ReportsOrPassesOverWhatFails) {
  const std::string not_located = "ERROR: Failed to locate PCI I/O handles'\n";
  const struct {
    const char* service;
    int nth;
    EFI_STATUS status;
    std::string message;
    bool second_is_stopped;
  } cases[] = {
      {"LocateHandle", 1, EFI_NOT_FOUND, "", false},
      {"LocateHandle", 1, EFI_DEVICE_ERROR, not_located, false},
      {"LocateHandle", 2, EFI_BUFFER_TOO_SMALL, not_located, false},
      {"AllocatePool", 1, EFI_DEVICE_ERROR, "ERROR: Failed to allocate memory for 'pci_handle'\n", false},
      {"GetLocation", 0, EFI_DEVICE_ERROR, "", true},
      {"Pci.Read", 0, EFI_DEVICE_ERROR, "", false},
      {"Pci.Write", 1, EFI_DEVICE_ERROR, "ERROR: Failed to disable PCI busmastering\n", true},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    fake_pci_function first(firmware, 0, 0x0604), second(firmware, 0, 0x0604);
    firmware.fail(row.service, row.status, row.nth);
    disable_pci_bus_mastering();
    EXPECT_EQ(firmware.take_console(), row.message);
    EXPECT_EQ(!(second.command & 4), row.second_is_stopped) << row.service;
    firmware.expect_nothing_allocated();
  }
}

}  // namespace
