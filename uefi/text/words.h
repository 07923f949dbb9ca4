// Splitting a command line into words, and a value into items.
#pragma once

char* skip_blanks(char* text);

// Splits the word at `cursor`, in place, into its name and what follows its first '=' that does not open it;
// `value` is null if there is none. Double quotes keep blanks in a word. Those that open the word or the
// value are dropped, and with them one that ends the word. Returns the start of the next word.
char* split_next_param(char* cursor, const char*& name, const char*& value);

// Whether one of the comma-separated items of `list` is exactly `item`.
bool option_list_has(const char* list, const char* item);
