// A TPM, or a confidential-computing measurement service, for the fake firmware.
#pragma once

#include "tests/support/fake_firmware.h"
#include "uefi/api/measurement.h"

// Offers itself to the image as a firmware device and records what the image measures. The
// constructor hands the firmware a pointer to `protocol`, so the object must outlive the
// firmware's use of it. `logs` starts empty, and a test fills it with the answers it wants.
struct fake_tpm {
  enum kind { tcg2, confidential };

  struct measurement {
    bytes data;
    bytes event;
  };

  struct event_log {
    uint64_t location;
    uint64_t last_entry;
  };

  fake_tpm(fake_firmware& firmware, kind which) {
    protocol.common.GetEventLog = FAKE_MEMBER("GetEventLog", fake_tpm, get_event_log);
    protocol.common.HashLogExtendEvent = FAKE_MEMBER("HashLogExtendEvent", fake_tpm, extend);
    // `protocol` is value-initialised, so on a tcg2 device this member stays null.
    if (which == confidential) protocol.MapPcrToMrIndex = FAKE_MEMBER("MapPcrToMrIndex", fake_tpm, map_pcr);
    firmware.add_device(which == tcg2 ? make_guid("607f766c-7455-42be-930b-e4d76db2720f")
                                      : make_guid("96751a3d-72f4-41a6-a794-ed5d0e67ae6b"),
                        &protocol);
  }

  EFI_CC_MEASUREMENT_PROTOCOL protocol{};
  std::vector<measurement> measurements;
  std::map<uint32_t, event_log> logs;  // by format

 private:
  EFI_STATUS get_event_log(uint32_t format, uint64_t* location, uint64_t* last_entry, BOOLEAN* truncated) {
    // Refusing an unknown format here also keeps operator[] below from adding an empty log.
    if (!logs.contains(format)) return EFI_INVALID_PARAMETER;
    *location = logs[format].location;
    *last_entry = logs[format].last_entry;
    *truncated = false;
    return EFI_SUCCESS;
  }

  EFI_STATUS extend(uint64_t flags, uint64_t data, uint64_t size, EFI_TCG2_EVENT* event) {
    EXPECT_EQ(flags, 0u);
    // `event->Size` bytes are taken from the start of the event structure, so its header is
    // recorded too.
    measurements.push_back(
        {bytes_at(static_cast<uint32_t>(data), size), bytes_at(address_of(event), event->Size)});
    return EFI_SUCCESS;
  }

  // The offset makes an index differ from its PCR: 4 becomes 104, so a PCR passed on unmapped
  // would show.
  EFI_STATUS map_pcr(uint32_t pcr, uint32_t* index) {
    *index = 100 + pcr;
    return EFI_SUCCESS;
  }
};
