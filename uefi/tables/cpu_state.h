// Whether the kernel can run on this processor, and the record of how the firmware left it.
#pragma once

#include "arm/cpu.h"
#include "uefi/api/base.h"

constexpr EFI_GUID KESTU_EFI_CPU_STATE_GUID = make_guid("ef79e4aa-3c3d-4989-b902-07a943e550d2");

// The kernel reads this.
struct cpu_state_record {
  cpu_state at_entry;
  cpu_state at_exit;
};
static_assert(offsetof(cpu_state_record, at_exit) == 8 && sizeof(cpu_state_record) == 16);

EFI_STATUS check_cpu_and_record_entry_state();

// Needs no boot service. The check above must have succeeded.
void record_exit_cpu_state();
