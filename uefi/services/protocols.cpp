/*
 * Asks the firmware for untyped interfaces and turns a success that comes with a null pointer into
 * an error, so callers need to test only the status.
 */
#include "uefi/services/protocols.h"

void* locate_interface(const EFI_GUID& protocol, EFI_STATUS& status) {
  void* interface = nullptr;
  status = boot_services().LocateProtocol(&protocol, nullptr, &interface);
  if (failed(status)) return nullptr;
  if (!interface) status = EFI_NOT_FOUND;
  return interface;
}

void* handle_interface(const EFI_GUID& protocol, EFI_HANDLE handle, EFI_STATUS& status) {
  void* interface = nullptr;
  status = boot_services().HandleProtocol(handle, &protocol, &interface);
  if (failed(status)) return nullptr;
  if (!interface) status = EFI_UNSUPPORTED;
  return interface;
}

void* locate_interface_on_path(const EFI_GUID& protocol, const EFI_DEVICE_PATH_PROTOCOL*& path,
                               EFI_STATUS& status) {
  EFI_HANDLE device;
  status = boot_services().LocateDevicePath(&protocol, &path, &device);
  // `device` is read only after a success, since a failed search need not have set it.
  return failed(status) ? nullptr : handle_interface(protocol, device, status);
}
