// Small tests on NUL-terminated option values, which are lists of comma-separated items.
#pragma once

#include <string_view>

inline bool has_prefix(const char* text, std::string_view prefix) {
  return std::string_view(text).starts_with(prefix);
}

// Steps over the prefix if the text has it.
inline bool skip_prefix(const char*& text, std::string_view prefix) {
  if (!has_prefix(text, prefix)) return false;
  text += prefix.size();
  return true;
}

inline bool at_item_end(const char* text) { return *text == ',' || *text == '\0'; }

inline bool item_is(const char* item, std::string_view word) {
  return skip_prefix(item, word) && at_item_end(item);
}

// The item after this one, or the terminator.
inline const char* next_item(const char* item) {
  while (!at_item_end(item)) ++item;
  return item + (*item == ',');
}
