#include "uefi/text/words.h"

#include "uefi/text/character_class.h"
#include "uefi/text/matching.h"

char* skip_blanks(char* text) {
  while (is_blank(*text)) ++text;
  return text;
}

char* split_next_param(char* cursor, const char*& name, const char*& value) {
  const bool word_is_quoted = *cursor == '"';
  char* const word = cursor + word_is_quoted;

  char* equals = nullptr;
  char* end = word;
  for (bool in_quotes = word_is_quoted; *end && (in_quotes || !is_blank(*end)); ++end) {
    if (*end == '=' && !equals && end != word) equals = end;
    if (*end == '"') in_quotes = !in_quotes;
  }

  const bool value_is_quoted = equals && equals[1] == '"';
  name = word;
  value = equals ? equals + 1 + value_is_quoted : nullptr;

  if (equals) *equals = '\0';
  if ((word_is_quoted || value_is_quoted) && end != word && end[-1] == '"') end[-1] = '\0';
  if (*end) *end++ = '\0';
  return skip_blanks(end);
}

bool option_list_has(const char* list, const char* item) {
  for (; *list; list = next_item(list)) {
    if (item_is(list, item)) return true;
  }
  return false;
}
