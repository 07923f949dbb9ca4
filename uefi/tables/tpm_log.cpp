#include "uefi/tables/tpm_log.h"

#include <string.h>

#include "uefi/api/event_log.h"
#include "uefi/api/measurement.h"
#include "uefi/services/config_table.h"
#include "uefi/services/message.h"
#include "uefi/services/protocols.h"
#include "uefi/tables/event_size.h"

namespace {

constexpr uint32_t table_overhead = sizeof(tpm_event_log_table) + 3;

struct event_log {
  uint8_t version = 0;
  EFI_PHYSICAL_ADDRESS location = 0;
  EFI_PHYSICAL_ADDRESS last_entry = 0;
  const void* final_events = nullptr;

  const uint8_t* first_event() const { return pointer_to(static_cast<uint32_t>(location)); }
  const uint8_t* last_event() const { return pointer_to(static_cast<uint32_t>(last_entry)); }
};

// False if the service has no log in that format.
bool ask_for_log(measurement_protocol& service, uint8_t format, event_log& log) {
  log = {.version = format};
  BOOLEAN truncated;
  return !failed(service.GetEventLog(&service, format, &log.location, &log.last_entry, &truncated)) &&
         log.location != 0;
}

bool find_log(event_log& log) {
  EFI_TCG2_PROTOCOL* tpm;
  if (!failed(locate_protocol(tpm))) {
    if (!ask_for_log(tpm->common, EFI_TCG2_EVENT_LOG_FORMAT_TCG_2, log)) {
      return ask_for_log(tpm->common, EFI_TCG2_EVENT_LOG_FORMAT_TCG_1_2, log);
    }
    log.final_events = find_config_table(EFI_TCG2_FINAL_EVENTS_TABLE_GUID);
    return true;
  }

  EFI_CC_MEASUREMENT_PROTOCOL* cc;
  if (failed(locate_protocol(cc)) || !ask_for_log(cc->common, EFI_CC_EVENT_LOG_FORMAT_TCG_2, log)) {
    return false;
  }
  log.final_events = find_config_table(EFI_CC_FINAL_EVENTS_TABLE_GUID);
  return true;
}

// Up to the end of the last event, or to its start if it cannot be sized.
uint64_t size_of(const event_log& log) {
  if (log.last_entry == 0) return 0;
  const uint64_t before_last = address_of(log.last_event()) - address_of(log.first_event());
  if (log.version == EFI_TCG2_EVENT_LOG_FORMAT_TCG_2) {
    return before_last + tcg2_event_size(log.last_event(), log.first_event());
  }
  return before_last + sizeof(TCG_PCR_EVENT) +
         reinterpret_cast<const TCG_PCR_EVENT*>(log.last_event())->EventSize;
}

// Up to the first event that cannot be sized.
uint32_t final_events_size_of(const event_log& log) {
  const auto* table = static_cast<const EFI_TCG2_FINAL_EVENTS_TABLE*>(log.final_events);
  if (!table) return 0;

  const auto* events = reinterpret_cast<const uint8_t*>(table + 1);
  uint32_t total = 0;
  for (auto left = static_cast<int32_t>(table->NumberOfEvents); left > 0; --left) {
    const uint32_t size = tcg2_event_size(events + total, log.first_event());
    if (size == 0 || size > UINT32_MAX - total) break;
    total += size;
  }
  return total;
}

void publish_tpm_event_log(const event_log& log) {
  if (log.last_entry != 0 && log.last_event() < log.first_event()) return;
  const uint64_t size = size_of(log);
  if (size > UINT32_MAX - table_overhead) return;
  const auto log_size = static_cast<uint32_t>(size);

  pool_block<tpm_event_log_table> table;
  if (failed(table.allocate(EfiACPIReclaimMemory, table_overhead + log_size))) {
    print_message(AT_ERROR "ERROR: Unable to allocate memory for event log\n");
    return;
  }
  memset(table.get(), 0, table_overhead + log_size);
  *table = {.log_size = log_size,
            .final_events_size_at_copy = final_events_size_of(log),
            .log_version = log.version};
  memcpy(table->log_bytes(), log.first_event(), log_size);
  publish_table(KESTU_EFI_TPM_LOG_TABLE_GUID, table);
}

}  // namespace

void fetch_tpm_event_log() {
  if (event_log log; find_log(log)) publish_tpm_event_log(log);
}
