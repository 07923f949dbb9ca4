// The host rig: UEFI firmware that keeps books. Whatever a real one would punish in silence, such as a
// double free or a call after the exit, fails the test that is running.
#pragma once

#include <gmock/gmock.h>

#include <deque>
#include <map>
#include <optional>
#include <set>

#include "arm/cpu.h"
#include "tests/support/files.h"
#include "tests/support/low_memory.h"
#include "uefi/api/loaded_image.h"
#include "uefi/api/system_table.h"
#include "uefi/services/firmware.h"

// A function for a service table or a protocol. Its calls go on record and can be made to fail.
#define FAKE_SERVICE(name, implementation)                                                      \
  [](auto... arguments) {                                                                       \
    const EFI_STATUS injected = fake_firmware::current().note_call(name);                       \
    return failed(injected) ? injected : fake_firmware::current().implementation(arguments...); \
  }
#define FAKE_MEMBER(name, device, implementation)                                                       \
  [](auto* self, auto... arguments) {                                                                   \
    const EFI_STATUS injected = fake_firmware::current().note_call(name);                               \
    return failed(injected) ? injected : reinterpret_cast<device*>(self)->implementation(arguments...); \
  }

struct handoff {
  uint32_t kernel_address;
  bytes tree;
};

class fake_firmware {
 public:
  // The default map has this much free memory at low_memory::base. The pool lies above it.
  static constexpr uint32_t free_size = 96 << 20;

  // Also puts the image's variables back to their values at load.
  fake_firmware();
  fake_firmware(const fake_firmware&) = delete;
  ~fake_firmware();
  static fake_firmware& current();

  // Runs the image from its entry point. EFI_SUCCESS means that it reached `handed_over`.
  EFI_STATUS boot();
  std::optional<handoff> handed_over;

  // ---- Calls

  // Makes the nth call of a service from now on fail, or with 0 every one.
  void fail(const std::string& service, EFI_STATUS status, int nth = 0);
  // Makes the call with this index in `calls` fail, whichever it is.
  void fail_call(size_t index, EFI_STATUS status);
  EFI_STATUS note_call(const std::string& service);
  size_t count(const std::string& service) const;
  std::vector<std::string> calls;
  bool exit_was_called = false;

  // ---- The machine

  EFI_SYSTEM_TABLE system_table{};
  EFI_LOADED_IMAGE_PROTOCOL image{};
  void set_options(std::u16string_view options);  // without a terminator
  void set_kernel_size(uint32_t size);

  uint32_t cpsr = MODE_SVC, sctlr = 0x00C5187D, hsctlr = 0x30C5183D, id_mmfr0 = 5;

  // ---- Console

  std::vector<std::u16string> console_writes;
  std::string take_console();  // as plain text, without carriage returns and "EFI stub: "
  bool key_is_pressed = false;
  uint64_t timer_delay = 0;
  uint64_t microseconds_stalled = 0;
  int open_events = 0;

  // ---- Memory

  struct allocation {
    EFI_MEMORY_TYPE type;
    uint32_t size;
  };
  std::vector<EFI_MEMORY_DESCRIPTOR> regions;  // before any pages are taken from them
  uint32_t descriptor_size = 48;
  std::map<const void*, allocation> pool;
  std::vector<bytes> freed_blocks;  // what each held when it was freed
  std::set<uint64_t> pages;         // the address of every allocated page
  uint64_t last_page_limit = 0;

  bool holds_pages(uint32_t address, uint32_t size) const;
  void expect_nothing_allocated() const;
  void* put(const bytes& contents);          // into memory of the firmware's own
  void* put_in_pool(const bytes& contents);  // into a block that the image may free

  // ---- Tables, variables and protocols

  void set_table(const EFI_GUID& guid, void* table);
  void* table(const EFI_GUID& guid) const;
  bytes table_bytes(const EFI_GUID& guid) const;  // the whole pool block
  std::span<const EFI_CONFIGURATION_TABLE> tables() const { return tables_; }

  struct variable {
    EFI_GUID vendor;
    bytes value;
    uint32_t attributes = 0;
  };
  std::map<std::u16string, variable> variables;

