/*
 * Defines the settings with their defaults: normal log level, switches off.
 */
#include "uefi/services/settings.h"

int32_t log_level = log_level_default;
bool opt_noinitrd;
bool opt_novamap;
bool opt_disable_early_pci_dma;
bool opt_spare;
