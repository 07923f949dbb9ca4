#include "uefi/handoff/pci.h"

#include <optional>

#include "uefi/api/pci.h"
#include "uefi/services/handles.h"
#include "uefi/services/message.h"
#include "uefi/services/protocols.h"

namespace {

// Configuration space
constexpr uint32_t command_register = 0x04;
constexpr uint16_t bus_master_enable = 1 << 2;
constexpr uint32_t class_register = 0x0A;
constexpr uint16_t class_vga_display = 0x0300;
constexpr uint16_t class_pci_bridge = 0x0604;

std::optional<uint16_t> read_config(EFI_PCI_IO_PROTOCOL* io, uint32_t offset) {
  uint16_t value;
  if (failed(io->Pci.Read(io, EfiPciIoWidthUint16, offset, 1, &value))) return std::nullopt;
  return value;
}

// A driver must not be left waiting for a transfer that its bridge will block. Bus 0 is behind no bridge, and
// a display keeps its driver so that the frame buffer stays on.
void disconnect_drivers(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL* io;
  if (failed(handle_protocol(handle, io))) return;

  UINTN segment, bus, device, function;
  if (failed(io->GetLocation(io, &segment, &bus, &device, &function)) || bus == 0) return;

  const auto device_class = read_config(io, class_register);
  if (device_class && *device_class != class_vga_display) {
    boot_services().DisconnectController(handle, nullptr, nullptr);
  }
}

void stop_bridge(EFI_HANDLE handle) {
  EFI_PCI_IO_PROTOCOL* io;
  if (failed(handle_protocol(handle, io)) || read_config(io, class_register) != class_pci_bridge) return;

  auto command = read_config(io, command_register);
  if (!command || !(*command & bus_master_enable)) return;

  *command ^= bus_master_enable;
  if (failed(io->Pci.Write(io, EfiPciIoWidthUint16, command_register, 1, &*command))) {
    print_message(AT_ERROR "ERROR: Failed to disable PCI busmastering\n");
  }
}

}  // namespace

void disable_pci_bus_mastering() {
  UINTN size;
  const EFI_STATUS probe = probe_handles(EFI_PCI_IO_PROTOCOL_GUID, size);
  if (probe == EFI_SUCCESS || probe == EFI_NOT_FOUND) return;

  handle_list functions;
  if (probe == EFI_BUFFER_TOO_SMALL && failed(functions.allocate(size))) {
    print_message(AT_ERROR "ERROR: Failed to allocate memory for 'pci_handle'\n");
    return;
  }
  if (probe != EFI_BUFFER_TOO_SMALL || failed(functions.locate(EFI_PCI_IO_PROTOCOL_GUID))) {
    print_message(AT_ERROR "ERROR: Failed to locate PCI I/O handles'\n");
    return;
  }

  for (const EFI_HANDLE function : functions) disconnect_drivers(function);
  for (const EFI_HANDLE function : functions) stop_bridge(function);
}
