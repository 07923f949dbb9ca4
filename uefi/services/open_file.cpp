#include "uefi/services/open_file.h"

#include <string.h>

#include "uefi/services/message.h"
#include "uefi/services/pool.h"
#include "uefi/services/protocols.h"

EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* device_path_from_text_proto;

open_file::~open_file() {
  if (file_) file_->Close(file_);
  if (root_) root_->Close(root_);
}

EFI_STATUS open_file::open(const EFI_LOADED_IMAGE_PROTOCOL& image, std::u16string_view name) {
  set_name(name.data(), name.size());
  EFI_STATUS status = open_volume_by_device_path();
  if (status == EFI_NOT_FOUND || status == EFI_UNSUPPORTED) status = open_volume_of(image);
  if (failed(status)) return status;

  for (CHAR16* unit = file_info_buffer_.name; *unit; ++unit) {
    if (*unit == '/') *unit = '\\';
  }
  EFI_FILE_PROTOCOL* file;
  status = root_->Open(root_, &file, file_info_buffer_.name, EFI_FILE_MODE_READ, 0);
  if (failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to open file: %ls\n", file_info_buffer_.name);
    return status;
  }
  file_ = file;

  UINTN size = sizeof file_info_buffer_;
  status = file_->GetInfo(file_, &EFI_FILE_INFO_ID, &size, &file_info_buffer_);
  if (failed(status)) print_message(AT_ERROR "ERROR: Failed to get file info\n");
  return status;
}

EFI_STATUS open_file::read(uint8_t* buffer, uint32_t size) {
  while (size != 0) {
    UINTN piece = size;
    EFI_STATUS status = file_->Read(file_, &piece, buffer);
    if (!failed(status) && piece == 0) status = EFI_LOAD_ERROR;  // the file is shorter than it claimed
    if (failed(status)) {
      print_message(AT_ERROR "ERROR: Failed to read file\n");
      return status;
    }
    buffer += piece;
    size -= piece;
  }
  return EFI_SUCCESS;
}

// Copies bytes, since the units in a device path may be unaligned.
void open_file::set_name(const void* units, size_t count) {
  count = count < longest_name ? count : longest_name;
  memcpy(file_info_buffer_.name, units, count * sizeof(CHAR16));
  file_info_buffer_.name[count] = 0;
}

EFI_STATUS open_file::open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system) {
  EFI_FILE_PROTOCOL* root;
  if (auto status = file_system->OpenVolume(file_system, &root); failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to open volume\n");
    return status;
  }
  root_ = root;
  return EFI_SUCCESS;
}

// EFI_UNSUPPORTED and EFI_NOT_FOUND mean that the name leads to no volume.
EFI_STATUS open_file::open_volume_by_device_path() {
  if (!device_path_from_text_proto && failed(locate_protocol(device_path_from_text_proto))) {
    return EFI_UNSUPPORTED;
  }

  const pool_block path(device_path_from_text_proto->ConvertTextToDevicePath(file_info_buffer_.name));
  const EFI_DEVICE_PATH_PROTOCOL* node = path.get();
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system;
  if (!node || failed(locate_protocol_on_path(node, file_system))) return EFI_NOT_FOUND;

  if (node->Type != MEDIA_DEVICE_PATH || node->SubType != MEDIA_FILEPATH_DP || node->Length < sizeof *node) {
    print_message(AT_WARNING "WARNING: Unexpected device path node type: (%x, %x)\n", node->Type,
                  node->SubType);
    return EFI_LOAD_ERROR;
  }
  set_name(node + 1, (node->Length - sizeof *node) / sizeof(CHAR16));
  return open_volume(file_system);
}

EFI_STATUS open_file::open_volume_of(const EFI_LOADED_IMAGE_PROTOCOL& image) {
  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system;
  if (auto status = handle_protocol(image.DeviceHandle, file_system); failed(status)) {
    print_message(AT_ERROR "ERROR: Failed to handle fs_proto\n");
    return status;
  }
  return open_volume(file_system);
}
