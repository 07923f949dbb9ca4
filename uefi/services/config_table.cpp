#include "uefi/services/config_table.h"

#include <span>

void* find_config_table(EFI_GUID guid) {
  const std::span entries(firmware_system_table->ConfigurationTable,
                          firmware_system_table->NumberOfTableEntries);
  for (const EFI_CONFIGURATION_TABLE& entry : entries) {
    if (entry.VendorGuid == guid) return entry.VendorTable;
  }
  return nullptr;
}

void withdraw_table(const EFI_GUID& guid, void* table) {
  if (boot_services_closed) return;
  boot_services().InstallConfigurationTable(&guid, nullptr);
  free_pool(table);
}
