#include "uefi/services/image_protection.h"

#include "tests/support/fake_firmware.h"

namespace {

// Slots by position, since no real firmware at hand can catch a wrong order.
struct fake_memory_attributes {
  fake_memory_attributes(fake_firmware& firmware, uint64_t initial) : attributes(initial) {
    firmware.add_device(make_guid("f4560cf6-40ec-4b4a-a192-bf1d57d0b189"), this);
  }

  EFI_STATUS get(uint64_t base, uint64_t length, uint64_t* out) {
    *out = attributes;
    return note("get", base, length, 0);
  }
  EFI_STATUS set(uint64_t base, uint64_t length, uint64_t bits) { return note("set", base, length, bits); }
  EFI_STATUS clear(uint64_t base, uint64_t length, uint64_t bits) {
    return note("clear", base, length, bits);
  }

  EFI_STATUS note(const std::string& what, uint64_t base, uint64_t length, uint64_t bits) {
    log += what + " " + hex(base) + " " + hex(length) + " " + hex(bits) + ";";
    return EFI_SUCCESS;
  }

  using change = EFI_STATUS (*)(void*, uint64_t, uint64_t, uint64_t);
  EFI_STATUS (*first)(void*, uint64_t, uint64_t, uint64_t*) = FAKE_MEMBER("Get", fake_memory_attributes, get);
  change second = FAKE_MEMBER("Set", fake_memory_attributes, set);
  change third = FAKE_MEMBER("Clear", fake_memory_attributes, clear);
  uint64_t attributes;
  std::string log;
};

TEST(ImageProtection, MakesCodeReadOnlyAndTheRestNonExecutable) {
  const std::string looked = "get 0x90000000 0x5000 0x0;";
  const std::string read_only = looked + "set 0x90000000 0x2000 0x20000;";
  const struct {
    uint64_t attributes;
    const char* failing;
    int nth;
    std::string log;
    const char* message;
  } cases[] = {
      {0x4008, "nothing", 1, read_only + "clear 0x90000000 0x2000 0x4000;", ""},
      {0x0008, "nothing", 1, read_only + "set 0x90002000 0x3000 0x4000;", ""},
      {0, "LocateProtocol", 1, "", ""},
      {0, "Get", 1, "", "WARNING: Failed to retrieve memory attributes for image region: 0x80000007\n"},
      {0x4000, "Set", 1, looked, "WARNING: Failed to remap code region read-only\n"},
      {0x4000, "Clear", 1, read_only, "WARNING: Failed to remap code region executable\n"},
      {0, "Set", 2, read_only, "WARNING: Failed to remap data region non-executable\n"},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    fake_memory_attributes memory(firmware, row.attributes);
    firmware.fail(row.failing, EFI_DEVICE_ERROR, row.nth);
    protect_image_code_region(0x90000000, 0x5000, 0x2000);
    EXPECT_EQ(memory.log, row.log);
    EXPECT_EQ(firmware.take_console(), row.message);
  }
}

}  // namespace
