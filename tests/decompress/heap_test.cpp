#include "decompress/heap.h"

#include <gtest/gtest.h>

namespace {

constexpr size_t release = 0xFEED;

struct step {
  size_t request;  // a size, or `release`
  uint32_t block;
  uint32_t bump;
  int32_t live;
};

TEST(Heap, HandsOutAlignedBlocksAndRewindsWithTheLastRelease) {
  heap_start = 0x1004;
  heap_end = 0x1100;
  heap_bump = 0;
  heap_live_count = 0;

  const step steps[] = {
      {0xFFFFFFFF, 0, 0, 0},  // negative: nothing changes
      {3, 0x1008, 0x100B, 1},    {8, 0x1010, 0x1018, 2},
      {release, 0, 0x1018, 1},  // no rewind while a block lives
      {0xE8, 0, 0x1100, 1},     // would end at heap_end: refused, but the space is gone
      {1, 0, 0x1101, 1},         {release, 0, 0x1004, 0},
      {0xF7, 0x1008, 0x10FF, 1},  // the largest block that fits
      {release, 0, 0x1004, 0},   {release, 0, 0x1004, -1},
  };
  for (const step& expected : steps) {
    SCOPED_TRACE(&expected - steps);
    if (expected.request == release) {
      heap_release(nullptr);
    } else {
      EXPECT_EQ(reinterpret_cast<uintptr_t>(heap_alloc(expected.request)), expected.block);
    }
    EXPECT_EQ(heap_bump, expected.bump);
    EXPECT_EQ(heap_live_count, expected.live);
  }
}

}  // namespace
