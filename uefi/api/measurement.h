// The TPM's protocol and its confidential-computing twin.
#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID EFI_TCG2_PROTOCOL_GUID = make_guid("607f766c-7455-42be-930b-e4d76db2720f");
constexpr EFI_GUID EFI_CC_MEASUREMENT_PROTOCOL_GUID = make_guid("96751a3d-72f4-41a6-a794-ed5d0e67ae6b");

constexpr uint32_t EV_EVENT_TAG = 6;
constexpr uint16_t EFI_TCG2_EVENT_HEADER_VERSION = 1;

struct [[gnu::packed]] EFI_TCG2_EVENT_HEADER {
  uint32_t HeaderSize;
  uint16_t HeaderVersion;
  uint32_t PCRIndex;
  uint32_t EventType;
};

// The event's data follows. Both protocols take this layout.
struct [[gnu::packed]] EFI_TCG2_EVENT {
  uint32_t Size;
  EFI_TCG2_EVENT_HEADER Header;
};
static_assert(sizeof(EFI_TCG2_EVENT_HEADER) == 14 && sizeof(EFI_TCG2_EVENT) == 18);

// The members that the two protocols share. In each call, the first argument is the protocol.
struct measurement_protocol {
  void* GetCapability;
  EFI_STATUS (*GetEventLog)(measurement_protocol*, uint32_t format, EFI_PHYSICAL_ADDRESS* location,
                            EFI_PHYSICAL_ADDRESS* last_entry, BOOLEAN* truncated);
  EFI_STATUS (*HashLogExtendEvent)(measurement_protocol*, uint64_t flags, EFI_PHYSICAL_ADDRESS data,
                                   uint64_t size, EFI_TCG2_EVENT*);
};
ASSERT_SLOT(measurement_protocol, GetEventLog, 1);
ASSERT_SLOT(measurement_protocol, HashLogExtendEvent, 2);

struct EFI_TCG2_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_TCG2_PROTOCOL_GUID;
  measurement_protocol common;
};

struct EFI_CC_MEASUREMENT_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_CC_MEASUREMENT_PROTOCOL_GUID;
  measurement_protocol common;
  EFI_STATUS (*MapPcrToMrIndex)(EFI_CC_MEASUREMENT_PROTOCOL*, uint32_t pcr, uint32_t* index);
};
ASSERT_SLOT(EFI_CC_MEASUREMENT_PROTOCOL, MapPcrToMrIndex, 3);
