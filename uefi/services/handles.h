// All the handles that have a protocol, in the three steps that the firmware asks for.
#pragma once

#include "uefi/services/pool.h"

// EFI_BUFFER_TOO_SMALL, with the size that a list needs, means that there are some.
inline EFI_STATUS probe_handles(const EFI_GUID& protocol, UINTN& size) {
  size = 0;
  return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size, nullptr);
}

class handle_list {
 public:
  EFI_STATUS allocate(UINTN size) {
    size_ = size;
    return buffer_.allocate(EfiLoaderData, size);
  }

  EFI_STATUS locate(const EFI_GUID& protocol) {
    return boot_services().LocateHandle(ByProtocol, &protocol, nullptr, &size_, buffer_.get());
  }

  const EFI_HANDLE* begin() const { return buffer_.get(); }
  const EFI_HANDLE* end() const { return buffer_.get() + size_ / sizeof(EFI_HANDLE); }

 private:
  pool_block<EFI_HANDLE> buffer_;
  UINTN size_ = 0;
};
