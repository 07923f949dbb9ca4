// Devices for the fake firmware. In each, the protocol is the first member, so that a pointer to it is a
// pointer to the device. Their GUIDs are spelled out where no real firmware at hand would catch a wrong one.
#pragma once

#include "tests/support/fake_firmware.h"
#include "uefi/api/graphics.h"
#include "uefi/api/load_file.h"
#include "uefi/api/pci.h"
#include "uefi/api/rng.h"

// Fakes UEFI protocols for graphics output, random numbers, loading an initrd and PCI functions.
// Each constructor fills in its protocol's function pointers with FAKE_MEMBER and registers the
// protocol with the fake firmware by address, so a device has to stay where it is for as long as
// the firmware can hand it out. The public members hold the state behind the calls, such as the
// current mode or a PCI command word.
struct fake_display {
  using mode = EFI_GRAPHICS_OUTPUT_MODE_INFORMATION;

  // QueryMode fails for a mode of width 0.
  fake_display(fake_firmware& firmware, std::vector<mode> all_modes, uint32_t current = 0,
               bool is_console = false)
      : modes(std::move(all_modes)),
        state{static_cast<uint32_t>(modes.size()), current, &modes.at(current), 0, 0x50000000} {
    protocol = {FAKE_MEMBER("QueryMode", fake_display, query), FAKE_MEMBER("SetMode", fake_display, set),
                nullptr, &state};
    auto& device = firmware.add_device(protocol.guid, &protocol);
    if (is_console) device.protocols.emplace_back(make_guid("d3b36f2c-d551-11d4-9a46-0090273fc14d"), nullptr);
  }

  EFI_GRAPHICS_OUTPUT_PROTOCOL protocol{};
  // Has to stay before state, whose initialiser reads the size and takes the address of an
  // element. The vector must not reallocate afterwards, or state.Info dangles.
  std::vector<mode> modes;
  EFI_GRAPHICS_OUTPUT_PROTOCOL_MODE state;

 private:
  EFI_STATUS query(uint32_t number, UINTN* size, mode** information) {
    if (modes.at(number).HorizontalResolution == 0) return EFI_DEVICE_ERROR;
    bytes copy;
    // The caller receives a copy from the pool, which it has to free, as UEFI's QueryMode
    // prescribes.
    append(copy, modes[number]);
    *size = sizeof(mode);
    *information = static_cast<mode*>(fake_firmware::current().put_in_pool(copy));
    return EFI_SUCCESS;
  }

  EFI_STATUS set(uint32_t number) {
    EXPECT_NE(number, state.Mode) << "this would clear the screen for nothing";
    state.Mode = number;
    state.Info = &modes.at(number);
    return EFI_SUCCESS;
  }
};

inline fake_display::mode display_mode(uint32_t width, uint32_t height, int32_t format = 1,
                                       EFI_PIXEL_BITMASK masks = {}) {
  // Scan lines are 8 pixels longer than the picture, 808 for a width of 800, so that code taking
  // the width for the stride goes wrong.
  return {0, width, height, static_cast<EFI_GRAPHICS_PIXEL_FORMAT>(format), masks, width + 8};
}

// Its raw algorithm gives the byte 'r', its default one 'd'.
struct fake_generator {
  explicit fake_generator(fake_firmware& firmware) {
    protocol.GetRNG = FAKE_MEMBER("GetRNG", fake_generator, generate);
    firmware.add_device(protocol.guid, &protocol);
  }

  EFI_RNG_PROTOCOL protocol{};

 private:
  EFI_STATUS generate(const EFI_GUID* algorithm, UINTN size, uint8_t* out) {
    EXPECT_TRUE(!algorithm || *algorithm == make_guid("e43176d7-b6e8-4827-b784-7ffdc4b68561"));
    memset(out, algorithm ? 'r' : 'd', size);
    return EFI_SUCCESS;
  }
};

struct fake_initrd_service {
  fake_initrd_service(fake_firmware& firmware, bytes ram_disk) : contents(std::move(ram_disk)) {
    protocol.LoadFile = FAKE_MEMBER("LoadFile", fake_initrd_service, load);
    firmware.add_device(protocol.guid, &protocol,
                        {4,    3,    20,   0,    0x27, 0xe4, 0x68, 0x55, 0xfc, 0x68,
                         0x3d, 0x4f, 0xac, 0x74, 0xca, 0x55, 0x52, 0x31, 0xcc, 0x68});
  }

  EFI_LOAD_FILE2_PROTOCOL protocol{};
  bytes contents;
  // Runs after a call without a buffer has stored the size, so a test can change contents between
  // the probe and the real load.
  std::function<void()> after_probe;

 private:
  EFI_STATUS load(const EFI_DEVICE_PATH_PROTOCOL* rest, BOOLEAN boot_policy, UINTN* size, void* buffer) {
    EXPECT_TRUE(rest->Type == 0x7F && rest->SubType == 0xFF && !boot_policy);
    // Stores the needed size in either case and compares the old one: with 100 bytes of contents,
    // a probe with size 0 and no buffer leaves 100 in *size and returns EFI_BUFFER_TOO_SMALL.
    const bool fits = std::exchange(*size, contents.size()) >= contents.size() && buffer;
    if (fits) std::ranges::copy(contents, static_cast<uint8_t*>(buffer));
    if (!buffer && after_probe) after_probe();
    return fits ? EFI_SUCCESS : EFI_BUFFER_TOO_SMALL;
  }
};

struct fake_pci_function {
  fake_pci_function(fake_firmware& firmware, uint32_t bus_number, uint16_t class_code,
                    uint16_t command_word = 0x0147)
      : bus(bus_number),
        device_class(class_code),
        command(command_word),
        handle(&firmware.add_device(protocol.guid, &protocol)) {
    protocol.Pci = {FAKE_MEMBER("Pci.Read", fake_pci_function, read),
                    FAKE_MEMBER("Pci.Write", fake_pci_function, write)};
    protocol.GetLocation = FAKE_MEMBER("GetLocation", fake_pci_function, locate);
  }

  EFI_PCI_IO_PROTOCOL protocol{};
  uint32_t bus;
  uint16_t device_class;
  uint16_t command;
  fake_firmware::device* handle;

 private:
  uint16_t& word(uint32_t width, uint32_t offset, UINTN count) {
    // Width 1 is a 16-bit access. The command word at 0x04 and the class word at 0x0A are the ones
    // modelled; returning a reference lets read and write share this check.
    EXPECT_TRUE(width == 1 && count == 1 && (offset == 0x04 || offset == 0x0A));
    return offset == 0x04 ? command : device_class;
  }

  EFI_STATUS read(uint32_t width, uint32_t offset, UINTN count, void* buffer) {
    *static_cast<uint16_t*>(buffer) = word(width, offset, count);
    return EFI_SUCCESS;
  }

  EFI_STATUS write(uint32_t width, uint32_t offset, UINTN count, void* buffer) {
    word(width, offset, count) = *static_cast<uint16_t*>(buffer);
    return EFI_SUCCESS;
  }

  // Segment, device and function are fixed at 1, so the bus number alone tells the fakes apart.
  EFI_STATUS locate(UINTN* segment, UINTN* bus_number, UINTN* device, UINTN* function) {
    *segment = *device = *function = 1;
    *bus_number = bus;
    return EFI_SUCCESS;
  }
};
