#include "decompress/output.h"

// Kept as a routine of its own, so that a breakpoint here shows the text in r0.
extern "C" [[gnu::noipa]] void output_character(char) {}

void output_text(const char* text) {
  for (; *text; ++text) output_character(*text);
}
