// Device trees, made and read by dtc rather than by the library under test.
#pragma once

#include "tests/support/files.h"

// `root` is the source of the root node's body; `preamble` may hold /memreserve/ lines.
bytes compile_tree(const std::string& root, const std::string& preamble = "");

std::string decompile_tree(const bytes& tree);
