/*
 * Brings the initial RAM disk into memory and publishes its address and size for the kernel.
 * load_and_publish_initrd tries the firmware's load-file service first and turns to the command
 * line only on EFI_NOT_FOUND. Both loaders fill the same ram_disk, whose pages are freed on any
 * failure until publish has succeeded and released them.
 */
#include "uefi/tables/initrd.h"

#include "uefi/api/load_file.h"
#include "uefi/services/config_table.h"
#include "uefi/services/file_loader.h"
#include "uefi/services/measure.h"
#include "uefi/services/message.h"
#include "uefi/services/pages.h"
#include "uefi/services/protocols.h"
#include "uefi/services/settings.h"

namespace {

// The vendor node's length includes its GUID, 4 + 16 = 20 bytes, and the end node adds 4, which
// makes 24 with no padding.
constexpr struct {
  EFI_DEVICE_PATH_PROTOCOL vendor_node{MEDIA_DEVICE_PATH, MEDIA_VENDOR_DP,
                                       sizeof vendor_node + sizeof(EFI_GUID)};
  EFI_GUID vendor = KESTU_EFI_INITRD_MEDIA_GUID;
  EFI_DEVICE_PATH_PROTOCOL end_node{END_DEVICE_PATH_TYPE, END_ENTIRE_DEVICE_PATH_SUBTYPE, sizeof end_node};
} initrd_vendor_media_path;
static_assert(sizeof initrd_vendor_media_path == 24);

// The pages know their own size: what LoadFile makes of `size` has no say in what is freed.
struct ram_disk {
  page_block pages;
  uint32_t size = 0;
};

EFI_STATUS load_from_service(uint32_t limit, ram_disk& disk) {
  const EFI_DEVICE_PATH_PROTOCOL* path = &initrd_vendor_media_path.vendor_node;
  EFI_LOAD_FILE2_PROTOCOL* service;
  if (auto status = locate_protocol_on_path(path, service); failed(status)) return status;

  constexpr BOOLEAN boot_policy = false;
  // The first call has no buffer and a size of 0, so "too small" is the answer that shows a file
  // exists, and it leaves the needed size in disk.size.
  if (service->LoadFile(service, path, boot_policy, &disk.size, nullptr) != EFI_BUFFER_TOO_SMALL) {
    return EFI_LOAD_ERROR;
  }
  if (auto status = disk.pages.allocate_below(disk.size, limit); failed(status)) return status;
  if (failed(service->LoadFile(service, path, boot_policy, &disk.size, disk.pages.data()))) {
    // Errors of the service become EFI_LOAD_ERROR, so they cannot pass for the EFI_NOT_FOUND that
    // would start the search for files.
    return EFI_LOAD_ERROR;
  }
  print_message(AT_INFO "Loaded initrd from KESTU_EFI_INITRD_MEDIA_GUID device path\n");

  // Measuring is optional: if it fails, the RAM disk is still used and only the message is left
  // out.
  if (disk.size != 0 &&
      !failed(measure_buffer_into_pcr(disk.pages.data(), disk.size, measured_event::initrd))) {
    print_message(AT_INFO "Measured initrd data into PCR 9\n");
  }
  return EFI_SUCCESS;
}

EFI_STATUS load_from_files(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t soft_limit, uint32_t hard_limit,
                           ram_disk& disk) {
  uint32_t address;
  const EFI_STATUS status =
      load_files_from_option(image, u"initrd=", soft_limit, hard_limit, &address, &disk.size);
  if (failed(status)) return status;
  disk.pages.reset(disk.size, address);
  print_message(AT_INFO "Loaded initrd from command line option\n");
  return EFI_SUCCESS;
}

EFI_STATUS publish(ram_disk& disk, initrd_table** published) {
  pool_block<initrd_table> block;
  if (auto status = block.allocate(EfiLoaderData); failed(status)) return status;
  initrd_table* const table = block.get();
  *table = {.base = disk.pages.address(), .size = disk.size};
  if (auto status = publish_table(KESTU_EFI_INITRD_MEDIA_GUID, block); failed(status)) return status;

  // The kernel needs the pages from here on, so `disk` must not free them when it goes out of
  // scope.
  disk.pages.release();
  if (published) *published = table;
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS load_and_publish_initrd(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t soft_limit,
                                   uint32_t hard_limit, initrd_table** published) {
  if (opt_noinitrd) return EFI_SUCCESS;

  ram_disk disk;
  EFI_STATUS status = load_from_service(hard_limit, disk);
  if (status == EFI_NOT_FOUND) {
    status = load_from_files(image, soft_limit, hard_limit, disk);
    // These two codes mean that there is no file to load, so nothing is published and `published`
    // is not written.
    if (status == EFI_NOT_READY || status == EFI_UNSUPPORTED) return EFI_SUCCESS;
  }
  if (!failed(status)) status = publish(disk, published);
  if (failed(status)) print_message(AT_ERROR "ERROR: Failed to load initrd: 0x%lx\n", status);
  return status;
}
