// Finding a protocol by its type. A lookup that yields no interface has failed, whatever the firmware says,
// and `out` is written on success only.
#pragma once

#include "uefi/services/firmware.h"

template <typename Protocol>
EFI_STATUS locate_protocol(Protocol*& out) {
  constexpr EFI_GUID guid = Protocol::guid;
  void* interface = nullptr;
  if (auto status = boot_services().LocateProtocol(&guid, nullptr, &interface); failed(status)) return status;
  if (!interface) return EFI_NOT_FOUND;
  out = static_cast<Protocol*>(interface);
  return EFI_SUCCESS;
}

template <typename Protocol>
EFI_STATUS handle_protocol(EFI_HANDLE handle, Protocol*& out) {
  constexpr EFI_GUID guid = Protocol::guid;
  void* interface = nullptr;
  if (auto status = boot_services().HandleProtocol(handle, &guid, &interface); failed(status)) return status;
  if (!interface) return EFI_UNSUPPORTED;
  out = static_cast<Protocol*>(interface);
  return EFI_SUCCESS;
}

// Finds the protocol on the device that `path` leads to, and moves `path` past that device.
template <typename Protocol>
EFI_STATUS locate_protocol_on_path(const EFI_DEVICE_PATH_PROTOCOL*& path, Protocol*& out) {
  constexpr EFI_GUID guid = Protocol::guid;
  EFI_HANDLE device;
  if (auto status = boot_services().LocateDevicePath(&guid, &path, &device); failed(status)) return status;
  return handle_protocol(device, out);
}
