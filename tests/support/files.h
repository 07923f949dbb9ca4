// Bytes, files and scratch folders.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <span>
#include <stdexcept>
#include <string>
#include <vector>

using bytes = std::vector<uint8_t>;
using std::filesystem::path;

bytes read_file(const path& file);
void write_file(const path& file, std::span<const uint8_t> contents);

bytes bytes_of(std::string_view text);
// Returns a copy. A range past the end throws std::out_of_range, but an empty slice at the very
// end is allowed.
bytes slice(const bytes& data, size_t offset, size_t size);
bytes random_bytes(size_t size, uint32_t seed);

// A little-endian value at any alignment.
template <typename T = uint32_t>
T value_at(const bytes& data, size_t offset) {
  T value;
  // memcpy makes any alignment legal, and slice() checks the bounds. Its temporary lives until the
  // copy is done.
  memcpy(&value, slice(data, offset, sizeof value).data(), sizeof value);
  return value;
}

// Adds the object's bytes as they lie in memory, padding included, so T must be trivially
// copyable. A `bytes` argument goes to the plain overload below, which adds the elements and not
// the vector's own fields.
template <typename T>
void append(bytes& data, const T& value) {
  const auto* first = reinterpret_cast<const uint8_t*>(&value);
  data.insert(data.end(), first, first + sizeof value);
}

inline void append(bytes& data, const bytes& more) { data.insert(data.end(), more.begin(), more.end()); }

inline bytes joined(std::initializer_list<bytes> pieces) {
  bytes all;
  for (const bytes& piece : pieces) append(all, piece);
  return all;
}

inline bytes words(std::initializer_list<uint32_t> values) {
  bytes all;
  for (const uint32_t value : values) append(all, value);
  return all;
}

inline void set_word(bytes& data, size_t offset, uint32_t word) {
  // The shifts put the lowest byte first on any host: 0x11223344 is stored as 44 33 22 11. at()
  // throws beyond the end.
  for (size_t i = 0; i < sizeof word; ++i) data.at(offset + i) = static_cast<uint8_t>(word >> 8 * i);
}

std::string hex(uint64_t value);

// A folder that goes away with its owner.
class scratch_folder {
 public:
  scratch_folder();
  // A copy's destructor would delete the folder while the other object still uses it.
  scratch_folder(const scratch_folder&) = delete;
  ~scratch_folder();

  path operator/(const path& name) const { return folder_ / name; }
  path put(const path& name, std::span<const uint8_t> contents) const;

 private:
  path folder_;
};
