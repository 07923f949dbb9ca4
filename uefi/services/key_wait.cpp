#include "uefi/services/key_wait.h"

#include "uefi/services/firmware.h"

namespace {

constexpr uint64_t timer_units_per_microsecond = 10;

EFI_STATUS race(EFI_SIMPLE_TEXT_INPUT_PROTOCOL* keyboard, EFI_EVENT timer, uint64_t delay,
                EFI_INPUT_KEY& key) {
  if (auto status = boot_services().SetTimer(timer, TimerRelative, delay); failed(status)) return status;

  const EFI_EVENT events[] = {keyboard->WaitForKey, timer};
  UINTN first;
  if (auto status = boot_services().WaitForEvent(2, events, &first); failed(status)) return status;
  return first == 0 ? keyboard->ReadKeyStroke(keyboard, &key) : EFI_TIMEOUT;
}

}  // namespace

EFI_STATUS wait_for_key_or_timeout(uint32_t microseconds, EFI_INPUT_KEY& key) {
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* keyboard = firmware_system_table->ConIn;
  if (!keyboard) return EFI_UNSUPPORTED;

  EFI_EVENT timer;
  if (auto status = boot_services().CreateEvent(EVT_TIMER, 0, nullptr, nullptr, &timer); failed(status)) {
    return status;
  }
  const EFI_STATUS status = race(keyboard, timer, microseconds * timer_units_per_microsecond, key);
  boot_services().CloseEvent(timer);
  return status;
}
