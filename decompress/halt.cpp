#include "decompress/halt.h"

#include "decompress/output.h"

void halt_with_error(const char* message) {
  output_text("\n\n");
  output_text(message);
  output_text("\n\n -- System halted");
  // The empty statement is a side effect, without which the compiler may assume that the loop ends.
  for (;;) asm volatile("");
}

void report_division_by_zero() { halt_with_error("Attempting division by 0!"); }

void report_buffer_overflow() { halt_with_error("detected buffer overflow"); }

// Where the compiler's division routines go when the divisor is 0.
extern "C" int __aeabi_idiv0(int) { report_division_by_zero(); }
