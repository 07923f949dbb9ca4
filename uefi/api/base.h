// The basic types of UEFI's 32-bit binding. They keep their widths on a 64-bit host, so that the tests
// meet the same overflows as the target; only pointers grow.
#pragma once

#include <cstddef>
#include <cstdint>

using UINTN = uint32_t;
using BOOLEAN = uint8_t;
using CHAR16 = char16_t;
using EFI_HANDLE = void*;
using EFI_EVENT = void*;
using EFI_PHYSICAL_ADDRESS = uint64_t;

enum EFI_STATUS : UINTN {
  EFI_SUCCESS = 0,
  EFI_LOAD_ERROR = 0x80000001,
  EFI_INVALID_PARAMETER = 0x80000002,
  EFI_UNSUPPORTED = 0x80000003,
  EFI_BUFFER_TOO_SMALL = 0x80000005,
  EFI_NOT_READY = 0x80000006,
  EFI_DEVICE_ERROR = 0x80000007,
  EFI_OUT_OF_RESOURCES = 0x80000009,
  EFI_NOT_FOUND = 0x8000000E,
  EFI_TIMEOUT = 0x80000012,
};

// A warning counts as a failure too.
constexpr bool failed(EFI_STATUS status) { return status != EFI_SUCCESS; }

struct EFI_GUID {
  uint32_t Data1;
  uint16_t Data2;
  uint16_t Data3;
  uint8_t Data4[8];

  bool operator==(const EFI_GUID&) const = default;
};
static_assert(sizeof(EFI_GUID) == 16);

// From the usual notation, in lower case.
consteval EFI_GUID make_guid(const char (&text)[37]) {
  const char* next = text;
  const auto take = [&]<typename Field>(Field& field) {
    if (*next == '-') ++next;
    for (size_t i = 0; i < 2 * sizeof field; ++i, ++next) {
      field =
          static_cast<Field>(field * 16 + static_cast<Field>(*next <= '9' ? *next - '0' : *next - 'a' + 10));
    }
  };
  EFI_GUID guid{};
  take(guid.Data1);
  take(guid.Data2);
  take(guid.Data3);
  for (uint8_t& byte : guid.Data4) take(byte);
  return guid;
}

// Asserts a member's place in a table of pointer-sized slots.
#define ASSERT_SLOT(table, member, index) static_assert(offsetof(table, member) == (index) * sizeof(void*))

// Asserts a member's offset on the target, where a layout mixes pointers with other fields.
#define ASSERT_TARGET_OFFSET(record, member, offset) \
  static_assert(sizeof(void*) != 4 || offsetof(record, member) == (offset))
