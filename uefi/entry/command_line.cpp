#include "uefi/entry/command_line.h"

#include "uefi/services/measure.h"
#include "uefi/services/message.h"
#include "uefi/services/pool.h"
#include "uefi/text/character_class.h"
#include "uefi/text/format.h"
#include "uefi/text/unicode.h"

namespace {

bool is_ascii_blank(char32_t character) {
  return utf8_length(character) == 1 && is_blank(static_cast<char>(character));
}

// How many bytes of UTF-8 the command line takes.
uint32_t count_line_bytes(const CHAR16* text, const CHAR16* end) {
  uint32_t length = 0;
  uint32_t cut_point = 0;
  bool in_quotes = false;

  while (text != end && *text != '\0' && *text != '\n') {
    if (is_high_surrogate(*text) && text + 1 == end) break;
    const char32_t character = take_utf16_character(text);
    if (character == '"') in_quotes = !in_quotes;
    if (!in_quotes && is_ascii_blank(character)) cut_point = length;

    length += utf8_length(character);
    if (length > longest_command_line) {
      print_message(AT_ERROR "ERROR: Command line is too long: truncated to %d bytes\n", cut_point);
      return cut_point;
    }
  }
  return length;
}

}  // namespace

char* load_options_to_cmdline(const EFI_LOADED_IMAGE_PROTOCOL& image, uint32_t& allocated_size) {
  const CHAR16* const options = image.LoadOptions;
  const uint32_t size = options ? image.LoadOptionsSize : 0;

  // All of it, since the file words are looked for beyond the line's end too.
  if (size != 0) measure_buffer_into_pcr(options, size, measured_event::load_options);

  const uint32_t length = count_line_bytes(options, options + size / sizeof(CHAR16));
  pool_block<char> line;
  if (failed(line.allocate(EfiLoaderData, length + 1))) return nullptr;

  format_text(line.get(), length + 1, "%.*ls", length, options);
  allocated_size = length + 1;
  return line.release();
}
