#include "decompress/xz_stream.h"

#include <gtest/gtest.h>
#include <xz.h>

#include "decompress/heap.h"
#include "tests/support/boot_image.h"
#include "tests/support/low_memory.h"

namespace {

const std::string corrupt = "XZ-compressed data is corrupt";
const std::string unsupported = "Input was encoded with settings that are not supported by this XZ decoder";

std::string reported;

class XzStream : public testing::Test {
 protected:
  bytes compress(const std::string& check, const std::string& filter) {
    const scratch_folder scratch;
    run({"xz", "--threads=1", "--check=" + check, filter, "--lzma2", scratch.put("kernel", kernel_)});
    return read_file(scratch / "kernel.xz");
  }

  // The error's text, or "" after a decoding that gave exactly the kernel.
  std::string unpack(const bytes& stream, uint32_t heap_size = 0x10000) {
    low_memory memory;
    memory.open(memory.base, heap_size);
    heap_start = memory.base;
    heap_end = heap_start + heap_size;
    heap_bump = 0;
    reported.clear();

    // A damaged chunk header can claim 2 MiB, and the decoder is given no bound.
    uint8_t* output = memory.open(memory.base + 0x100000, 4 << 20);
    memset(output, 0, kernel_.size());
    const int result =
        unpack_xz_stream(stream.data(), stream.size(), output, [](const char* text) { reported = text; });

    EXPECT_EQ(result, reported.empty() ? 0 : -1);
    EXPECT_EQ(heap_live_count, 0);
    if (result == 0 && !std::equal(kernel_.begin(), kernel_.end(), output)) {
      return "accepted with other bytes";
    }
    return reported;
  }

  const bytes kernel_ = demo_kernel(30001);
  const bytes stream_ = compress("crc32", "--arm");
};

TEST_F(XzStream, TellsTheOutcomesApart) {
  EXPECT_EQ(unpack(stream_), "");
  EXPECT_EQ(heap_bump, heap_start);
  EXPECT_EQ(unpack(compress("none", "--arm")), "");

  EXPECT_EQ(unpack(kernel_), "Input is not in the XZ format (wrong magic bytes)");
  EXPECT_EQ(unpack(compress("crc64", "--arm")), unsupported);
  EXPECT_EQ(unpack(compress("crc32", "--x86")), unsupported);
  EXPECT_EQ(unpack(slice(stream_, 0, stream_.size() - 1)), corrupt);
  EXPECT_EQ(unpack(stream_, 0x4000), "XZ decompressor ran out of memory");
}

TEST_F(XzStream, NoFlippedBitYieldsAnotherKernel) {
  for (size_t bit = 0; bit < stream_.size() * 8; bit += 29) {
    bytes damaged = stream_;
    damaged[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    ASSERT_NE(unpack(damaged), "accepted with other bytes") << "bit " << bit;
  }
}

TEST(Crc32, AgreesWithTheBitwiseDefinitionAtEveryAlignmentAndLength) {
  xz_crc32_init();
  const bytes data = random_bytes(200, 1);
  for (size_t begin = 0; begin < 8; ++begin) {
    uint32_t expected = ~0x1234u;
    for (size_t end = begin; end < data.size(); ++end) {
      ASSERT_EQ(xz_crc32(&data[begin], end - begin, 0x1234), ~expected) << begin << " to " << end;
      expected ^= data[end];
      for (int bit = 0; bit < 8; ++bit) expected = expected >> 1 ^ (expected & 1) * 0xEDB88320;
    }
  }
}

}  // namespace
