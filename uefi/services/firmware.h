// The one way to the firmware.
//
// A variable of the UEFI side lies in the file's initialised data even when it starts as zero, and is
// addressed relative to the program counter: all of this code runs before the GOT fix-up.
#pragma once

#include "uefi/api/system_table.h"

extern EFI_SYSTEM_TABLE* firmware_system_table;

// Set with the first call of ExitBootServices, whatever comes of it. From then on the firmware may be half
// shut down, so the routines that print, free or withdraw a table do nothing, and a failed boot can leave
// by its usual way.
extern bool boot_services_closed;

inline EFI_BOOT_SERVICES& boot_services() { return *firmware_system_table->BootServices; }
inline EFI_RUNTIME_SERVICES& runtime_services() { return *firmware_system_table->RuntimeServices; }

// The firmware maps memory one to one.
inline uint32_t address_of(const void* pointer) {
  return static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
}

template <typename T = uint8_t>
T* pointer_to(uint32_t address) {
  return reinterpret_cast<T*>(uintptr_t{address});
}
