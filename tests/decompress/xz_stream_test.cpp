/*
 * Packs a small kernel with the xz tool, decodes it with unpack_xz_stream, and checks both the
 * bytes and the error text for good, unsupported, cut and damaged streams. The heap's start, end
 * and bump are globals that unpack sets again on each call, so one test can decode many times. The
 * CRC32 routine is checked separately against a bit-by-bit calculation.
 */
#include "decompress/xz_stream.h"

#include <gtest/gtest.h>
#include <xz.h>

#include "decompress/heap.h"
#include "tests/support/boot_image.h"
#include "tests/support/low_memory.h"

namespace {

const std::string corrupt = "XZ-compressed data is corrupt";
const std::string unsupported = "Input was encoded with settings that are not supported by this XZ decoder";

// At namespace scope because the callback that fills it captures nothing.
std::string reported;

class XzStream : public testing::Test {
 protected:
  bytes compress(const std::string& check, const std::string& filter) {
    const scratch_folder scratch;
    run({"xz", "--threads=1", "--check=" + check, filter, "--lzma2", scratch.put("kernel", kernel_)});
    return read_file(scratch / "kernel.xz");
  }

  // The error's text, or "" after a decoding that gave exactly the kernel.
  std::string unpack(const bytes& stream) { return unpack(stream, kernel_.size()); }

  std::string unpack(const bytes& stream, size_t output_size, uint32_t heap_size = 0x10000) {
    low_memory memory;
    memory.open(memory.base, heap_size);
    heap_start = memory.base;
    heap_end = heap_start + heap_size;
    heap_bump = 0;
    reported.clear();

    // The sanitizer ends the test at the first touch of a byte beyond these.
    uint8_t* output = memory.open(memory.base + 0x100000, output_size);
    memset(output, 0, output_size);
    const int result = unpack_xz_stream(stream.data(), stream.size(), output, output_size,
                                        [](const char* text) { reported = text; });

    EXPECT_EQ(result, reported.empty() ? 0 : -1);
    // Checked after failures too: an error path that kept a block would leave the count above 0,
    // and unpack does not reset it.
    EXPECT_EQ(heap_live_count, 0);
    if (result == 0 && !std::equal(kernel_.begin(), kernel_.end(), output)) {
      return "accepted with other bytes";
    }
    return reported;
  }

  // Must stay above stream_, whose initialiser compresses these bytes.
  bytes kernel_ = demo_kernel(30001);
  const bytes stream_ = compress("crc32", "--arm");
};

TEST_F(XzStream, TellsTheOutcomesApart) {
  EXPECT_EQ(unpack(stream_), "");
  // The last release rewinds the heap, so a full decoding leaves no space used.
  EXPECT_EQ(heap_bump, heap_start);
  EXPECT_EQ(unpack(compress("none", "--arm")), "");

  EXPECT_EQ(unpack(kernel_), "Input is not in the XZ format (wrong magic bytes)");
  EXPECT_EQ(unpack(compress("crc64", "--arm")), unsupported);
  EXPECT_EQ(unpack(compress("crc32", "--x86")), unsupported);
  // The lost byte is the Z of the "YZ" that closes an XZ stream.
  EXPECT_EQ(unpack(slice(stream_, 0, stream_.size() - 1)), corrupt);
  EXPECT_EQ(unpack(stream_, kernel_.size(), 0x4000), "XZ decompressor ran out of memory");
}

// The branch filter works on whole words, and what does not compress is stored and copied.
TEST_F(XzStream, NeedsRoomForTheKernelAndNotAByteMore) {
  for (const bytes& source : {demo_kernel(30003), random_bytes(30003, 1)}) {
    for (const size_t size : {1u, 2u, 3u, 4u, 5u, 30000u, 30001u, 30002u, 30003u}) {
      SCOPED_TRACE(size);
      // Both compress and unpack read kernel_, so it has to change before either is called. From
      // here on stream_ belongs to another kernel.
      kernel_ = slice(source, 0, size);
      const bytes stream = compress("crc32", "--arm");
      EXPECT_EQ(unpack(stream, size), "");
      EXPECT_EQ(unpack(stream, size + 1), "");
      for (const size_t too_small : {size - 1, size / 2, size_t{0}}) {
        EXPECT_EQ(unpack(stream, too_small), corrupt);
      }
    }
  }
}

TEST_F(XzStream, NoFlippedBitYieldsAnotherKernel) {
  // 29 shares no factor with 8, so the steps reach each bit position: bit 29 is bit 5 of byte 3,
  // and bit 58 is bit 2 of byte 7.
  for (size_t bit = 0; bit < stream_.size() * 8; bit += 29) {
    bytes damaged = stream_;
    damaged[bit / 8] ^= static_cast<uint8_t>(1 << bit % 8);
    // A flip may go unnoticed if the kernel still comes out right; only wrong bytes without an
    // error fail.
    ASSERT_NE(unpack(damaged), "accepted with other bytes") << "bit " << bit;
  }
}

TEST(Crc32, AgreesWithTheBitwiseDefinitionAtEveryAlignmentAndLength) {
  xz_crc32_init();
  const bytes data = random_bytes(200, 1);
  for (size_t begin = 0; begin < 8; ++begin) {
    // The running value is the inverse of the CRC. With end equal to begin it gives back 0x1234,
    // the result for no data; each later pass compares first and then adds one byte.
    uint32_t expected = ~0x1234u;
    for (size_t end = begin; end < data.size(); ++end) {
      ASSERT_EQ(xz_crc32(&data[begin], end - begin, 0x1234), ~expected) << begin << " to " << end;
      expected ^= data[end];
      for (int bit = 0; bit < 8; ++bit) expected = expected >> 1 ^ (expected & 1) * 0xEDB88320;
    }
  }
}

}  // namespace
