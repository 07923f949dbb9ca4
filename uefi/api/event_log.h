// The records of a measurement event log. They follow each other at any alignment.
#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID EFI_TCG2_FINAL_EVENTS_TABLE_GUID = make_guid("1e2ed096-30e2-4254-bd89-863bbef82325");
constexpr EFI_GUID EFI_CC_FINAL_EVENTS_TABLE_GUID = make_guid("dd4a4648-2de7-4665-964d-21d9ef5fb446");

constexpr uint8_t EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2 = 1;
constexpr uint8_t EFI_TCG2_EVENT_LOG_FORMAT_TCG_2 = 2;
constexpr uint8_t EFI_CC_EVENT_LOG_FORMAT_TCG_2 = 2;

constexpr uint32_t EV_NO_ACTION = 3;

// An event of a TCG 1.2 log, and the first event of a crypto-agile one. Its data follows.
struct [[gnu::packed]] TCG_PCR_EVENT {
  uint32_t PCRIndex;
  uint32_t EventType;
  uint8_t Digest[20];
  uint32_t EventSize;
};
static_assert(sizeof(TCG_PCR_EVENT) == 32);

// The data of that first event. `numberOfAlgorithms` digest sizes follow.
struct [[gnu::packed]] TCG_EfiSpecIDEventStruct {
  char signature[16];
  uint32_t platformClass;
  uint8_t versionAndSizeFields[4];
  uint32_t numberOfAlgorithms;
};
static_assert(sizeof(TCG_EfiSpecIDEventStruct) == 28);

struct [[gnu::packed]] TCG_EfiSpecIdEventAlgorithmSize {
  uint16_t algorithmId;
  uint16_t digestSize;
};

// Any later event. There follow `DigestCount` digests, each behind a 16-bit algorithm id, then a 32-bit size
// and that many bytes of data.
struct [[gnu::packed]] TCG_PCR_EVENT2 {
  uint32_t PCRIndex;
  uint32_t EventType;
  uint32_t DigestCount;
};
static_assert(sizeof(TCG_PCR_EVENT2) == 12);

// Where the firmware also logs every event after the first GetEventLog. They follow. The
// confidential-computing table has the same layout.
struct [[gnu::packed]] EFI_TCG2_FINAL_EVENTS_TABLE {
  uint64_t Version;
  uint64_t NumberOfEvents;
};
