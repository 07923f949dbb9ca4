#include "uefi/text/format.h"

#include <string.h>

#include <algorithm>
#include <string_view>

#include "uefi/text/digits.h"
#include "uefi/text/unicode.h"

namespace {

// Counts every byte, and stores those that fit.
class output {
 public:
  output(char* buffer, size_t size) : buffer_(buffer), size_(size) {}

  void put(char byte) {
    if (position_ < size_) buffer_[position_] = byte;
    ++position_;
  }

  void put(std::string_view text) {
    for (const char byte : text) put(byte);
  }

  void repeat(char byte, size_t count) {
    while (count--) put(byte);
  }

  // As UTF-8, whole or not at all.
  void put_character(char32_t character) {
    const uint32_t length = utf8_length(character);
    if (length == 1) return put(static_cast<char>(character));
    if (position_ + length >= size_) {
      put('\0');
      position_ += length - 1;
      return;
    }
    uint32_t shift = (length - 1) * utf8_continuation_bits;
    put(static_cast<char>(0xFF00 >> length | character >> shift));  // as many leading ones as there are bytes
    while (shift) {
      shift -= utf8_continuation_bits;
      put(static_cast<char>(utf8_continuation | (character >> shift & utf8_continuation_mask)));
    }
  }

  int finish() {
    if (size_) buffer_[std::min(position_, size_ - 1)] = '\0';
    return static_cast<int>(position_);
  }

 private:
  char* buffer_;
  size_t size_;
  size_t position_ = 0;
};

// A va_list that can be passed on by reference, whatever type the platform gives it.
struct argument_list {
  va_list rest;

  template <typename T>
  T next() {
    return va_arg(rest, T);
  }
};

enum class qualifier { none, hh, h, l, ll };

struct conversion {
  bool left_justified = false;
  bool zero_padded = false;
  bool plus_sign = false;
  bool blank_sign = false;
  bool alternate_form = false;
  uint32_t width = 0;
  int32_t precision = -1;  // negative: absent
  qualifier length = qualifier::none;

