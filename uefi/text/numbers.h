// Numbers in option values. None of these skips blanks or checks for overflow. Where `end` is not null, it
// receives the first character that was not consumed.
#pragma once

#include <cstdint>

// `base` is 2 to 16, or 0 to go by the text: "0x" means 16, another leading '0' means 8.
uint64_t parse_u64_number(const char* text, const char** end, uint32_t base);

// As above, with an optional '-', and cut to 32 bits.
int32_t parse_signed_number(const char* text, const char** end, uint32_t base);

// A number with an optional K, M, G, T, P or E in either case, for a power of 1024.
uint64_t parse_size_with_suffix(const char* text, const char** end);

enum class int_item { none = 0, last = 1, more_follow = 2, range_follows = 3 };

// Reads one integer of a comma-separated list and steps over its comma. `value` may be null.
int_item parse_int_item(const char*& cursor, int32_t* value);

// Reads a list such as "1,3-5" into array[1] onwards and puts the count in array[0], using no more than
// `capacity` elements. With a capacity of 0 it only counts. Returns where it stopped.
const char* parse_int_list(const char* text, uint32_t capacity, int32_t* array);
