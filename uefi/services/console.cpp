#include "uefi/services/console.h"

#include <bit>

#include "uefi/services/firmware.h"
#include "uefi/text/unicode.h"

namespace {

// A piece is written once it is longer than this. The buffer has room for one more character and the NUL.
constexpr size_t piece_length = 125;
constexpr size_t buffer_length = 130;

char32_t take_utf8_character(const char*& text) {
  const auto lead = static_cast<uint8_t>(*text++);
  const auto length = static_cast<uint32_t>(std::countl_one(lead));
  if (length < 2 || length > 4) return lead;

  char32_t character = lead & (0x7F >> length);
  for (uint32_t i = 0; i < length - 1; ++i) {
    const auto byte = static_cast<uint8_t>(text[i]);
    if ((byte & ~utf8_continuation_mask) != utf8_continuation) return lead;
    character = character << utf8_continuation_bits | (byte & utf8_continuation_mask);
  }
  if (character > last_character || is_surrogate(character) || utf8_length(character) != length) return lead;

  text += length - 1;
  return character;
}

}  // namespace

EFI_STATUS console_write_utf16(const CHAR16* text) {
  if (boot_services_closed) return EFI_UNSUPPORTED;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* console = firmware_system_table->ConOut;
  return console ? console->OutputString(console, text) : EFI_UNSUPPORTED;
}

void console_write_utf8(const char* text) {
  CHAR16 buffer[buffer_length];
  size_t pending = 0;
  const auto put = [&](char32_t unit) { buffer[pending++] = static_cast<CHAR16>(unit); };

  while (*text) {
    const char32_t character = take_utf8_character(text);
    if (character == '\n') put('\r');
    if (character < first_paired_character) {
      put(character);
    } else {
      const char32_t bits = character - first_paired_character;
      put(first_high_surrogate + (bits >> surrogate_bits));
      put(first_low_surrogate + bits % (1 << surrogate_bits));
    }

    if (pending > piece_length || !*text) {
      put(0);
      console_write_utf16(buffer);
      pending = 0;
    }
  }
}
