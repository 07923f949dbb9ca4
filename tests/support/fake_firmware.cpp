/*
 * Runs the image on the host against service tables whose entries lead back into one current
 * fake_firmware. Each service call first goes through note_call, which records it, checks that it
 * is allowed at this stage of the exit and may return a planned failure; otherwise the matching
 * member does the work on plain containers. boot() enters the image and ends either with a
 * returned status or with the handoff that uefi_handoff throws. Changes to memory, tables or the
 * console raise the map key, so an exit with an older key is refused.
 */
#include "tests/support/fake_firmware.h"

#include "startup/uefi_handoff.h"
#include "uefi/entry/start.h"
#include "uefi/services/open_file.h"
#include "uefi/services/settings.h"
#include "uefi/tables/video_option.h"

// ---- What the image gets from its assembly and its payload on the target

uint32_t fake_kernel_size asm("decompressed_size_word");

uint32_t read_cpsr() { return fake_firmware::current().cpsr; }
uint32_t read_sctlr() { return fake_firmware::current().sctlr; }
uint32_t read_id_mmfr0() { return fake_firmware::current().id_mmfr0; }

uint32_t read_hsctlr() {
  EXPECT_EQ(read_cpsr() & PSR_MODE, MODE_HYP) << "HSCTLR is undefined outside HYP mode";
  return fake_firmware::current().hsctlr;
}

// The image is compiled without exceptions, so this passes through it without running its destructors.
void uefi_handoff(uint32_t kernel_address, const void* tree, uint32_t tree_size) {
  // The tree is copied here, so the test sees it as it was at the jump.
  throw handoff{kernel_address, bytes_at(address_of(tree), tree_size)};
}

// ---- The firmware

namespace {

fake_firmware* current_firmware;

void reset_image_variables() {
  // These globals outlive a single fake_firmware, so without the reset one test's options would
  // leak into the next.
  boot_services_closed = false;
  log_level = log_level_default;
  opt_noinitrd = opt_novamap = opt_disable_early_pci_dma = opt_spare = false;
  device_path_from_text_proto = nullptr;
  video_request = {};
}

// The optional keeps a device that has the protocol with a null interface apart from one that
// lacks it.
std::optional<void*> interface_on(const fake_firmware::device& device, const EFI_GUID& protocol) {
  for (const auto& [guid, interface] : device.protocols) {
    if (guid == protocol) return interface;
  }
  return std::nullopt;
}

}  // namespace

fake_firmware::fake_firmware() {
  // The service lambdas capture nothing and find their firmware through this pointer, so it has to
  // be set before the image makes a call.
  current_firmware = this;
  reset_image_variables();
  set_kernel_size(1 << 20);
  regions = {free_region(low_memory::base, free_size), runtime_region(0x8F000000, 0x200),
             runtime_region(0x8FE31000, 3)};
  image_handle_ = &add_device(image.guid, &image);
  // The image's own device stands in as its source until a fake_volume without a path takes over.
  image.DeviceHandle = image_handle_;
  fill_service_tables();
  // Lets a test call parts of the image directly, without going through boot().
  firmware_system_table = &system_table;
}

fake_firmware::~fake_firmware() {
  // Leaked pages and pool blocks are not checked here; a test asks for that with
  // expect_nothing_allocated.
  EXPECT_EQ(open_files, 0);
  EXPECT_EQ(open_events, 0);
}

fake_firmware& fake_firmware::current() { return *current_firmware; }

