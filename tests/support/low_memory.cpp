/*
 * Maps one fixed block of host memory, and opens or closes parts of it by changing their
 * AddressSanitizer poisoning. The mapping is made once per process and shared by the objects,
 * while each object tracks the span it opened and closes that span when it is destroyed.
 */
#include "tests/support/low_memory.h"

#include <sanitizer/asan_interface.h>
#include <sys/mman.h>

#include <algorithm>
#include <stdexcept>

namespace {

uint8_t* at(uint64_t address) { return reinterpret_cast<uint8_t*>(address); }

bool map_once() {
  void* memory = mmap(at(low_memory::base), low_memory::size, PROT_READ | PROT_WRITE,
                      MAP_PRIVATE | MAP_ANONYMOUS | MAP_FIXED_NOREPLACE, -1, 0);
  // A kernel that doesn't know MAP_FIXED_NOREPLACE may map elsewhere, so testing for MAP_FAILED
  // would not be enough.
  if (memory != at(low_memory::base)) return false;
  ASAN_POISON_MEMORY_REGION(memory, low_memory::size);
  return true;
}

}  // namespace

low_memory::low_memory() {
  static const bool mapped = map_once();
  if (!mapped) throw std::runtime_error("cannot map memory below 4 GiB");
}

low_memory::~low_memory() {
  // The bounds start out crossed, so an object that opened nothing closes nothing.
  if (opened_begin_ < opened_end_) close(opened_begin_, opened_end_ - opened_begin_);
}

uint8_t* low_memory::open(uint64_t address, uint64_t length) {
  if (address < base || address + length > base + size) throw std::out_of_range("outside the low memory");
  opened_begin_ = std::min(opened_begin_, address);
  opened_end_ = std::max(opened_end_, address + length);
  ASAN_UNPOISON_MEMORY_REGION(at(address), length);
  return at(address);
}

void low_memory::close(uint64_t address, uint64_t length) { ASAN_POISON_MEMORY_REGION(at(address), length); }
