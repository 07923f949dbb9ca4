/*
 * Serves in-memory files through the UEFI file protocols and turns text into device paths. A
 * volume registers itself as a firmware device; OpenVolume yields a root handle, and Open on a
 * handle yields further ones that read from the volume's `files` by name. Protocol calls pass
 * through note_call of the current fake_firmware, whose open_files count has to be back at zero
 * when it is destroyed.
 */
#include "tests/support/fake_files.h"

fake_volume::fake_volume(fake_firmware& firmware, const bytes& device_path) {
  protocol.OpenVolume = FAKE_MEMBER("OpenVolume", fake_volume, open_volume);
  auto& device = firmware.add_device(protocol.guid, &protocol, device_path);
  // Replaces the handle that the fake_firmware constructor put there.
  if (device_path.empty()) firmware.image.DeviceHandle = &device;
}

EFI_FILE_PROTOCOL* fake_volume::new_handle(const std::u16string& name) {
  ++fake_firmware::current().open_files;
  const EFI_FILE_PROTOCOL members{
      .Open = FAKE_MEMBER("Open", handle, open),
      .Close = [](EFI_FILE_PROTOCOL* self) { return reinterpret_cast<handle*>(self)->close(); },
      .Read = FAKE_MEMBER("Read", handle, read),
      .GetInfo = FAKE_MEMBER("GetInfo", handle, get_info)};
  // A list does not move its elements, and closed handles stay in it, so a second Close still
  // finds its handle with is_open false.
  return &handles_.emplace_back(handle{members, this, name}).protocol;
}

EFI_STATUS fake_volume::open_volume(EFI_FILE_PROTOCOL** root) {
  *root = new_handle(u"");
  return EFI_SUCCESS;
}

EFI_STATUS fake_volume::handle::open(EFI_FILE_PROTOCOL** out, const CHAR16* path, uint64_t mode, uint64_t) {
  EXPECT_TRUE(is_open);
  EXPECT_EQ(mode, 1u);
  if (!volume->files.contains(path)) return EFI_NOT_FOUND;
  *out = volume->new_handle(path);
  return EFI_SUCCESS;
}

EFI_STATUS fake_volume::handle::get_info(const EFI_GUID*, UINTN* size, void* buffer) {
  EXPECT_EQ(*size, 592u);
  memset(buffer, 0xEE, *size);
  // A claimed size changes only what is reported here; read still goes by the real contents.
  const auto claim = volume->claimed_sizes.find(name);
  static_cast<EFI_FILE_INFO*>(buffer)->FileSize =
      claim != volume->claimed_sizes.end() ? claim->second : volume->files.at(name).size();
  return EFI_SUCCESS;
}

EFI_STATUS fake_volume::handle::read(UINTN* size, void* buffer) {
  EXPECT_TRUE(is_open);
  // With largest_read at 3000, a 7000-byte file asked for whole arrives as 3000, 3000, 1000 and
  // then 0 bytes.
  const bytes& contents = volume->files.at(name);
  *size = std::min({*size, volume->largest_read, static_cast<UINTN>(contents.size() - position)});
  std::ranges::copy(slice(contents, position, *size), static_cast<uint8_t*>(buffer));
  position += *size;
  return EFI_SUCCESS;
}

EFI_STATUS fake_volume::handle::close() {
  EXPECT_TRUE(std::exchange(is_open, false)) << "closed twice";
  --fake_firmware::current().open_files;
  return fake_firmware::current().note_call("Close");
}

bytes file_path_node(std::u16string_view name) {
  bytes node{4, 4};
  // The length covers the 4-byte header and the terminator: "ab" gives 4 + 2 * (2 + 1) = 10.
  append(node, static_cast<uint16_t>(4 + 2 * (name.size() + 1)));
  for (const char16_t unit : name) append(node, unit);
  append(node, u'\0');
  return node;
}

fake_path_parser::fake_path_parser(fake_firmware& firmware) {
  // This member is not told which protocol it belongs to.
  static fake_path_parser* self;
  // A lambda without captures can still reach a static, so the parser constructed last answers the
  // calls.
  self = this;
  protocol.ConvertTextToDevicePath = [](const CHAR16* text) -> EFI_DEVICE_PATH_PROTOCOL* {
    if (failed(fake_firmware::current().note_call("ConvertTextToDevicePath"))) return nullptr;
    bytes path;
    for (const bytes& node :
         self->paths.contains(text) ? self->paths[text] : std::vector<bytes>{file_path_node(text)}) {
      append(path, node);
    }
    append(path, end_node);
    return static_cast<EFI_DEVICE_PATH_PROTOCOL*>(fake_firmware::current().put_in_pool(path));
  };
  firmware.add_device(protocol.guid, &protocol);
}
