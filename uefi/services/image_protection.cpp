#include "uefi/services/image_protection.h"

#include "uefi/api/memory_attribute.h"
#include "uefi/services/message.h"
#include "uefi/services/protocols.h"

void protect_image_code_region(uint32_t region_base, uint32_t region_size, uint32_t code_size) {
  EFI_MEMORY_ATTRIBUTE_PROTOCOL* memory;
  if (failed(locate_protocol(memory))) return;

  uint64_t attributes;
  if (auto status = memory->GetMemoryAttributes(memory, region_base, region_size, &attributes);
      failed(status)) {
    print_message(AT_WARNING "WARNING: Failed to retrieve memory attributes for image region: 0x%lx\n",
                  status);
    return;
  }

  // Read-only comes first, so that nothing is ever made executable while it is writable.
  if (failed(memory->SetMemoryAttributes(memory, region_base, code_size, EFI_MEMORY_RO))) {
    print_message(AT_WARNING "WARNING: Failed to remap code region read-only\n");
    return;
  }

  if (attributes & EFI_MEMORY_XP) {
    if (failed(memory->ClearMemoryAttributes(memory, region_base, code_size, EFI_MEMORY_XP))) {
      print_message(AT_WARNING "WARNING: Failed to remap code region executable\n");
    }
  } else if (failed(memory->SetMemoryAttributes(memory, region_base + code_size, region_size - code_size,
                                                EFI_MEMORY_XP))) {
    print_message(AT_WARNING "WARNING: Failed to remap data region non-executable\n");
  }
}
