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

// A line of the report opens with its label, in a column of its own.
void begin_line(std::string_view label);

template <typename... Items>
void report(std::string_view label, Items... items) {
  begin_line(label);
  print(items..., "\n");
}

[[noreturn]] void exit_emulator(uint32_t status);
