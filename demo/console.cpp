#include "demo/console.h"

#include "arm/bits.h"

extern "C" void semihosting_call(uint32_t operation, const void* argument);

namespace {

void print_character(char character) { semihosting_call(SEMIHOSTING_WRITEC, &character); }

void print_digit(uint32_t digit) { print_character("0123456789abcdef"[digit]); }

}  // namespace

void print_item(std::string_view text) {
  for (const char character : text) print_character(character);
}

void print_item(uint32_t decimal) {
  if (decimal >= 10) print_item(decimal / 10);
  print_digit(decimal % 10);
}

void print_item(hex number) {
  print_item("0x");
  for (int shift = number.value > UINT32_MAX ? 60 : 28; shift >= 0; shift -= 4) {
    print_digit(number.value >> shift & 0xF);
  }
}

void begin_line(std::string_view label) {
  constexpr size_t label_width = 12;
  print("  ", label, "  ");
  for (size_t column = label.size(); column < label_width; ++column) print(" ");
}

void exit_emulator(uint32_t status) {
  const uint32_t reason[] = {SEMIHOSTING_APPLICATION_EXIT, status};
  for (;;) semihosting_call(SEMIHOSTING_EXIT_EXTENDED, reason);
}