  struct device {
    std::vector<std::pair<EFI_GUID, void*>> protocols;
    bytes path;  // without its end node
    bool disconnected = false;
  };
  device& add_device(const EFI_GUID& protocol, void* interface, const bytes& path = {});
  int open_files = 0;

  // ---- The exit

  std::function<void()> before_each_exit_attempt;
  void change_map() { ++map_key_; }
  std::optional<bytes> virtual_map;

 private:
  void fill_service_tables();
  std::vector<EFI_MEMORY_DESCRIPTOR> current_map() const;
  std::optional<uint64_t> find_pages(EFI_ALLOCATE_TYPE how, uint64_t size, uint64_t address) const;
  uint8_t* carve(size_t size);

  EFI_STATUS allocate_pages(EFI_ALLOCATE_TYPE, EFI_MEMORY_TYPE, UINTN count, EFI_PHYSICAL_ADDRESS*);
  EFI_STATUS free_pages(EFI_PHYSICAL_ADDRESS, UINTN count);
  EFI_STATUS get_memory_map(UINTN* size, void* map, UINTN* key, UINTN* stride, uint32_t* version);
  EFI_STATUS allocate_pool(EFI_MEMORY_TYPE, UINTN size, void** block);
  EFI_STATUS free_pool(void* block);

  EFI_STATUS output_string(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const CHAR16* text);
  EFI_STATUS read_key(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key);
  EFI_STATUS create_event(uint32_t type, UINTN, void*, void*, EFI_EVENT* event);
  EFI_STATUS set_timer(EFI_EVENT, EFI_TIMER_DELAY, uint64_t delay);
  EFI_STATUS wait_for_event(UINTN count, const EFI_EVENT* events, UINTN* index);
  EFI_STATUS close_event(EFI_EVENT);
  EFI_STATUS stall(UINTN microseconds);

  EFI_STATUS handle_protocol(EFI_HANDLE, const EFI_GUID*, void** interface);
  EFI_STATUS locate_protocol(const EFI_GUID*, void*, void** interface);
  EFI_STATUS locate_handle(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID*, void*, UINTN* size, EFI_HANDLE* out);
  EFI_STATUS locate_device_path(const EFI_GUID*, const EFI_DEVICE_PATH_PROTOCOL** path, EFI_HANDLE* out);
  EFI_STATUS disconnect_controller(EFI_HANDLE, EFI_HANDLE driver, EFI_HANDLE child);
  EFI_STATUS install_table(const EFI_GUID*, void* table);
  EFI_STATUS get_variable(const CHAR16*, const EFI_GUID*, uint32_t* attributes, UINTN* size, void* data);
  EFI_STATUS set_variable(const CHAR16*, const EFI_GUID*, uint32_t attributes, UINTN size, const void*);

  EFI_STATUS exit_boot_services(EFI_HANDLE, UINTN key);
  EFI_STATUS set_virtual_address_map(UINTN size, UINTN stride, uint32_t version, void* map);

  struct failure {
    std::string service;  // or empty, for any
    EFI_STATUS status;
    size_t call;  // counted among that service's, from 1; 0 for all
  };
  std::vector<failure> failures_;

  low_memory memory_;
  uint32_t next_pool_address_ = low_memory::base + free_size;
  EFI_BOOT_SERVICES boot_services_{};
  EFI_RUNTIME_SERVICES runtime_services_{};
  EFI_SIMPLE_TEXT_INPUT_PROTOCOL keyboard_{};
  EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL screen_{};
  std::vector<EFI_CONFIGURATION_TABLE> tables_;
  std::deque<device> devices_;
  EFI_HANDLE image_handle_;
  UINTN map_key_ = 1;
  bool exited_ = false;
};

inline EFI_MEMORY_DESCRIPTOR free_region(uint64_t start, uint64_t size, uint64_t attribute = 0) {
  return {EfiConventionalMemory, start, 0, size / EFI_PAGE_SIZE, attribute};
}

inline EFI_MEMORY_DESCRIPTOR runtime_region(uint64_t start, uint64_t page_count) {
  return {EfiRuntimeServicesData, start, 0, page_count, EFI_MEMORY_RUNTIME};
}

inline bytes bytes_at(uint32_t address, size_t size) {
  return {pointer_to(address), pointer_to(address) + size};
}

inline void PrintTo(EFI_STATUS status, std::ostream* out) { *out << hex(status); }
