#pragma once

// `CONSTANT name = value;` defines a number once for C++, the assembler and the linker script.
#ifdef __cplusplus
#include <cstdint>
#define CONSTANT constexpr uint32_t
#else
#define CONSTANT
#endif
