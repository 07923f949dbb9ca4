#pragma once

#include "uefi/api/base.h"

constexpr EFI_GUID EFI_PCI_IO_PROTOCOL_GUID = make_guid("4cf5b200-68b8-4ca5-9eec-b23e3f50029a");

enum EFI_PCI_IO_PROTOCOL_WIDTH : uint32_t { EfiPciIoWidthUint16 = 1 };

struct EFI_PCI_IO_PROTOCOL {
  static constexpr EFI_GUID guid = EFI_PCI_IO_PROTOCOL_GUID;
  using config_access = EFI_STATUS (*)(EFI_PCI_IO_PROTOCOL*, EFI_PCI_IO_PROTOCOL_WIDTH, uint32_t offset,
                                       UINTN count, void* buffer);
  void* PollMem;
  void* PollIo;
  void* Mem[2];
  void* Io[2];
  struct {
    config_access Read;
    config_access Write;
  } Pci;
  void* CopyMem;
  void* Map;
  void* Unmap;
  void* AllocateBuffer;
  void* FreeBuffer;
  void* Flush;
  EFI_STATUS (*GetLocation)(EFI_PCI_IO_PROTOCOL*, UINTN* segment, UINTN* bus, UINTN* device, UINTN* function);
};
ASSERT_SLOT(EFI_PCI_IO_PROTOCOL, Pci, 6);
ASSERT_SLOT(EFI_PCI_IO_PROTOCOL, GetLocation, 14);
