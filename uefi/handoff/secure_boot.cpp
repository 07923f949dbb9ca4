#include "uefi/handoff/secure_boot.h"

#include "uefi/services/firmware.h"
#include "uefi/services/message.h"

namespace {

constexpr EFI_GUID MOK_VENDOR_GUID = make_guid("605dab50-e046-4300-abb6-3dd810dd8b23");

EFI_STATUS read_byte(const CHAR16* name, const EFI_GUID& vendor, uint8_t& value,
                     uint32_t* attributes = nullptr) {
  UINTN size = sizeof value;
  return runtime_services().GetVariable(name, &vendor, attributes, &size, &value);
}

// The machine's owner can tell an earlier loader to check nothing, and it says so in a volatile variable.
// One that outlives a reset could have been written by anyone.
bool owner_switched_checks_off() {
  uint8_t state = 0;
  uint32_t attributes = 0;
  return !failed(read_byte(u"MokSBStateRT", MOK_VENDOR_GUID, state, &attributes)) &&
         !(attributes & EFI_VARIABLE_NON_VOLATILE) && state == 1;
}

}  // namespace

secure_boot_state query_secure_boot_state() {
  uint8_t secure_boot = 0;
  const EFI_STATUS status = read_byte(u"SecureBoot", EFI_GLOBAL_VARIABLE, secure_boot);
  if (status == EFI_NOT_FOUND) return secure_boot_state::disabled;
  if (failed(status)) {
    print_message(AT_ERROR "ERROR: Could not determine UEFI Secure Boot status.\n");
    return secure_boot_state::unknown;
  }

  uint8_t setup_mode = 0;  // and it stays so if the variable cannot be read
  read_byte(u"SetupMode", EFI_GLOBAL_VARIABLE, setup_mode);
  if (secure_boot == 0 || setup_mode == 1 || owner_switched_checks_off()) return secure_boot_state::disabled;

  print_message(AT_INFO "UEFI Secure Boot is enabled.\n");
  return secure_boot_state::enabled;
}
