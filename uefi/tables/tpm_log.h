// A copy of the firmware's measurement log, which the kernel cannot ask for once boot services are gone.
#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID KESTU_EFI_TPM_LOG_TABLE_GUID = make_guid("b7799cb0-eca2-4943-9667-1fae07b747fa");

// The kernel reads this. Three zero bytes follow the log.
struct [[gnu::packed]] tpm_event_log_table {
  uint32_t log_size;
  uint32_t final_events_size_at_copy;  // that much of the firmware's final-events table is in the copy too
  uint8_t log_version;

  uint8_t* log_bytes() { return reinterpret_cast<uint8_t*>(this + 1); }
};
static_assert(sizeof(tpm_event_log_table) == 9);

// Publishes the log of the TPM or, without one, of the confidential-computing service, if there is any.
void fetch_tpm_event_log();