void fake_firmware::fill_service_tables() {
  // The eight characters fill the signature exactly, and the literal's terminator is left out.
  memcpy(&system_table.Hdr.Signature, "IBI SYST", 8);
  system_table.ConIn = &keyboard_;
  system_table.ConOut = &screen_;
  system_table.BootServices = &boot_services_;
  system_table.RuntimeServices = &runtime_services_;

  screen_.OutputString = FAKE_SERVICE("OutputString", output_string);
  keyboard_.ReadKeyStroke = FAKE_SERVICE("ReadKeyStroke", read_key);
  // Any address other than that of timer_delay would do, since wait_for_event only compares it.
  keyboard_.WaitForKey = &keyboard_;

  boot_services_.AllocatePages = FAKE_SERVICE("AllocatePages", allocate_pages);
  boot_services_.GetMemoryMap = FAKE_SERVICE("GetMemoryMap", get_memory_map);
  boot_services_.AllocatePool = FAKE_SERVICE("AllocatePool", allocate_pool);
  boot_services_.CreateEvent = FAKE_SERVICE("CreateEvent", create_event);
  boot_services_.SetTimer = FAKE_SERVICE("SetTimer", set_timer);
  boot_services_.WaitForEvent = FAKE_SERVICE("WaitForEvent", wait_for_event);
  boot_services_.HandleProtocol = FAKE_SERVICE("HandleProtocol", handle_protocol);
  boot_services_.LocateHandle = FAKE_SERVICE("LocateHandle", locate_handle);
  boot_services_.LocateDevicePath = FAKE_SERVICE("LocateDevicePath", locate_device_path);
  boot_services_.InstallConfigurationTable = FAKE_SERVICE("InstallConfigurationTable", install_table);
  boot_services_.ExitBootServices = FAKE_SERVICE("ExitBootServices", exit_boot_services);
  boot_services_.Stall = FAKE_SERVICE("Stall", stall);
  boot_services_.DisconnectController = FAKE_SERVICE("DisconnectController", disconnect_controller);
  boot_services_.LocateProtocol = FAKE_SERVICE("LocateProtocol", locate_protocol);
  runtime_services_.SetVirtualAddressMap = FAKE_SERVICE("SetVirtualAddressMap", set_virtual_address_map);
  runtime_services_.GetVariable = FAKE_SERVICE("GetVariable", get_variable);
  runtime_services_.SetVariable = FAKE_SERVICE("SetVariable", set_variable);

  // The image can do nothing about a refused release, so the books count it as done all the same.
  boot_services_.FreePages = [](auto... arguments) { return current().free_pages(arguments...); };
  boot_services_.FreePool = [](void* block) { return current().free_pool(block); };
  boot_services_.CloseEvent = [](EFI_EVENT event) { return current().close_event(event); };
}

EFI_STATUS fake_firmware::boot() {
  // Takes back what the constructor set, so the image starts with the table only as an argument.
  firmware_system_table = nullptr;
  try {
    // A successful run does not return from here: uefi_handoff throws, and the catch below keeps
    // the state. A plain return therefore has to carry an error.
    const EFI_STATUS status = start_from_uefi(image_handle_, &system_table);
    EXPECT_TRUE(failed(status)) << "the image returned success without handing over";
    return status;
  } catch (const handoff& state) {
    EXPECT_TRUE(exited_) << "the image handed over without leaving boot services";
    handed_over = state;
    return EFI_SUCCESS;
  }
}

void fake_firmware::set_options(std::u16string_view options) {
  const auto* first = reinterpret_cast<const uint8_t*>(options.data());
  // The size is in bytes: five characters give 10. It is set first because the next line uses it
  // as the length to copy.
  image.LoadOptionsSize = static_cast<uint32_t>(options.size() * sizeof(CHAR16));
  image.LoadOptions = static_cast<CHAR16*>(put({first, first + image.LoadOptionsSize}));
}

void fake_firmware::set_kernel_size(uint32_t size) { fake_kernel_size = size; }

// ---- Calls

void fake_firmware::fail(const std::string& service, EFI_STATUS status, int nth) {
  // Turns "nth from now" into an absolute count: after three AllocatePool calls, nth = 2 is stored
  // as 5. An nth of 0 stays 0, which note_call takes as every call.
  failures_.push_back({service, status, nth ? count(service) + static_cast<size_t>(nth) : 0});
}

void fake_firmware::fail_call(size_t index, EFI_STATUS status) {
  // Indexes start at 0 and counts at 1, so index 4 means the fifth call; the empty service name
  // matches any.
  failures_.push_back({"", status, index + 1});
}

size_t fake_firmware::count(const std::string& service) const {
  // An empty name counts calls of every kind, which is what a failure planned by fail_call is
  // compared with.
  return service.empty() ? calls.size() : static_cast<size_t>(std::ranges::count(calls, service));
}

EFI_STATUS fake_firmware::note_call(const std::string& service) {
  const bool is_retry = service == "GetMemoryMap" || service == "ExitBootServices";
  // There are three stages. Before the first ExitBootServices everything is allowed; after a
  // refused attempt only GetMemoryMap and another ExitBootServices are; after a successful one
  // only SetVirtualAddressMap is.
  const bool allowed = exited_ ? service == "SetVirtualAddressMap" : !exit_was_called || is_retry;
  EXPECT_TRUE(allowed) << service << " after ExitBootServices";
  // Set even if the call is about to fail by injection, since a refused exit also ends the first
  // stage.
  exit_was_called |= service == "ExitBootServices";

  // Recorded before the search, so count includes the present call and nth = 1 hits the very next
  // one.
  calls.push_back(service);
  for (const failure& planned : failures_) {
    const bool applies = planned.service.empty() || planned.service == service;
    // If several planned failures match, the one added first decides the status.
    if (applies && (planned.call == 0 || planned.call == count(planned.service))) return planned.status;
  }
  return EFI_SUCCESS;
}

