/*
 * Publishes one zeroed record as a configuration table. Failures are only printed and nothing is
 * returned, so the boot goes on without the table.
 */
#include "uefi/tables/memreserve.h"

#include "uefi/services/config_table.h"
#include "uefi/services/message.h"

void install_memreserve_table() {
  pool_block<memreserve_record> record;
  if (failed(record.allocate(EfiLoaderData))) {
    print_message(AT_ERROR "ERROR: Failed to allocate memreserve entry!\n");
    return;
  }
  *record = {};
  if (failed(publish_table(KESTU_EFI_MEMRESERVE_CONFIG_TABLE_GUID, record))) {
    print_message(AT_ERROR "ERROR: Failed to install memreserve config table!\n");
  }
  record.release();  // it stays allocated either way
}
