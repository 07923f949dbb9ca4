#include "uefi/services/measure.h"

#include <string.h>

#include "uefi/api/measurement.h"
#include "uefi/services/message.h"
#include "uefi/services/pool.h"
#include "uefi/services/protocols.h"

namespace {

struct measure_event_row {
  uint32_t pcr;
  uint32_t tag;
  uint32_t description_size;  // with its NUL
  char description[52];
};

// In the order of measured_event.
constexpr measure_event_row measure_event_table[] = {
    {9, 0x8F3B22EC, sizeof "Kestu initrd", "Kestu initrd"},
    {9, 0x8F3B22ED, sizeof "LOADED_IMAGE::LoadOptions", "LOADED_IMAGE::LoadOptions"},
};

// An event whose data is a TCG_PCClientTaggedEvent. The description follows.
struct [[gnu::packed]] tagged_event_record {
  EFI_TCG2_EVENT event;
  uint32_t taggedEventID;
  uint32_t taggedEventDataSize;
};
static_assert(sizeof(tagged_event_record) == 26);

EFI_STATUS extend(measurement_protocol& service, uint32_t index, const measure_event_row& row,
                  const void* data, uint32_t size) {
  const uint32_t event_size = uint32_t{sizeof(tagged_event_record)} + row.description_size;
  pool_block<tagged_event_record> record;
  if (auto status = record.allocate(EfiLoaderData, event_size); failed(status)) return status;

  *record = {.event = {.Size = event_size,
                       .Header = {.HeaderSize = sizeof(EFI_TCG2_EVENT_HEADER),
                                  .HeaderVersion = EFI_TCG2_EVENT_HEADER_VERSION,
                                  .PCRIndex = index,
                                  .EventType = EV_EVENT_TAG}},
             .taggedEventID = row.tag,
             .taggedEventDataSize = row.description_size};
  memcpy(record.get() + 1, row.description, row.description_size);
  return service.HashLogExtendEvent(&service, 0, address_of(data), size, &record->event);
}

}  // namespace

EFI_STATUS measure_buffer_into_pcr(const void* data, uint32_t size, measured_event event) {
  const int number = static_cast<int>(event);
  const measure_event_row& row = measure_event_table[number];

  EFI_TCG2_PROTOCOL* tpm;
  EFI_CC_MEASUREMENT_PROTOCOL* cc;
  EFI_STATUS status;
  if (!failed(locate_protocol(tpm))) {
    status = extend(tpm->common, row.pcr, row, data, size);
  } else if (!failed(locate_protocol(cc))) {
    uint32_t index;
    status = cc->MapPcrToMrIndex(cc, row.pcr, &index);
    if (!failed(status)) status = extend(cc->common, index, row, data, size);
  } else {
    return EFI_UNSUPPORTED;
  }

  if (failed(status)) {
    print_message(AT_WARNING "WARNING: Failed to measure data for event %d: 0x%lx\n", number, status);
  }
  return status;
}
