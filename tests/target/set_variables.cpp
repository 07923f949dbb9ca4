// A UEFI application that sets variables and ends QEMU, with status 0 if the firmware took them all.
#include "tests/target/set_variables.h"

#include "arm/bits.h"
#include "uefi/entry/start.h"

namespace {

[[noreturn]] void exit_emulator(uint32_t status) {
  const uint32_t reason[] = {SEMIHOSTING_APPLICATION_EXIT, status};
  register uint32_t operation asm("r0") = SEMIHOSTING_EXIT_EXTENDED;
  register const void* argument asm("r1") = reason;
  for (;;) asm volatile("svc %0" : : "i"(SEMIHOSTING_SVC), "r"(operation), "r"(argument) : "memory");
}

}  // namespace

EFI_STATUS start_from_uefi(EFI_HANDLE, EFI_SYSTEM_TABLE* system_table) {
  for (auto* order = reinterpret_cast<const variable_order*>(variable_orders_address); order->name[0];
       ++order) {
    const auto set = system_table->RuntimeServices->SetVariable;
    if (failed(set(order->name, &order->vendor, order->attributes, order->size, order->value))) {
      exit_emulator(1);
    }
  }
  exit_emulator(0);
}
