#pragma once

#include <utility>

#include "uefi/services/firmware.h"

// `block` is null after a failure.
EFI_STATUS allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void*& block);

// Null does nothing.
void free_pool(void* block);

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
    return allocate_pool(type, size, block_);
  }

  T* get() const { return static_cast<T*>(block_); }
  T* operator->() const { return get(); }
  T& operator*() const { return *get(); }
  T* release() { return static_cast<T*>(std::exchange(block_, nullptr)); }

 private:
  void* block_ = nullptr;
};
