// The firmware's list of configuration tables, through which records reach the kernel.
#pragma once

#include "uefi/services/pool.h"

// The first table under this GUID, or null.
void* find_config_table(EFI_GUID guid);

// Installs the block, in place of any earlier table under this GUID. On success it is no longer owned.
template <typename T>
EFI_STATUS publish_table(const EFI_GUID& guid, pool_block<T>& table) {
  const EFI_STATUS status = boot_services().InstallConfigurationTable(&guid, table.get());
  if (!failed(status)) table.release();
  return status;
}

// Undoes publish_table: takes the table off the list and frees it.
void withdraw_table(const EFI_GUID& guid, void* table);
