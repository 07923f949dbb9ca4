#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID = make_guid("964e5b22-6459-11d2-8e39-00a0c969723b");
constexpr EFI_GUID EFI_FILE_INFO_ID = make_guid("09576e92-6d3f-11d2-8e39-00a0c969723b");

constexpr uint64_t EFI_FILE_MODE_READ = 1;

struct EFI_TIME {
  uint32_t opaque[4];
};

// The file's name follows.
struct EFI_FILE_INFO {
  uint64_t Size;
  uint64_t FileSize;
  uint64_t PhysicalSize;
  EFI_TIME CreateTime;
  EFI_TIME LastAccessTime;
  EFI_TIME ModificationTime;
  uint64_t Attribute;
};
static_assert(sizeof(EFI_FILE_INFO) == 80);

struct EFI_FILE_PROTOCOL {
  uint64_t Revision;
  EFI_STATUS (*Open)(EFI_FILE_PROTOCOL*, EFI_FILE_PROTOCOL** out, const CHAR16* name, uint64_t mode,
                     uint64_t);
  EFI_STATUS (*Close)(EFI_FILE_PROTOCOL*);
  void* Delete;
  EFI_STATUS (*Read)(EFI_FILE_PROTOCOL*, UINTN* size, void* buffer);
  void* Write;
  void* GetPosition;
  void* SetPosition;
  EFI_STATUS (*GetInfo)(EFI_FILE_PROTOCOL*, const EFI_GUID* kind, UINTN* size, void* buffer);
};
ASSERT_TARGET_OFFSET(EFI_FILE_PROTOCOL, Read, 20);
ASSERT_TARGET_OFFSET(EFI_FILE_PROTOCOL, GetInfo, 36);

struct EFI_SIMPLE_FILE_SYSTEM_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_SIMPLE_FILE_SYSTEM_PROTOCOL_GUID;
  uint64_t Revision;
  EFI_STATUS (*OpenVolume)(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL*, EFI_FILE_PROTOCOL** root);
};
static_assert(offsetof(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL, OpenVolume) == 8);
