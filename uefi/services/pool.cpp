/*
 * Wraps the firmware's pool calls; once boot_services_closed is set, a block is left alone, as
 * FreePool is gone.
 */
#include "uefi/services/pool.h"

EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void*& block) {
  const EFI_STATUS status = boot_services().AllocatePool(type, size, &block);
  if (failed(status)) block = nullptr;
  return status;
}

void free_pool(void* block) {
  if (block && !boot_services_closed) boot_services().FreePool(block);
}
