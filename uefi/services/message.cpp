#include "uefi/services/message.h"

#include "uefi/services/console.h"
#include "uefi/services/settings.h"
#include "uefi/text/format.h"

namespace {

constexpr char level_mark = '\001';
constexpr char continuation = 'c';  // a prefix that says "no level"
constexpr int no_level = -1;
constexpr size_t buffer_size = 256;

int take_level(const char*& format) {
  if (format[0] != level_mark) return no_level;
  const char level = format[1];
  const bool is_level = level >= '0' && level <= '7';
  if (is_level || level == continuation) format += 2;
  return is_level ? level - '0' : no_level;
}

}  // namespace

int print_message(const char* format, ...) {
  const int level = take_level(format);
  if (level >= log_level) return 0;
  if (level != no_level) console_write_utf8("EFI stub: ");

  char text[buffer_size];
  va_list arguments;
  va_start(arguments, format);
  const int length = vformat_text(text, sizeof text, format, arguments);
  va_end(arguments);

  console_write_utf8(text);
  if (static_cast<size_t>(length) < sizeof text) return length;
  console_write_utf8("[Message truncated]\n");
  return -1;
}
