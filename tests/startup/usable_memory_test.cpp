#include "startup/usable_memory.h"

#include <gtest/gtest.h>

#include "tests/support/device_tree.h"

namespace {

// Compiles small device trees and checks which start of usable memory find_usable_memory_start
// picks from each. The guess is handed in and comes back when a bank holds it or the tree offers
// nothing better; otherwise the lowest usable start wins, rounded up to 2 MiB. The helpers build
// the source text of nodes, so that a row of the table states little beyond its numbers.
constexpr uint32_t guess = 0x48000000;

std::string cells(int address, int size) {
  return "#address-cells = <" + std::to_string(address) + ">; #size-cells = <" + std::to_string(size) + ">;";
}

std::string node(const std::string& properties) {
  static int count;
  // Sibling nodes need names of their own, as dtc refuses two with the same one.
  return "n" + std::to_string(count++) + " { " + properties + " };";
}

std::string bank(const std::string& reg, const std::string& more = "") {
  return node("device_type = \"memory\"; reg = <" + reg + ">; " + more);
}

std::string usable(const std::string& range) {
  return "chosen { kestu,usable-memory-range = <" + range + ">; };";
}

TEST(UsableMemory, FollowsTheTree) {
  const std::string high = "0x60000000 0x1000000";
  const std::string around_guess = "0x40000000 0x10000000";
  // A bank's end is exclusive: 0x40000000 + 0x8000000 only touches the guess. A range in chosen
  // stops the guess from being kept: the clipped bank from 0x40300000 to 0x50000000 holds it, yet
  // 0x40400000 is expected. Rounding 0xFFE00001 up would wrap to 0, so that bank does not count. A
  // 64-bit size of 1 0 has a low cell of 0 and must not pass for empty.
  const struct {
    const char* what;
    std::string tree;
    uint32_t start;
  } cases[] = {
      {"no banks", "", guess},
      {"a bank holds the guess", bank("0x20000000 0x1000") + bank(around_guess), guess},
      {"a bank ends at the guess", bank("0x40000000 0x8000000"), 0x40000000},
      {"a bank at 0", bank("0 0x1000000"), 0},
      {"rounded up", bank("0x60100000 0x1000000"), 0x60200000},
      {"the lowest bank", bank(high) + bank("0x70000000 0x1000 0x20000000 0x1000"), 0x20000000},
      {"nested", node(bank(high)), 0x60000000},
      {"empty bank, partial entry", bank("0x20000000 0 " + high + " 0x10000000"), 0x60000000},
      {"the last start that rounds", bank("0xFFE00000 0x200000"), 0xFFE00000},
      {"would round to 0", bank("0xFFE00001 0x1000"), guess},

      {"usable-memory wins", bank(around_guess, "kestu,usable-memory = <" + high + ">;"), 0x60000000},
      {"short usable-memory hides reg", bank(high, "kestu,usable-memory = <1>;"), guess},
      {"empty usable-memory hides reg", bank(high, "kestu,usable-memory;"), guess},

      {"no type", node("reg = <" + high + ">;"), guess},
      {"longer type", node("device_type = \"memory-controller\"; reg = <" + high + ">;"), guess},
      {"type without its NUL", node("device_type = [6d 65 6d 6f 72 79]; reg = <" + high + ">;"), guess},

      {"range clips the bank", usable("0x40300000 0x10000000") + bank(around_guess), 0x40400000},
      {"range starts below the bank", usable("0x50000000 0x20000000") + bank(high), 0x60000000},
      {"range only touches the bank", usable("0x61000000 0x1000") + bank(high), guess},
      {"only the first range", usable(high + " 0 0xF0000000") + bank(around_guess) + bank(high), 0x60000000},
      {"empty range", usable("0x60000000 0") + bank(high), guess},
      {"short range is none", usable("0x70000000") + bank(high), 0x60000000},
      {"range above 4 GiB", cells(2, 1) + usable("1 " + high) + bank("0 " + high), guess},

      {"bank above 4 GiB", cells(2, 1) + bank("1 0x20000000 0x1000 0 " + high), 0x60000000},
      {"64-bit size", cells(2, 2) + bank("0 0x80000000 1 0"), 0x80000000},
      {"64-bit size holds the guess", cells(1, 2) + bank("0x40000000 1 0"), guess},
      {"three address cells", cells(3, 1) + bank("0 0 " + high), guess},
      {"no address cells", cells(0, 1) + bank(high), guess},
      {"no size cells", cells(1, 0) + bank(high), guess},
      {"no cells at all", cells(0, 0) + bank(high), guess},
      {"short cell count means 1", "#address-cells = [00 02];" + bank(high), 0x60000000},
  };
  for (const auto& [what, tree, start] : cases) {
    // Comparing text makes a mismatch print both addresses in hexadecimal.
    EXPECT_EQ(hex(find_usable_memory_start(guess, compile_tree(tree).data())), hex(start)) << what;
  }
}

TEST(UsableMemory, KeepsTheGuessWithoutATree) {
  // A boot loader may pass a tag list where a tree could be; its first word, here 2, is not a
  // tree's magic number.
  const uint32_t tag_list[] = {2, 0x54410001, 0, 0};
  EXPECT_EQ(find_usable_memory_start(guess, tag_list), guess);
  EXPECT_EQ(find_usable_memory_start(guess, nullptr), guess);
}

}  // namespace
