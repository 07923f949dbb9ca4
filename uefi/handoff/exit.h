#pragma once

#include "uefi/services/memory_map.h"

// Sees the final map just before ExitBootServices, and again if that is retried. It must not call the
// firmware: that could change the map.
using final_map_callback = EFI_STATUS (*)(memory_map_record& map, void* context);

// Publishes the final memory map and leaves boot services, with one retry if the map was stale.
// Whether it succeeds or not, boot_services_closed may be set afterwards.
EFI_STATUS exit_boot_services_with_map(EFI_HANDLE image_handle, void* context, final_map_callback callback);
