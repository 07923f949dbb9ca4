#pragma once

#include <cstdint>

// The size of the crypto-agile event at `event`, going by the digest sizes that the first event of `log`
// declares. It is 0 if either event is malformed or the size does not fit in 32 bits.
uint32_t tcg2_event_size(const uint8_t* event, const uint8_t* log);
