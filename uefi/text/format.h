// printf-style formatting into a bounded buffer.
//
//   flags        - 0 + blank #
//   qualifiers   hh h l ll; `l` is 32 bits, and makes %s and %c take UTF-16, which is written as UTF-8
//   conversions  c d i o p s u x X; any other ends the output
//
// The buffer is always terminated unless `size` is 0, and never ends inside a character that came from
// UTF-16. The result is the length that the whole output has, whether or not it fitted.
#pragma once

#include <cstdarg>
#include <cstddef>

int vformat_text(char* buffer, size_t size, const char* format, va_list arguments);
int format_text(char* buffer, size_t size, const char* format, ...);
