#pragma once

#include "uefi/api/device_path.h"

constexpr EFI_GUID EFI_LOAD_FILE2_PROTOCOL_GUID = make_guid("4006c0c1-fcb3-403e-996d-4a6c8724e06d");

struct EFI_LOAD_FILE2_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_LOAD_FILE2_PROTOCOL_GUID;
  EFI_STATUS (*LoadFile)(EFI_LOAD_FILE2_PROTOCOL*, const EFI_DEVICE_PATH_PROTOCOL* path, BOOLEAN boot_policy,
                         UINTN* size, void* buffer);
};
