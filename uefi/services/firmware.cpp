#include "uefi/services/firmware.h"

EFI_SYSTEM_TABLE* firmware_system_table;
bool boot_services_closed;
