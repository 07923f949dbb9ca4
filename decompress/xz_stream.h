#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one whole .xz stream, with the decoder's state on the heap. Writes no more than `output_size`
// bytes: a stream that holds more counts as corrupt.
// Returns 0, or tells `report_error` what went wrong and, if that returns, returns -1.
int unpack_xz_stream(const uint8_t* input, size_t input_length, uint8_t* output, size_t output_size,
                     void (*report_error)(const char* message));
