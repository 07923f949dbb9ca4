// Whole pages of EfiLoaderData, asked for and given back by their size in bytes.
// An `address` is written on success only.
#pragma once

#include <utility>

#include "uefi/services/firmware.h"

constexpr uint32_t no_address_limit = 0xFFFFFFFF;

// Right for sizes up to 4 GiB, where rounding up first would wrap.
constexpr uint32_t pages_for(uint32_t size) { return size / EFI_PAGE_SIZE + (size % EFI_PAGE_SIZE != 0); }

// `alignment` is a power of two.
constexpr uint64_t align_up(uint64_t value, uint64_t alignment) {
  return (value + alignment - 1) & ~(alignment - 1);
}

EFI_STATUS allocate_pages_at(uint32_t size, uint32_t address);

// The block ends at or below `highest_address`.
EFI_STATUS allocate_pages_below(uint32_t size, uint32_t& address, uint32_t highest_address);

// Takes the first place in the map's own order that fits below 4 GiB, or returns EFI_NOT_FOUND.
EFI_STATUS allocate_pages_first_fit(uint32_t size, uint32_t alignment, uint32_t& address,
                                    uint32_t lowest_address);

void free_pages_sized(uint32_t size, uint32_t address);

// Owns pages, and frees exactly those unless it is released.
class page_block {
 public:
  page_block() = default;
  page_block(const page_block&) = delete;
  page_block& operator=(const page_block&) = delete;
  ~page_block() { free_pages_sized(size_, address_); }

  EFI_STATUS allocate_below(uint32_t size, uint32_t highest_address);

  // Takes these pages over, and frees the ones that it held.
  void reset(uint32_t size, uint32_t address);

  uint32_t address() const { return address_; }
  uint32_t size() const { return size_; }
  uint8_t* data() const { return pointer_to(address_); }

  uint32_t release() {
    size_ = 0;
    return std::exchange(address_, 0);
  }

 private:
  uint32_t address_ = 0;
  uint32_t size_ = 0;
};
