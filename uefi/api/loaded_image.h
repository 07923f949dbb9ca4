#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID EFI_LOADED_IMAGE_PROTOCOL_GUID = make_guid("5b1b31a1-9562-11d2-8e3f-00a0c969723b");

struct EFI_LOADED_IMAGE_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_LOADED_IMAGE_PROTOCOL_GUID;
  uint32_t Revision;
  EFI_HANDLE ParentHandle;
  void* SystemTable;
  EFI_HANDLE DeviceHandle;
  void* FilePath;
  void* Reserved;
  uint32_t LoadOptionsSize;  // in bytes
  const CHAR16* LoadOptions;
};
ASSERT_SLOT(EFI_LOADED_IMAGE_PROTOCOL, DeviceHandle, 3);
ASSERT_SLOT(EFI_LOADED_IMAGE_PROTOCOL, LoadOptions, 7);
