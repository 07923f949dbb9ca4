#pragma once

#include "uefi/api/memory.h"

constexpr EFI_GUID EFI_MEMORY_ATTRIBUTE_PROTOCOL_GUID = make_guid("f4560cf6-40ec-4b4a-a192-bf1d57d0b189");

struct EFI_MEMORY_ATTRIBUTE_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_MEMORY_ATTRIBUTE_PROTOCOL_GUID;
  using self = EFI_MEMORY_ATTRIBUTE_PROTOCOL;
  EFI_STATUS (*GetMemoryAttributes)(self*, EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t* attributes);
  EFI_STATUS (*SetMemoryAttributes)(self*, EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t attributes);
  EFI_STATUS (*ClearMemoryAttributes)(self*, EFI_PHYSICAL_ADDRESS base, uint64_t length, uint64_t attributes);
};
ASSERT_SLOT(EFI_MEMORY_ATTRIBUTE_PROTOCOL, SetMemoryAttributes, 1);
ASSERT_SLOT(EFI_MEMORY_ATTRIBUTE_PROTOCOL, ClearMemoryAttributes, 2);
