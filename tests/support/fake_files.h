// File systems for the fake firmware.
#pragma once

#include <list>

#include "tests/support/fake_firmware.h"
#include "uefi/api/file.h"

// In every fake device the protocol is the first member, so that a pointer to it is a pointer to the device.
struct fake_volume {
  // A volume without a device path is the one that the image was loaded from.
  explicit fake_volume(fake_firmware& firmware, const bytes& device_path = {});
  fake_volume(const fake_volume&) = delete;

  EFI_SIMPLE_FILE_SYSTEM_PROTOCOL protocol{};
  std::map<std::u16string, bytes> files;
  std::map<std::u16string, uint64_t> claimed_sizes;  // where GetInfo is to lie
  uint32_t largest_read = 3000;

 private:
  struct handle {
    EFI_FILE_PROTOCOL protocol;
    fake_volume* volume;
    std::u16string name;
    size_t position = 0;
    bool is_open = true;

    EFI_STATUS open(EFI_FILE_PROTOCOL** out, const CHAR16* path, uint64_t mode, uint64_t);
    EFI_STATUS get_info(const EFI_GUID* kind, UINTN* size, void* buffer);
    EFI_STATUS read(UINTN* size, void* buffer);
    EFI_STATUS close();
  };

  EFI_FILE_PROTOCOL* new_handle(const std::u16string& name);
  EFI_STATUS open_volume(EFI_FILE_PROTOCOL** root);

  std::list<handle> handles_;
};

// A node of odd length, so that whatever follows it is unaligned.
inline const bytes second_disk_path{1, 4, 5, 0, 0xD2};
inline const bytes end_node{0x7F, 0xFF, 4, 0};

bytes file_path_node(std::u16string_view name);

// Turns a text into the path that `paths` has for it, or else into a bare file-path node.
struct fake_path_parser {
  explicit fake_path_parser(fake_firmware& firmware);

  EFI_DEVICE_PATH_FROM_TEXT_PROTOCOL protocol{};
  std::map<std::u16string, std::vector<bytes>> paths;
};
