#include "uefi/text/matching.h"

#include <string.h>

bool text_is(const char* text, const char* word) { return skip_prefix(text, word) && *text == '\0'; }

bool has_prefix(const char* text, const char* prefix) {
  for (; *prefix; ++text, ++prefix) {
    if (*text != *prefix) return false;
  }
  return true;
}

bool contains(const char* text, const char* part) {
  while (*text && !has_prefix(text, part)) ++text;
  return has_prefix(text, part);
}

bool skip_prefix(const char*& text, const char* prefix) {
  if (!has_prefix(text, prefix)) return false;
  text += strlen(prefix);
  return true;
}

bool item_is(const char* item, const char* word) { return skip_prefix(item, word) && at_item_end(item); }

const char* next_item(const char* item) {
  while (!at_item_end(item)) ++item;
  return item + (*item == ',');
}
