#pragma once

#include <cstddef>
#include <cstdint>

// Decodes one whole .xz stream, however long its output, with the decoder's state on the heap.
// Returns 0, or tells `report_error` what went wrong and, if that returns, returns -1.
int unpack_xz_stream(const uint8_t* input, size_t input_length, uint8_t* output,
                     void (*report_error)(const char* message));