// ---- Console and time

std::string fake_firmware::take_console() {
  std::string text;
  for (const std::u16string& piece : std::exchange(console_writes, {})) {
    // The prefix is dropped only when it was written as a piece of its own.
    if (piece == u"EFI stub: ") continue;
    for (const char16_t unit : piece) {
      if (unit != '\r') text += static_cast<char>(unit);
    }
  }
  return text;
}

EFI_STATUS fake_firmware::output_string(EFI_SIMPLE_TEXT_OUTPUT_PROTOCOL*, const CHAR16* text) {
  change_map();  // a console driver may allocate
  console_writes.emplace_back(text);
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::read_key(EFI_SIMPLE_TEXT_INPUT_PROTOCOL*, EFI_INPUT_KEY* key) {
  // A key press is used up by one read; the next read reports EFI_NOT_READY.
  if (!std::exchange(key_is_pressed, false)) return EFI_NOT_READY;
  *key = {0, u'k'};
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::create_event(uint32_t type, UINTN, void*, void*, EFI_EVENT* event) {
  EXPECT_EQ(type, 0x80000000);
  // Every event is the address of timer_delay, which lets set_timer store the delay straight
  // through the handle. The events cannot be told apart, so leaks show only in this count.
  ++open_events;
  *event = &timer_delay;
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::set_timer(EFI_EVENT event, EFI_TIMER_DELAY, uint64_t delay) {
  *static_cast<uint64_t*>(event) = delay;
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::wait_for_event(UINTN count, const EFI_EVENT* events, UINTN* index) {
  // No time passes: a pending key wins, and otherwise the timer fires at once, whatever its delay.
  const EFI_EVENT signalled = key_is_pressed ? keyboard_.WaitForKey : &timer_delay;
  *index = static_cast<UINTN>(std::find(events, events + count, signalled) - events);
  // find returns the end when the signalled event is not in the list, so the index then equals
  // count.
  EXPECT_LT(*index, count) << "this wait would never end";
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::close_event(EFI_EVENT event) {
  EXPECT_EQ(event, &timer_delay);
  // Counted before note_call, so a close made to fail still balances the books.
  --open_events;
  return note_call("CloseEvent");
}

EFI_STATUS fake_firmware::stall(UINTN microseconds) {
  microseconds_stalled += microseconds;
  return EFI_SUCCESS;
}

// ---- Protocols

fake_firmware::device& fake_firmware::add_device(const EFI_GUID& protocol, void* interface,
                                                 const bytes& path) {
  // Device addresses serve as handles, and appending to a deque leaves references to its elements
  // valid.
  return devices_.emplace_back(device{{{protocol, interface}}, path});
}

EFI_STATUS fake_firmware::handle_protocol(EFI_HANDLE handle, const EFI_GUID* protocol, void** interface) {
  const auto found = interface_on(*static_cast<device*>(handle), *protocol);
  if (found) *interface = *found;
  return found ? EFI_SUCCESS : EFI_UNSUPPORTED;
}

EFI_STATUS fake_firmware::locate_protocol(const EFI_GUID* protocol, void*, void** interface) {
  for (device& candidate : devices_) {
    // Called directly and not through the table, so the inner lookup is not recorded and cannot be
    // made to fail.
    if (!failed(handle_protocol(&candidate, protocol, interface))) return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS fake_firmware::locate_handle(EFI_LOCATE_SEARCH_TYPE, const EFI_GUID* protocol, void*, UINTN* size,
                                        EFI_HANDLE* out) {
  std::vector<EFI_HANDLE> handles;
  for (device& candidate : devices_) {
    if (interface_on(candidate, *protocol)) handles.push_back(&candidate);
  }
  if (handles.empty()) return EFI_NOT_FOUND;
  const auto needed = static_cast<UINTN>(handles.size() * sizeof(EFI_HANDLE));
  // The size needed is stored either way. With room for one handle and three found, *size becomes
  // that of three and `out` is not touched, so the caller can retry.
  if (std::exchange(*size, needed) < needed) return EFI_BUFFER_TOO_SMALL;
  std::ranges::copy(handles, out);
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::locate_device_path(const EFI_GUID* protocol, const EFI_DEVICE_PATH_PROTOCOL** path,
                                             EFI_HANDLE* out) {
  const auto* wanted = reinterpret_cast<const uint8_t*>(*path);
  for (device& candidate : devices_) {
    const bytes& own = candidate.path;
    // An empty path would be a prefix of everything and match any request.
    if (own.empty() || !interface_on(candidate, *protocol)) continue;
    // The device's whole path has to be a prefix of the wanted one. The caller's pointer then
    // moves past it: with second_disk_path it ends up five bytes further on, at the remaining
    // nodes.
    if (std::mismatch(own.begin(), own.end(), wanted).first != own.end()) continue;
    *path = reinterpret_cast<const EFI_DEVICE_PATH_PROTOCOL*>(wanted + own.size());
    *out = &candidate;
    return EFI_SUCCESS;
  }
  return EFI_NOT_FOUND;
}

EFI_STATUS fake_firmware::disconnect_controller(EFI_HANDLE handle, EFI_HANDLE driver, EFI_HANDLE child) {
  change_map();
  // Only a call with neither driver nor child counts, as that one detaches all drivers from the
  // controller.
  static_cast<device*>(handle)->disconnected = !driver && !child;
  return EFI_SUCCESS;
}

// ---- Tables and variables

void fake_firmware::set_table(const EFI_GUID& guid, void* table) {
  // A GUID has at most one entry, so installing again replaces the old table and a null table just
  // removes it.
  std::erase_if(tables_, [&](const auto& entry) { return entry.VendorGuid == guid; });
  if (table) tables_.push_back({guid, table});
  // The vector may have moved its storage, so the pointer and count have to be refreshed after
  // every change.
  system_table.ConfigurationTable = tables_.data();
  system_table.NumberOfTableEntries = static_cast<UINTN>(tables_.size());
  change_map();
}

void* fake_firmware::table(const EFI_GUID& guid) const {
  const auto found = std::ranges::find(tables_, guid, &EFI_CONFIGURATION_TABLE::VendorGuid);
  return found == tables_.end() ? nullptr : found->VendorTable;
}

bytes fake_firmware::table_bytes(const EFI_GUID& guid) const {
  // The size comes from the pool's books, so a table placed with put instead of put_in_pool makes
  // `at` throw.
  return table(guid) ? bytes_at(address_of(table(guid)), pool.at(table(guid)).size) : bytes();
}

EFI_STATUS fake_firmware::install_table(const EFI_GUID* guid, void* new_table) {
  // A new table has to be a live pool block, and a removal has to name a table that is installed.
  EXPECT_TRUE(new_table ? pool.contains(new_table) : table(*guid) != nullptr);
  set_table(*guid, new_table);
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::get_variable(const CHAR16* name, const EFI_GUID* vendor, uint32_t* attributes,
                                       UINTN* size, void* data) {
  const auto found = variables.find(name);
  if (found == variables.end() || found->second.vendor != *vendor) return EFI_NOT_FOUND;
  const bytes& value = found->second.value;
  // A 10-byte value read into 4 bytes sets *size to 10 and leaves data and attributes untouched,
  // so a first call may just ask for the size.
  if (std::exchange(*size, value.size()) < value.size()) return EFI_BUFFER_TOO_SMALL;
  if (attributes) *attributes = found->second.attributes;
  std::ranges::copy(value, static_cast<uint8_t*>(data));
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::set_variable(const CHAR16* name, const EFI_GUID* vendor, uint32_t, UINTN size,
                                       const void*) {
  EXPECT_EQ(size, 0u) << "the image only ever deletes";
  // `at` throws for an unknown name, so the image may delete only variables that exist.
  EXPECT_TRUE(variables.at(name).vendor == *vendor);
  variables.erase(name);
  return EFI_SUCCESS;
}

// ---- The exit

EFI_STATUS fake_firmware::exit_boot_services(EFI_HANDLE handle, UINTN key) {
  EXPECT_EQ(handle, image_handle_);
  // Runs before the keys are compared, so a hook that calls change_map makes the image's key stale
  // and this attempt fails.
  if (before_each_exit_attempt) before_each_exit_attempt();
  exited_ = key == map_key_;
  return exited_ ? EFI_SUCCESS : EFI_INVALID_PARAMETER;
}

EFI_STATUS fake_firmware::set_virtual_address_map(UINTN size, UINTN stride, uint32_t version, void* map) {
  EXPECT_TRUE(exited_);
  // The image has to pass on the stride it was given, which may be larger than the descriptor
  // type.
  EXPECT_EQ(stride, descriptor_size);
  EXPECT_EQ(version, 1u);
  virtual_map = bytes_at(address_of(map), size);
  return EFI_SUCCESS;
}
