// The file as its two kinds of loader read it.
#include <gtest/gtest.h>

#include "tests/support/boot_image.h"

namespace {

struct field {
  size_t offset;
  uint32_t value;
};

void expect_words(const bytes& file, size_t base, std::initializer_list<field> fields) {
  for (const auto& [offset, value] : fields) {
    EXPECT_EQ(hex(value_at(file, base + offset)), hex(value)) << "at " << hex(base + offset);
  }
}

// The start of the file serves as an ARM image and as a PE file at once. The word at 0x20 is a
// branch to 0x20 + 8 + 4 * 0x3F6 = 0x1000, just past this page, and the one at 0x3C gives the
// offset of the PE header.
TEST(FileFormat, HeaderPageDescribesTheFileToBothLoaders) {
  const boot_image image;
  const auto length = static_cast<uint32_t>(image.file.size());
  // Rounds up to a whole page: 0x5001 becomes 0x6000, while 0x5000 stays as it is.
  const uint32_t data = (image["payload_end"] + 0xFFF) & ~0xFFFu;
  const uint32_t text_size = data - 0x1000;
  // The data section reaches 64 KiB past stack_top in memory, rounded up to 0x200, though the file
  // holds only length - data bytes of it.
  const uint32_t data_in_memory = (image["stack_top"] + 0x10000 - data + 0x1FF) & ~0x1FFu;
  EXPECT_EQ(length % 0x200, 0u);

  // Starts as zeros, so a word that is neither a no-op nor in the list below must be 0 in the
  // file.
  bytes expected(0x1000);
  for (size_t offset = 8; offset < 0x20; offset += 4) set_word(expected, offset, 0xE1A00000);
  // clang-format off
  const field fields[] = {
      {0x00, 0xE2255A4D}, {0x04, 0xE2255A4D}, {0x20, 0xEA0003F6}, {0x24, 0x016F2818}, {0x2C, length},
      {0x30, 0x04030201}, {0x34, 0x45454545}, {0x38, image["size_table"]}, {0x3C, 0x40},
      // COFF header
      {0x40, 0x4550}, {0x44, 0x000201C2}, {0x54, 0x03060090},
      // optional header
      {0x58, 0x1402010B}, {0x5C, text_size}, {0x60, data_in_memory}, {0x68, image["start_from_uefi"]},
      {0x6C, 0x1000}, {0x70, data}, {0x78, 0x1000}, {0x7C, 0x200}, {0x84, 3}, {0x90, data + data_in_memory},
      {0x94, 0x1000}, {0x9C, 10}, {0xB4, 6},
      // .text
      {0xE8, 0x7865742E}, {0xEC, 0x74}, {0xF0, text_size}, {0xF4, 0x1000}, {0xF8, text_size}, {0xFC, 0x1000},
      {0x10C, 0x60000020},
      // .data
      {0x110, 0x7461642E}, {0x114, 0x61}, {0x118, data_in_memory}, {0x11C, data}, {0x120, length - data},
      {0x124, data}, {0x134, 0xC0000040},
      {0x138, 0xE320F000}, {0x13C, 0xE320F000}};
  // clang-format on
  for (const auto& [offset, value] : fields) set_word(expected, offset, value);
  for (size_t at = 0; at < expected.size(); at += 4) {
    expect_words(image.file, 0, {{at, value_at(expected, at)}});
  }
}

TEST(FileFormat, StockXzDecodesThePayloadThatTheSizeTableLeadsTo) {
  const boot_image image(demo_kernel(100'001));
  const bytes& file = image.file;
  const uint32_t table = value_at(file, 0x38);
  expect_words(file, table, {{0, 6}, {4, 0x52545156}, {12, 0}, {16, 0x8000}, {20, 0x10000}, {24, 0}});
  // The table's third word is itself a file offset, that of the word holding the unpacked size.
  // The stream ends where that word begins.
  const uint32_t size_word = value_at(file, table + 8);
  EXPECT_EQ(value_at(file, size_word), image.kernel.size());

  // Magic, CRC32 as the check, and a block header without sizes: the ARM filter, then LZMA2.
  const bytes opening{0xFD, '7', 'z', 'X', 'Z', 0, 0, 1, 0x69, 0x22, 0xDE, 0x36, 2, 1, 7, 0, 0x21, 1};
  const auto stream = std::search(file.begin() + table, file.end(), opening.begin(), opening.end());
  // A failed search gives file.end(), which fails here as well, so the range copied below cannot
  // run backwards.
  ASSERT_LT(stream, file.begin() + size_word);

  const scratch_folder scratch;
  // xz drops the suffix and writes its result beside the input, as "kernel".
  run({"xz", "--decompress", scratch.put("kernel.xz", bytes(stream, file.begin() + size_word))});
  EXPECT_TRUE(read_file(scratch / "kernel") == image.kernel);
}

TEST(FileFormat, GotHoldsTheDecompressionSidesObjectsAndNothingElse) {
  const boot_image image;
  // Multisets, so that a second entry for the same object also counts as a difference.
  std::multiset<uint32_t> expected, found;
  for (const char* name : {"payload_begin", "payload_end", "halt_with_error", "heap_end", "heap_start",
                           "heap_bump", "heap_live_count", "crc32_lookup_words"}) {
    expected.insert(image[name]);
  }
  // The entries are read from the file, before any fix-up, so they still hold the link-time values
  // that image[name] gives.
  for (uint32_t at = image["got_begin"]; at < image["got_limit"]; at += 4) {
    found.insert(value_at(image.file, at));
  }
  EXPECT_EQ(found, expected);
}

}  // namespace
