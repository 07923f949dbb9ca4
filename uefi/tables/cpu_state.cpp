/*
 * Records the processor state at entry in a published table, then refuses a CPU without LPAE. The
 * check sets cpu_state_table, through which record_exit_cpu_state later writes, so it has to run
 * first.
 */
#include "uefi/tables/cpu_state.h"

#include "uefi/services/config_table.h"
#include "uefi/services/message.h"

namespace {

cpu_state_record* cpu_state_table;

bool has_long_descriptors() {
  constexpr uint32_t first_with_lpae = 5;
  constexpr uint32_t last_with_lpae = 7;
  // VMSA is the lowest field of ID_MMFR0, so the masked value needs no shift.
  const uint32_t vmsa = read_id_mmfr0() & ID_MMFR0_VMSA;
  return vmsa >= first_with_lpae && vmsa <= last_with_lpae;
}

}  // namespace

EFI_STATUS check_cpu_and_record_entry_state() {
  const cpu_state state = read_cpu_state();
  print_message(AT_INFO "Entering in %s mode with MMU %sabled\n", state.in_hyp_mode() ? "HYP" : "SVC",
                state.control & SCTLR_M ? "en" : "dis");

  pool_block<cpu_state_record> record;
  if (auto status = record.allocate(EfiLoaderData); failed(status)) {
    print_message(AT_ERROR "ERROR: allocate_pool() failed\n");
    return status;
  }
  // The plain pointer is kept because record_exit_cpu_state runs after `record` has gone out of
  // scope.
  cpu_state_table = record.get();
  record->at_entry = state;
  if (auto status = publish_table(KESTU_EFI_CPU_STATE_GUID, record); failed(status)) {
    print_message(AT_ERROR "ERROR: install_configuration_table() failed\n");
    return status;
  }

  if (!has_long_descriptors()) {
    print_message(AT_ERROR "ERROR: This LPAE kernel is not supported by your CPU\n");
    withdraw_table(KESTU_EFI_CPU_STATE_GUID, cpu_state_table);
    return EFI_UNSUPPORTED;
  }
  return EFI_SUCCESS;
}

void record_exit_cpu_state() { cpu_state_table->at_exit = read_cpu_state(); }
