// The string routines that the compiler, libfdt, XZ Embedded and our own code call.
// None makes an unaligned access: with the MMU off, that is a fault.
#include <string.h>

#include <cstdint>

namespace {

using byte = unsigned char;
using word [[gnu::may_alias]] = uint32_t;

bool both_word_aligned(const void* a, const void* b) {
  return (reinterpret_cast<uintptr_t>(a) | reinterpret_cast<uintptr_t>(b)) % sizeof(word) == 0;
}

void copy_upwards(byte* to, const byte* from, size_t size) {
  if (both_word_aligned(to, from)) {
    for (; size >= sizeof(word); size -= sizeof(word), to += sizeof(word), from += sizeof(word)) {
      *reinterpret_cast<word*>(to) = *reinterpret_cast<const word*>(from);
    }
  }
  while (size--) *to++ = *from++;
}

}  // namespace

void* memcpy(void* destination, const void* source, size_t size) {
  copy_upwards(static_cast<byte*>(destination), static_cast<const byte*>(source), size);
  return destination;
}

void* memmove(void* destination, const void* source, size_t size) {
  auto* to = static_cast<byte*>(destination);
  auto* from = static_cast<const byte*>(source);
  if (reinterpret_cast<uintptr_t>(to) - reinterpret_cast<uintptr_t>(from) >= size) {
    copy_upwards(to, from, size);
  } else {
    while (size--) to[size] = from[size];
  }
  return destination;
}

void* memset(void* destination, int value, size_t size) {
  for (auto* to = static_cast<byte*>(destination); size--;) *to++ = static_cast<byte>(value);
  return destination;
}

int memcmp(const void* left, const void* right, size_t size) {
  auto* a = static_cast<const byte*>(left);
  auto* b = static_cast<const byte*>(right);
  for (; size--; ++a, ++b) {
    if (*a != *b) return *a - *b;
  }
  return 0;
}

void* memchr(const void* memory, int value, size_t size) {
  for (auto* at = static_cast<const byte*>(memory); size--; ++at) {
    if (*at == static_cast<byte>(value)) return const_cast<byte*>(at);
  }
  return nullptr;
}

size_t strnlen(const char* text, size_t limit) {
  size_t length = 0;
  while (length < limit && text[length]) ++length;
  return length;
}

size_t strlen(const char* text) { return strnlen(text, PTRDIFF_MAX); }

char* strrchr(const char* text, int character) {
  const char* last = nullptr;
  do {
    if (*text == static_cast<char>(character)) last = text;
  } while (*text++);
  return const_cast<char*>(last);
}
