// The kernel's initial RAM disk.
#pragma once

#include "uefi/api/loaded_image.h"

// Names both the device path on which a loader offers the RAM disk and the table that says where it lies.
constexpr EFI_GUID KESTU_EFI_INITRD_MEDIA_GUID = make_guid("5568e427-68fc-4f3d-ac74-ca555231cc68");

// The kernel reads this.
struct initrd_table {
  uint32_t base;
  uint32_t size;
};
static_assert(sizeof(initrd_table) == 8);

// Loads it from the firmware's load-file service or, if there is none or no room for its RAM disk, from the
// files that "initrd=" names. Having none to load is a success. The limits are those of
// load_files_from_option; `published` may be null.
EFI_STATUS load_and_publish_initrd(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t soft_limit,
                                   uint32_t hard_limit, initrd_table** published);
