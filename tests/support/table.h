// Runs a parameterised test over a table whose rows have a `name`, each row as a test of its own.
#pragma once

#include <gtest/gtest.h>

#define FOR_EACH_ROW(suite, rows) \
  INSTANTIATE_TEST_SUITE_P(, suite, testing::ValuesIn(rows), [](const auto& row) { return row.param.name; })
