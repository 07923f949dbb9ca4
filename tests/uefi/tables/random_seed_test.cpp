/*
 * Tests how a random seed is put together from the firmware's generator, a stored variable and a
 * seed left by an earlier boot stage, and published in that order as one table. Each test sets up
 * its sources on a fake firmware and then calls the installer. Secrets are the second concern:
 * freed buffers must be wiped, and a stored seed that can't be deleted must not be used.
 */
#include "uefi/tables/random_seed.h"

#include "tests/support/fake_devices.h"

namespace {

// The same GUID identifies both the configuration table and the owner of the stored variable.
constexpr EFI_GUID seed_guid = make_guid("1ce1e5bc-7ceb-42f2-81e5-8aadf180f57b");

// Each source has its own letter, so a joined seed shows what went into it and in which order.
const std::string raw(32, 'r'), by_default(32, 'd'), stored(64, 'v');
const std::string not_obtained = "WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable\n";
const std::string retaining = "WARNING: Retaining bootloader-supplied seed only";

std::string earlier(size_t size) { return std::string(size, 'e'); }

std::string published_seed(const fake_firmware& firmware) {
  const bytes table = firmware.table_bytes(seed_guid);
  if (table.empty()) return "";
  // The table starts with a 32-bit length, and the seed follows at offset 4.
  const bytes seed = slice(table, 4, value_at(table, 0));
  return {seed.begin(), seed.end()};
}

// An earlier seed of 512 bytes is still joined, but one of 513 is dropped once there is a fresh
// one. The generator is asked for raw output first, and EFI_UNSUPPORTED leads to its default
// algorithm. If reading or deleting the variable fails, its bytes are left out, because it would
// still be there at the next boot. When no new seed can be published, the earlier table stays as
// it was.
TEST(RandomSeed, JoinsWhatItsSourcesGiveAndLeavesNoCopy) {
  enum source { generator = 1, variable = 2 };
  const struct {
    int sources;
    size_t earlier_size;
    const char* failing;
    int nth;
    EFI_STATUS injected;
    std::string seed;
    std::string messages;
    bool variable_stays = false;
  } cases[] = {
      {generator, 0, "", 0, EFI_SUCCESS, raw},
      {generator, 0, "GetRNG", 1, EFI_UNSUPPORTED, by_default},
      {generator | variable, 512, "", 0, EFI_SUCCESS, raw + stored + earlier(512)},
      {generator, 513, "", 0, EFI_SUCCESS, raw},
      {generator | variable, 0, "GetRNG", 1, EFI_DEVICE_ERROR, stored},
      {generator | variable, 1, "SetVariable", 1, EFI_DEVICE_ERROR, raw + earlier(1), "", true},
      {generator | variable, 0, "GetVariable", 2, EFI_DEVICE_ERROR, raw, "", true},
      {0, 8, "", 0, EFI_SUCCESS, earlier(8)},
      {variable, 0, "SetVariable", 1, EFI_DEVICE_ERROR, "", not_obtained, true},
      {generator, 513, "GetRNG", 1, EFI_DEVICE_ERROR, earlier(513), not_obtained + retaining},
      {generator | variable, 8, "InstallConfigurationTable", 1, EFI_DEVICE_ERROR, earlier(8),
       not_obtained + retaining},
      {generator | variable, 8, "AllocatePool", 1, EFI_DEVICE_ERROR, earlier(8),
       "WARNING: Failed to allocate memory for RNG seed.\n" + retaining, true},
  };
  for (const auto& row : cases) {
    SCOPED_TRACE(&row - cases);
    fake_firmware firmware;
    std::optional<fake_generator> device;
    if (row.sources & generator) device.emplace(firmware);
    if (row.sources & variable) firmware.variables[u"RandomSeed"] = {seed_guid, bytes_of(stored)};
    if (row.earlier_size) {
      const bytes table =
          joined({words({static_cast<uint32_t>(row.earlier_size)}), bytes_of(earlier(row.earlier_size))});
      firmware.set_table(seed_guid, firmware.put_in_pool(table));
    }
    if (*row.failing) firmware.fail(row.failing, row.injected, row.nth);

    // The case without sources comes first, because it prints nothing and would otherwise count as
    // a success.
    EXPECT_EQ(install_random_seed_table(), !row.sources           ? EFI_NOT_FOUND
                                           : row.messages.empty() ? EFI_SUCCESS
                                                                  : row.injected);
    EXPECT_EQ(published_seed(firmware), row.seed);
    EXPECT_EQ(firmware.take_console(), row.messages);
    EXPECT_EQ(firmware.variables.size(), row.variable_stays);

    // An oversized earlier table is replaced but not freed, so the pool then holds two blocks
    // instead of one.
    const bool earlier_is_abandoned = row.earlier_size > 512 && row.messages.empty();
    EXPECT_EQ(firmware.pool.size(), size_t{!row.seed.empty()} + earlier_is_abandoned);
    for (const bytes& block : firmware.freed_blocks) {
      // The first 4 bytes hold the length and may remain; the seed after them must be zero.
      EXPECT_EQ(slice(block, 4, block.size() - 4), bytes(block.size() - 4));
    }
    if (row.variable_stays) {
      // This searches the whole table and not just its recorded length, so stored bytes left
      // behind the seed are found too.
      EXPECT_THAT(firmware.table_bytes(seed_guid), testing::Not(testing::Contains('v')));
    }
  }
}

// The variable claims 0xFFFFFFE0 bytes. Adding the generator's 32 makes exactly 2^32, which would
// wrap to 0 in 32 bits and yield a tiny buffer, so the request must fail instead.
TEST(RandomSeed, AsksForTheImpossibleRatherThanTooLittle) {
  fake_firmware firmware;
  fake_generator generator(firmware);
  firmware.system_table.RuntimeServices->GetVariable = [](const CHAR16*, const EFI_GUID*, uint32_t*,
                                                          UINTN* size, void*) {
    *size = 0xFFFFFFE0;
    return EFI_BUFFER_TOO_SMALL;
  };
  EXPECT_EQ(install_random_seed_table(), EFI_OUT_OF_RESOURCES);
}

TEST(RandomBytes, ComeFromTheDefaultAlgorithm) {
  fake_firmware firmware;
  bytes buffer(3);
  EXPECT_EQ(rng_get_bytes(3, buffer.data()), EFI_NOT_FOUND);
  // The same call succeeds once a generator exists, and it gets the default algorithm's "d"
  // without asking for raw output first.
  fake_generator generator(firmware);
  EXPECT_EQ(rng_get_bytes(3, buffer.data()), EFI_SUCCESS);
  EXPECT_EQ(buffer, bytes_of("ddd"));
}

}  // namespace
