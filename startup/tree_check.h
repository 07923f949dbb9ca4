#pragma once

// Rules out the damage that libfdt's own checks miss: a property with a negative length, on which its walks
// can circle for ever, and tags that it would read unaligned. Any other damage it reports itself.
bool is_safe_to_walk(const void* tree);
