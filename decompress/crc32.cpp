// The CRC-32 that XZ Embedded leaves to its user. Every byte of the kernel passes through it.
#include <xz.h>

#include <bit>
#include <cstdint>

uint32_t crc32_lookup_words[256];

namespace {

constexpr uint32_t reflected_polynomial = 0xEDB88320;
constexpr size_t block_size = 16;

using aliasing_word [[gnu::may_alias]] = uint32_t;
static_assert(std::endian::native == std::endian::little, "a word's low byte must be its first");

// Moves the low byte, which already has the input mixed in, out of the remainder.
uint32_t shift_byte_out(uint32_t crc) { return crc32_lookup_words[crc & 0xFF] ^ (crc >> 8); }

}  // namespace

void xz_crc32_init() {
  for (uint32_t byte = 0; byte < 256; ++byte) {
    uint32_t crc = byte;
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? reflected_polynomial : 0);
    crc32_lookup_words[byte] = crc;
  }
}

uint32_t xz_crc32(const uint8_t* data, size_t size, uint32_t crc) {
  const uint8_t* const end = data + size;
  crc = ~crc;

  while (data != end && reinterpret_cast<uintptr_t>(data) % sizeof(uint32_t)) {
    crc = shift_byte_out(crc ^ *data++);
  }

  // One load and one exclusive-or serve four bytes, and one test of the end serves a block.
  const uint8_t* const blocks_end = end - static_cast<size_t>(end - data) % block_size;
  for (; data != blocks_end; data += block_size) {
#pragma GCC unroll 4
    for (size_t offset = 0; offset < block_size; offset += sizeof(uint32_t)) {
      crc ^= *reinterpret_cast<const aliasing_word*>(data + offset);
      crc = shift_byte_out(shift_byte_out(shift_byte_out(shift_byte_out(crc))));
    }
  }

  while (data != end) crc = shift_byte_out(crc ^ *data++);
  return ~crc;
}