  size_t precision_or(size_t fallback) const {
    return precision < 0 ? fallback : static_cast<size_t>(precision);
  }
};

bool skip(const char*& format, char expected) {
  if (*format != expected) return false;
  ++format;
  return true;
}

int32_t read_format_number(const char*& format, argument_list& arguments) {
  if (skip(format, '*')) return arguments.next<int>();
  uint32_t value = 0;
  for (; *format >= '0' && *format <= '9'; ++format) {
    value = value * 10 + static_cast<uint32_t>(*format - '0');
  }
  return static_cast<int32_t>(value);
}

void read_flags(const char*& format, conversion& spec) {
  for (;; ++format) {
    switch (*format) {
      case '-': spec.left_justified = true; break;
      case '0': spec.zero_padded = true; break;
      case '+': spec.plus_sign = true; break;
      case ' ': spec.blank_sign = true; break;
      case '#': spec.alternate_form = true; break;
      default: return;
    }
  }
}

// Reads what lies between the '%' and the conversion character.
conversion read_conversion(const char*& format, argument_list& arguments) {
  conversion spec;
  read_flags(format, spec);

  const int32_t width = read_format_number(format, arguments);
  spec.left_justified |= width < 0;
  spec.width = width < 0 ? 0 - static_cast<uint32_t>(width) : static_cast<uint32_t>(width);

  if (skip(format, '.')) spec.precision = read_format_number(format, arguments);
  if (spec.left_justified || spec.precision >= 0) spec.zero_padded = false;

  if (skip(format, 'h')) {
    spec.length = skip(format, 'h') ? qualifier::hh : qualifier::h;
  } else if (skip(format, 'l')) {
    spec.length = skip(format, 'l') ? qualifier::ll : qualifier::l;
  }
  return spec;
}

// Fills the field up with blanks, around the `length` bytes that `put_contents` writes.
void put_field(output& out, const conversion& spec, size_t length, auto put_contents) {
  const size_t blanks = spec.width > length ? spec.width - length : 0;
  if (!spec.left_justified) out.repeat(' ', blanks);
  put_contents();
  if (spec.left_justified) out.repeat(' ', blanks);
}

void put_text(output& out, const conversion& spec, std::string_view text) {
  put_field(out, spec, text.size(), [&] { out.put(text); });
}

// The UTF-8 length of as many whole characters as fit in `limit` bytes. The text needs no terminator if it
// fills the limit: no unit is read that could not be used.
size_t measure_utf16(const char16_t* text, size_t limit) {
  size_t length = 0;
  while (length < limit && *text) {
    if (is_high_surrogate(*text) && limit - length < utf8_length(first_paired_character)) break;
    const uint32_t more = utf8_length(take_utf16_character(text));
    if (more > limit - length) break;
    length += more;
  }
  return length;
}

void put_utf16(output& out, const conversion& spec, const char16_t* text, size_t limit) {
  const size_t length = measure_utf16(text, limit);
  put_field(out, spec, length, [&] {
    for (size_t done = 0; done < length;) {
      const char32_t character = take_utf16_character(text);
      out.put_character(character);
      done += utf8_length(character);
    }
  });
}

void convert_character(output& out, const conversion& spec, int value) {
  if (spec.length == qualifier::l) {
    const char16_t text[] = {static_cast<char16_t>(value), 0};
    put_utf16(out, spec, text, INT32_MAX);
  } else {
    const char byte = static_cast<char>(value);
    put_text(out, spec, {&byte, 1});
  }
}

void convert_string(output& out, const conversion& spec, const void* string) {
  const size_t limit = spec.precision_or(INT32_MAX);
  if (!string) {
    const std::string_view null = "(null)";
    put_text(out, spec, limit >= null.size() ? null : "");
  } else if (spec.length == qualifier::l) {
    put_utf16(out, spec, static_cast<const char16_t*>(string), limit);
  } else {
    const auto* text = static_cast<const char*>(string);
    put_text(out, spec, {text, strnlen(text, limit)});
  }
}

// `prefix` is a sign or a base's mark, and `least_digits` is made up with zeros.
void put_number(output& out, const conversion& spec, std::string_view prefix, std::string_view digits,
                size_t least_digits) {
  size_t length = prefix.size() + std::max(least_digits, digits.size());
  if (spec.zero_padded) length = std::max<size_t>(length, spec.width);
  put_field(out, spec, length, [&] {
    out.put(prefix);
    out.repeat('0', length - prefix.size() - digits.size());
    out.put(digits);
  });
}

void convert_signed(output& out, const conversion& spec, argument_list& arguments) {
  int64_t value = spec.length == qualifier::ll ? arguments.next<int64_t>() : arguments.next<int>();
  if (spec.length == qualifier::h) value = static_cast<int16_t>(value);
  if (spec.length == qualifier::hh) value = static_cast<int8_t>(value);

  const uint64_t magnitude = value < 0 ? 0 - static_cast<uint64_t>(value) : static_cast<uint64_t>(value);
  const char* sign = value < 0 ? "-" : spec.plus_sign ? "+" : spec.blank_sign ? " " : "";
  digit_area area;
  put_number(out, spec, sign, decimal_digits(area, magnitude), spec.precision_or(1));
}

uint64_t next_unsigned(const conversion& spec, argument_list& arguments) {
  if (spec.length == qualifier::ll) return arguments.next<uint64_t>();
  const unsigned value = arguments.next<unsigned>();
  if (spec.length == qualifier::h) return static_cast<uint16_t>(value);
  if (spec.length == qualifier::hh) return static_cast<uint8_t>(value);
  return value;
}

void convert_unsigned(output& out, const conversion& spec, uint64_t value) {
  digit_area area;
  put_number(out, spec, "", decimal_digits(area, value), spec.precision_or(1));
}

void convert_octal(output& out, const conversion& spec, uint64_t value) {
  digit_area area;
  const std::string_view digits = octal_digits(area, value);
  put_number(out, spec, "", digits, std::max(spec.precision_or(1), digits.size() + spec.alternate_form));
}

void convert_hexadecimal(output& out, const conversion& spec, uint64_t value, letter_case letters,
                         size_t default_precision = 1) {
  digit_area area;
  const std::string_view digits = hexadecimal_digits(area, value, letters);
  const size_t least_digits = spec.precision_or(default_precision);
  const bool marked = spec.alternate_form && (least_digits || !digits.empty());
  put_number(out, spec, !marked ? "" : letters == letter_case::upper ? "0X" : "0x", digits, least_digits);
}

void convert_pointer(output& out, const conversion& spec, const void* pointer) {
  const auto address = static_cast<uint32_t>(reinterpret_cast<uintptr_t>(pointer));
  convert_hexadecimal(out, spec, address, letter_case::lower, 2 * sizeof address);
}

// False if there is no such conversion.
bool convert(output& out, const conversion& spec, char kind, argument_list& arguments) {
  switch (kind) {
    case 'c': convert_character(out, spec, arguments.next<int>()); break;
    case 's': convert_string(out, spec, arguments.next<const void*>()); break;
    case 'p': convert_pointer(out, spec, arguments.next<const void*>()); break;
    case 'd':
    case 'i': convert_signed(out, spec, arguments); break;
    case 'u': convert_unsigned(out, spec, next_unsigned(spec, arguments)); break;
    case 'o': convert_octal(out, spec, next_unsigned(spec, arguments)); break;
    case 'x': convert_hexadecimal(out, spec, next_unsigned(spec, arguments), letter_case::lower); break;
    case 'X': convert_hexadecimal(out, spec, next_unsigned(spec, arguments), letter_case::upper); break;
    default: return false;
  }
  return true;
}

}  // namespace

int vformat_text(char* buffer, size_t size, const char* format, va_list arguments) {
  output out(buffer, size);
  argument_list list;
  va_copy(list.rest, arguments);
  while (*format) {
    if (!skip(format, '%') || *format == '%') {
      out.put(*format++);
      continue;
    }
    const conversion spec = read_conversion(format, list);
    if (!convert(out, spec, *format++, list)) break;
  }
  va_end(list.rest);
  return out.finish();
}

int format_text(char* buffer, size_t size, const char* format, ...) {
  va_list arguments;
  va_start(arguments, format);
  const int length = vformat_text(buffer, size, format, arguments);
  va_end(arguments);
  return length;
}
