// The system table and its two service tables. A service that the image never calls is a bare slot.
//
// The firmware may be Thumb code. Compiled for ARMv4, a call through these pointers is a plain write of
// the program counter, which from ARMv7 on, and so wherever UEFI runs, switches state as BX does.
#pragma once

#include "uefi/api/device_path.h"
#include "uefi/api/memory.h"
#include "uefi/api/text_console.h"

struct EFI_TABLE_HEADER {
  uint64_t Signature;
  uint32_t Revision;
  uint32_t HeaderSize;
  uint32_t CRC32;
  uint32_t Reserved;
};
static_assert(sizeof(EFI_TABLE_HEADER) == 24);

#define ASSERT_SERVICE(table, service, index) \
  static_assert(offsetof(table, service) == sizeof(EFI_TABLE_HEADER) + (index) * sizeof(void*))

constexpr uint32_t EVT_TIMER = 0x80000000;
enum EFI_TIMER_DELAY : uint32_t { TimerRelative = 2 };
enum EFI_LOCATE_SEARCH_TYPE : uint32_t { ByProtocol = 2 };

struct EFI_BOOT_SERVICES {
  EFI_TABLE_HEADER Hdr;
  void* RaiseTPL;
  void* RestoreTPL;
  EFI_STATUS (*AllocatePages)(EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, UINTN pages, EFI_PHYSICAL_ADDRESS* address);
  EFI_STATUS (*FreePages)(EFI_PHYSICAL_ADDRESS address, UINTN pages);
  EFI_STATUS (*GetMemoryMap)(UINTN* size, void* map, UINTN* key, UINTN* descriptor_size, uint32_t* version);
  EFI_STATUS (*AllocatePool)(EFI_MEMORY_TYPE, UINTN size, void** block);
  EFI_STATUS (*FreePool)(void* block);
  EFI_STATUS (*CreateEvent)(uint32_t type, UINTN tpl, void* notify, void* context, EFI_EVENT* event);
  EFI_STATUS (*SetTimer)(EFI_EVENT, EFI_TIMER_DELAY, uint64_t hundreds_of_nanoseconds);
  EFI_STATUS (*WaitForEvent)(UINTN count, const EFI_EVENT* events, UINTN* index);
  void* SignalEvent;
  EFI_STATUS (*CloseEvent)(EFI_EVENT);
  void* CheckEvent;
  void* InstallProtocolInterface;
  void* ReinstallProtocolInterface;
  void* UninstallProtocolInterface;
  EFI_STATUS (*HandleProtocol)(EFI_HANDLE, const EFI_GUID* protocol, void** interface);
  void* Reserved;
  void* RegisterProtocolNotify;
  EFI_STATUS (*LocateHandle)(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID*, void* key, UINTN* size,
                             EFI_HANDLE* out);
  EFI_STATUS (*LocateDevicePath)(const EFI_GUID* protocol, const EFI_DEVICE_PATH_PROTOCOL**, EFI_HANDLE* out);
  EFI_STATUS (*InstallConfigurationTable)(const EFI_GUID*, void* table);
  void* LoadImage;
  void* StartImage;
  void* Exit;
  void* UnloadImage;
  EFI_STATUS (*ExitBootServices)(EFI_HANDLE image, UINTN map_key);
  void* GetNextMonotonicCount;
  EFI_STATUS (*Stall)(UINTN microseconds);
  void* SetWatchdogTimer;
  void* ConnectController;
  EFI_STATUS (*DisconnectController)(EFI_HANDLE controller, EFI_HANDLE driver, EFI_HANDLE child);
  void* OpenProtocol;
  void* CloseProtocol;
  void* OpenProtocolInformation;
  void* ProtocolsPerHandle;
  void* LocateHandleBuffer;
  EFI_STATUS (*LocateProtocol)(const EFI_GUID* protocol, void* registration, void** interface);
};
ASSERT_SERVICE(EFI_BOOT_SERVICES, AllocatePages, 2);
ASSERT_SERVICE(EFI_BOOT_SERVICES, HandleProtocol, 16);
ASSERT_SERVICE(EFI_BOOT_SERVICES, ExitBootServices, 26);
ASSERT_SERVICE(EFI_BOOT_SERVICES, LocateProtocol, 37);

constexpr EFI_GUID EFI_GLOBAL_VARIABLE = make_guid("8be4df61-93ca-11d2-aa0d-00e098032b8c");
constexpr uint32_t EFI_VARIABLE_NON_VOLATILE = 1;

struct EFI_RUNTIME_SERVICES {
  EFI_TABLE_HEADER Hdr;
  void* GetTime;
  void* SetTime;
  void* GetWakeupTime;
  void* SetWakeupTime;
  EFI_STATUS (*SetVirtualAddressMap)(UINTN size, UINTN descriptor_size, uint32_t version, void* map);
  void* ConvertPointer;
  EFI_STATUS (*GetVariable)(const CHAR16* name, const EFI_GUID*, uint32_t* attributes, UINTN* size,
                            void* data);
  void* GetNextVariableName;
  EFI_STATUS (*SetVariable)(const CHAR16* name, const EFI_GUID*, uint32_t attributes, UINTN size,
                            const void*);
};
ASSERT_SERVICE(EFI_RUNTIME_SERVICES, SetVirtualAddressMap, 4);
ASSERT_SERVICE(EFI_RUNTIME_SERVICES, SetVariable, 8);

struct EFI_CONFIGURATION_TABLE {
  EFI_GUID VendorGuid;
  void* VendorTable;
};
static_assert(sizeof(EFI_CONFIGURATION_TABLE) == sizeof(EFI_GUID) + sizeof(void*));

constexpr uint64_t EFI_SYSTEM_TABLE_SIGNATURE = 0x5453595320494249;  // "IBI SYST"

struct EFI_SYSTEM_TABLE {
  EFI_TABLE_HEADER Hdr;
  const CHAR16* FirmwareVendor;
  uint32_t FirmwareRevision;
  EFI_HANDLE ConsoleInHandle;
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL* ConIn;
  EFI_HANDLE ConsoleOutHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* ConOut;
  EFI_HANDLE StandardErrorHandle;
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL* StdErr;
  EFI_RUNTIME_SERVICES* RuntimeServices;
  EFI_BOOT_SERVICES* BootServices;
  UINTN NumberOfTableEntries;
  EFI_CONFIGURATION_TABLE* ConfigurationTable;
};
ASSERT_SERVICE(EFI_SYSTEM_TABLE, ConIn, 3);
ASSERT_SERVICE(EFI_SYSTEM_TABLE, ConfigurationTable, 11);

// Configuration tables of the firmware's own.

constexpr EFI_GUID EFI_DTB_TABLE_GUID = make_guid("b1b621d5-f19c-41a5-830b-d9152c69aae0");
constexpr EFI_GUID EFI_RT_PROPERTIES_TABLE_GUID = make_guid("eb66918a-7eef-402a-842e-931d21c38ae9");

constexpr uint32_t EFI_RT_SUPPORTED_SET_VIRTUAL_ADDRESS_MAP = 0x80;

struct EFI_RT_PROPERTIES_TABLE {
  uint16_t Version;
  uint16_t Length;
  uint32_t RuntimeServicesSupported;
};
static_assert(offsetof(EFI_RT_PROPERTIES_TABLE, RuntimeServicesSupported) == 4);
