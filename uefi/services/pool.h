#pragma once

#include <utility>

#include "uefi/services/firmware.h"

inline void free_pool(void* block) {
  if (block && !boot_services_closed) boot_services().FreePool(block);
}

// Owns a block of the firmware's pool, and frees it unless it is released.
template <typename T>
class pool_block {
 public:
  pool_block() = default;
  explicit pool_block(T* block) : block_(block) {}
  pool_block(const pool_block&) = delete;
  pool_block& operator=(const pool_block&) = delete;
  ~pool_block() { free_pool(block_); }

  EFI_STATUS allocate(EFI_MEMORY_TYPE type, UINTN size = sizeof(T)) {
    void* block;
    const EFI_STATUS status = boot_services().AllocatePool(type, size, &block);
    if (!failed(status)) block_ = static_cast<T*>(block);
    return status;
  }

  T* get() const { return block_; }
  T* operator->() const { return block_; }
  T& operator*() const { return *block_; }
  T* release() { return std::exchange(block_, nullptr); }

 private:
  T* block_ = nullptr;
};
