// Opening a file that the load options name.
#pragma once

#include <string_view>

#include "uefi/api/device_path.h"
#include "uefi/api/file.h"
#include "uefi/api/loaded_image.h"

// Looked up on first use, and kept.
extern EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL* device_path_from_text_proto;

// A file and the root directory that it was opened from; both are closed with it. Every failure is reported.
class open_file {
 public:
  static constexpr size_t longest_name = 255;

  open_file() = default;
  open_file(const open_file&) = delete;
  open_file& operator=(const open_file&) = delete;
  ~open_file();

  // `name` is a device path as text, or a path on the volume that `image` was loaded from.
  EFI_STATUS open(const EFI_LOADED_IMAGE_PROTOCOL& image, std::u16string_view name);

  uint64_t size() const { return file_info_buffer_.info.FileSize; }

  // Reads exactly `size` bytes.
  EFI_STATUS read(uint8_t* buffer, uint32_t size);

 private:
  void set_name(const void* units, size_t count);
  EFI_STATUS open_volume(EFI_SIMPLE_FILE_SYSTEM_PROTOCOL* file_system);
  EFI_STATUS open_volume_by_device_path();
  EFI_STATUS open_volume_of(const EFI_LOADED_IMAGE_PROTOCOL& image);

  // The name is built where GetInfo will write it back.
  struct file_info_buffer {
    EFI_FILE_INFO info;
    CHAR16 name[longest_name + 1];
  } file_info_buffer_;
  static_assert(sizeof(file_info_buffer) == 592);

  EFI_FILE_PROTOCOL* root_ = nullptr;
  EFI_FILE_PROTOCOL* file_ = nullptr;
};
