// The end of the road for every error that has no one to be returned to.
// These touch no variable, so they also work before the GOT fix-up.
#pragma once

extern "C" {
[[noreturn]] void halt_with_error(const char* message);
[[noreturn]] void report_division_by_zero();
[[noreturn]] void report_buffer_overflow();
}
