// Real memory below 4 GiB, so that the image's 32-bit addresses work on the host as they are.
// Under AddressSanitizer, a byte is off limits unless it has been opened.
#pragma once

#include <cstdint>

class low_memory {
 public:
  static constexpr uint32_t base = 0x40000000;
  static constexpr uint32_t size = 0x8000000;

  low_memory();
  low_memory(const low_memory&) = delete;
  ~low_memory();

  uint8_t* open(uint64_t address, uint64_t length);
  void close(uint64_t address, uint64_t length);

 private:
  uint64_t opened_begin_ = base + size;
  uint64_t opened_end_ = base;
};
