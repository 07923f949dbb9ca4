/*
 * Reads and writes whole files, cuts and generates byte vectors, and keeps a folder on disk for as
 * long as its object lives. File errors and slices out of range become exceptions, so callers have
 * no results to check.
 */
#include "tests/support/files.h"

#include <fstream>
#include <random>
#include <sstream>

bytes read_file(const path& file) {
  bytes contents(std::filesystem::file_size(file));
  std::ifstream stream(file, std::ios::binary);
  stream.read(reinterpret_cast<char*>(contents.data()), std::ssize(contents));
  // A short read also fails the stream, so a file that shrank after its size was taken is
  // reported.
  if (!stream) throw std::runtime_error("cannot read " + file.string());
  return contents;
}

void write_file(const path& file, std::span<const uint8_t> contents) {
  std::filesystem::create_directories(file.parent_path());
  std::ofstream stream(file, std::ios::binary);
  stream.write(reinterpret_cast<const char*>(contents.data()), std::ssize(contents));
  // Flushing here brings out errors that the destructor would swallow.
  if (!stream.flush()) throw std::runtime_error("cannot write " + file.string());
}

bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

bytes slice(const bytes& data, size_t offset, size_t size) {
  // Comparing with the remainder avoids an overflow in offset + size. Of 10 bytes, offset 8 and
  // size 3 fail because 3 > 2.
  if (offset > data.size() || size > data.size() - offset) throw std::out_of_range("slice beyond the data");
  return {data.data() + offset, data.data() + offset + size};
}

bytes random_bytes(size_t size, uint32_t seed) {
  // The standard fixes this generator's sequence, so a seed gives the same bytes on every run.
  std::mt19937 random(seed);
  bytes data(size);
  for (uint8_t& byte : data) byte = static_cast<uint8_t>(random());
  return data;
}

std::string hex(uint64_t value) {
  std::ostringstream text;
  text << "0x" << std::hex << value;
  return text.str();
}

scratch_folder::scratch_folder() {
  std::string name = std::filesystem::temp_directory_path() / "kestu-test-XXXXXX";
  // mkdtemp replaces the X's in place, so `name` then holds the real path.
  if (!mkdtemp(name.data())) throw std::runtime_error("cannot make a scratch folder");
  folder_ = name;
}

scratch_folder::~scratch_folder() {
  std::error_code ignored;
  std::filesystem::remove_all(folder_, ignored);
}

path scratch_folder::put(const path& name, std::span<const uint8_t> contents) const {
  write_file(folder_ / name, contents);
  return folder_ / name;
}
