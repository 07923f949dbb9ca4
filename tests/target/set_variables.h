// What a test leaves in RAM for set_variables.cpp: a list of orders, ended by one without a name.
#pragma once

#include "uefi/api/base.h"

constexpr uint32_t variable_orders_address = 0x48000000;

struct variable_order {
  CHAR16 name[16];
  EFI_GUID vendor;
  uint32_t attributes;
  uint32_t size;
  uint8_t value[8192];
};
