// Finding a protocol by its type. A lookup that yields no interface has failed, whatever the firmware says;
// after a failure `out` is null.
#pragma once

#include "uefi/services/firmware.h"

// The untyped halves of the lookups below. Those pass a copy of the GUID, because the compiler would reach
// the static member itself through the GOT.
void* locate_interface(const EFI_GUID& protocol, EFI_STATUS& status);
void* handle_interface(const EFI_GUID& protocol, EFI_HANDLE handle, EFI_STATUS& status);
void* locate_interface_on_path(const EFI_GUID& protocol, const EFI_DEVICE_PATH_PROTOCOL*& path,
                               EFI_STATUS& status);

template <typename Protocol>
EFI_STATUS locate_protocol(Protocol*& out) {
  constexpr EFI_GUID guid = Protocol::guid;
  EFI_STATUS status;
  out = static_cast<Protocol*>(locate_interface(guid, status));
  return status;
}

template <typename Protocol>
EFI_STATUS handle_protocol(EFI_HANDLE handle, Protocol*& out) {
  constexpr EFI_GUID guid = Protocol::guid;
  EFI_STATUS status;
  out = static_cast<Protocol*>(handle_interface(guid, handle, status));
  return status;
}

// Finds the protocol on the device that `path` leads to, and moves `path` past that device.
template <typename Protocol>
EFI_STATUS locate_protocol_on_path(const EFI_DEVICE_PATH_PROTOCOL*& path, Protocol*& out) {
  constexpr EFI_GUID guid = Protocol::guid;
  EFI_STATUS status;
  out = static_cast<Protocol*>(locate_interface_on_path(guid, path, status));
  return status;
}
