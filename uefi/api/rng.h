#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID EFI_RNG_PROTOCOL_GUID = make_guid("3152bca5-eade-433d-862e-c01cdc291f44");
constexpr EFI_GUID EFI_RNG_ALGORITHM_RAW = make_guid("e43176d7-b6e8-4827-b784-7ffdc4b68561");

struct EFI_RNG_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_RNG_PROTOCOL_GUID;
  void* GetInfo;
  // A null algorithm is the firmware's default.
  EFI_STATUS (*GetRNG)(EFI_RNG_PROTOCOL*, const EFI_GUID* algorithm, UINTN size, uint8_t* out);
};
ASSERT_SLOT(EFI_RNG_PROTOCOL, GetRNG, 1);
