// What the option words of the command line ask of the UEFI side.
#pragma once

#include <cstdint>

// A message is printed when its level is below log_level.
constexpr int32_t log_level_quiet = 4;
constexpr int32_t log_level_default = 7;
constexpr int32_t log_level_debug = 10;
extern int32_t log_level;

extern bool opt_noinitrd;
extern bool opt_novamap;  // also set when the firmware cannot take a virtual map
extern bool opt_disable_early_pci_dma;
extern bool opt_spare;  // cleared by every "efi" word, and not acted on
