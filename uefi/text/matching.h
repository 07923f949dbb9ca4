// Tests on option words, and on their values, which are lists of comma-separated items.
#pragma once

bool text_is(const char* text, const char* word);
bool has_prefix(const char* text, const char* prefix);
bool contains(const char* text, const char* part);

// Steps over the prefix if the text has it.
bool skip_prefix(const char*& text, const char* prefix);

inline bool at_item_end(const char* text) { return *text == ',' || *text == '\0'; }

bool item_is(const char* item, const char* word);

// The item after this one, or the terminator.
const char* next_item(const char* item);
