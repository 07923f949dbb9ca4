// The demo kernel talks to QEMU through semihosting, which works on every processor and board.
#pragma once

#include <cstdint>
#include <string_view>

struct hex {
  uint64_t value;
};

void print_item(std::string_view text);
void print_item(uint32_t decimal);
void print_item(hex number);

template <typename... Items>
void print(Items... items) {
  (print_item(items), ...);
}

// One line of the report: the label in its column, then the items.
template <typename... Items>
void report(std::string_view label, Items... items) {
  constexpr size_t label_width = 14;
  print("  ", label, " ");
  for (size_t column = label.size(); column < label_width; ++column) print(" ");
  print(items..., "\n");
}

[[noreturn]] void exit_emulator(uint32_t status);
