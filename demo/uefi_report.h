#pragma once

// Reports the memory map and the configuration tables, if the tree says that the boot came from UEFI.
void report_uefi_state(const void* tree);
