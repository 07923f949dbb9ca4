/*
 * Gathers seed bytes for the kernel into one table. install_random_seed_table finds the sources
 * and their sizes, and publish_new_table allocates room for the sum, has gather fill it and
 * publishes it. Each append writes at the end marked by seed_size and raises that only on success,
 * so a failed source leaves no gap. The earlier table is wiped and freed only after the new one is
 * published.
 */
#include "uefi/tables/random_seed.h"

#include <string.h>

#include <algorithm>

#include "uefi/api/rng.h"
#include "uefi/services/config_table.h"
#include "uefi/services/message.h"
#include "uefi/services/protocols.h"

namespace {

constexpr uint32_t generated_size = 32;
constexpr uint32_t largest_merged_size = 512;
constexpr CHAR16 variable_name[] = u"RandomSeed";

struct seed_sources {
  EFI_RNG_PROTOCOL* generator = nullptr;
  uint32_t var_size = 0;
  random_seed_table* earlier = nullptr;
  uint32_t merge_size = 0;

  // A sum that does not fit becomes a request that no firmware can meet.
  uint32_t table_size() const {
    // The sum is taken in 64 bits so that it cannot wrap. A generator, a 32-byte variable and a
    // 32-byte earlier seed need 4 + 32 + 32 + 32 = 100 bytes.
    const uint64_t wanted = uint64_t{var_size} + (generator ? generated_size : 0) + merge_size;
    return static_cast<uint32_t>(std::min<uint64_t>(sizeof(random_seed_table) + wanted, UINT32_MAX));
  }
};

EFI_STATUS read_variable(UINTN& size, void* buffer) {
  return runtime_services().GetVariable(variable_name, &KESTU_EFI_RNG_SEED_TABLE_GUID, nullptr, &size,
                                        buffer);
}

EFI_STATUS append_generated(EFI_RNG_PROTOCOL* generator, random_seed_table& table) {
  uint8_t* const place = table.seed_bytes() + table.seed_size;
  EFI_STATUS status = generator->GetRNG(generator, &EFI_RNG_ALGORITHM_RAW, generated_size, place);
  // A null algorithm asks for the firmware's default, for generators without raw output.
  if (status == EFI_UNSUPPORTED) status = generator->GetRNG(generator, nullptr, generated_size, place);
  if (!failed(status)) table.seed_size += generated_size;
  return status;
}

// A seed must never be used twice, so one that cannot be deleted is not used at all.
EFI_STATUS append_variable(uint32_t probed_size, random_seed_table& table) {
  uint8_t* const place = table.seed_bytes() + table.seed_size;
  // GetVariable takes the room in `size` and returns the length read there, so seed_size grows by
  // the actual length.
  UINTN size = probed_size;
  EFI_STATUS status = read_variable(size, place);
  if (!failed(status)) {
    status = runtime_services().SetVariable(variable_name, &KESTU_EFI_RNG_SEED_TABLE_GUID, 0, 0, nullptr);
  }
  if (failed(status)) {
    // The read may have worked before the deletion failed, so the bytes are cleared from the
    // table.
    memset(place, 0, probed_size);
  } else {
    table.seed_size += size;
  }
  return status;
}

EFI_STATUS gather(const seed_sources& sources, random_seed_table& table) {
  table.seed_size = 0;
  EFI_STATUS status = EFI_SUCCESS;
  if (sources.generator) status = append_generated(sources.generator, table);
  if (sources.var_size != 0) status = append_variable(sources.var_size, table);
  // One fresh source is enough: the generator's 32 bytes count even if the variable then fails. An
  // earlier seed alone does not justify a new table.
  if (table.seed_size == 0) return failed(status) ? status : EFI_NOT_FOUND;

  if (sources.merge_size != 0) {
    memcpy(table.seed_bytes() + table.seed_size, sources.earlier->seed_bytes(), sources.merge_size);
    table.seed_size += sources.merge_size;
  }
  return EFI_SUCCESS;
}

// Whatever held seed bytes is wiped before it is freed.
EFI_STATUS publish_new_table(const seed_sources& sources) {
  pool_block<random_seed_table> table;
  if (auto status = table.allocate(EfiACPIReclaimMemory, sources.table_size()); failed(status)) {
    print_message(AT_WARNING "WARNING: Failed to allocate memory for RNG seed.\n");
    return status;
  }

  EFI_STATUS status = gather(sources, *table);
  if (!failed(status)) status = publish_table(KESTU_EFI_RNG_SEED_TABLE_GUID, table);
  if (failed(status)) {
    memset(table.get(), 0, sources.table_size());
    print_message(AT_WARNING "WARNING: Failed to obtain seed from EFI_RNG_PROTOCOL or EFI variable\n");
    return status;
  }

  if (sources.merge_size != 0) {
    memset(sources.earlier->seed_bytes(), 0, sources.merge_size);
    free_pool(sources.earlier);
  }
  return EFI_SUCCESS;
}

}  // namespace

EFI_STATUS install_random_seed_table() {
  seed_sources sources;
  const EFI_STATUS generator_status = locate_protocol(sources.generator);
  // Without a buffer the call fails even for an existing variable, but it reports the length.
  read_variable(sources.var_size, nullptr);  // the size stays 0 if there is no such variable
  // The status is a failure here, since locate_protocol does not report success with a null
  // interface.
  if (!sources.generator && sources.var_size == 0) return generator_status;

  sources.earlier = static_cast<random_seed_table*>(find_config_table(KESTU_EFI_RNG_SEED_TABLE_GUID));
  // Up to 512 bytes are merged whole. A longer seed is left out, and a merge_size of 0 also keeps
  // its table from being wiped or freed.
  if (sources.earlier && sources.earlier->seed_size <= largest_merged_size) {
    sources.merge_size = sources.earlier->seed_size;
  }

  const EFI_STATUS status = publish_new_table(sources);
  if (failed(status) && sources.earlier) {
    print_message(AT_WARNING "WARNING: Retaining bootloader-supplied seed only");
  }
  return status;
}

EFI_STATUS rng_get_bytes(uint32_t size, uint8_t* buffer) {
  EFI_RNG_PROTOCOL* generator;
  if (auto status = locate_protocol(generator); failed(status)) return status;
  return generator->GetRNG(generator, nullptr, size, buffer);
}
