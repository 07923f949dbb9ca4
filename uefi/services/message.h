#pragma once

// message_level: a text may open with the byte 1 and a digit, its level. It is then printed only when that
// level is below log_level, and behind "EFI stub: ". A text without a level is always printed, as it is.
#define AT_ERROR "\0013"
#define AT_WARNING "\0014"
#define AT_INFO "\0016"
#define AT_DEBUG "\0017"

// Formats as format.h says. Returns the text's length, 0 if its level kept it back, or -1 if it was cut.
int print_message(const char* format, ...);
