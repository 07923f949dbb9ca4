#pragma once

#include "uefi/api/base.h"

struct EFI_INPUT_KEY {
  uint16_t ScanCode;
  CHAR16 UnicodeChar;
};

struct EFI_SIMPLE_TEXT_INPUT_PROTOCOL {
  void* Reset;
  EFI_STATUS (*ReadKeyStroke)(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key);
  EFI_EVENT WaitForKey;
};
ASSERT_SLOT(EFI_SIMPLE_TEXT_INPUT_PROTOCOL, WaitForKey, 2);

struct EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL {
  void* Reset;
  EFI_STATUS (*OutputString)(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const CHAR16* text);
};
ASSERT_SLOT(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL, OutputString, 1);
