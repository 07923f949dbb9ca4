#pragma once

#include <cstdint>

enum class secure_boot_state : uint32_t { unknown = 1, disabled = 2, enabled = 3 };

secure_boot_state query_secure_boot_state();
