// The fake firmware's pool, pages and memory map.
#include "tests/support/fake_firmware.h"

namespace {

// Fills fresh memory and descriptor padding, so code that counts on zeroes there goes wrong
// visibly.
constexpr uint8_t rubbish = 0xAF;

// A test may describe regions that have no real memory behind them.
bool is_backed(uint64_t address, uint64_t size) {
  // The whole range has to fit; one that runs past the end counts as unbacked.
  return address >= low_memory::base && address + size <= low_memory::base + fake_firmware::free_size;
}

uint64_t end_of(const EFI_MEMORY_DESCRIPTOR& region) {
  return region.PhysicalStart + region.NumberOfPages * EFI_PAGE_SIZE;
}

}  // namespace

// No address is used twice, and there is a closed gap on either side.
uint8_t* fake_firmware::carve(size_t size) {
  const uint32_t address = next_pool_address_ + 64;
  uint8_t* block = memory_.open(address, size);
  // Rounds up to a multiple of 8. Counted from an aligned start, a 10-byte block takes 64 to 74,
  // the next search starts at 80 and the next block at 144.
  next_pool_address_ = (address + static_cast<uint32_t>(size) + 7) & ~7u;
  memset(block, rubbish, size);
  return block;
}

void* fake_firmware::put(const bytes& contents) {
  uint8_t* block = carve(contents.size());
  std::ranges::copy(contents, block);
  return block;
}

void* fake_firmware::put_in_pool(const bytes& contents) {
  void* block = put(contents);
  pool[block] = {EfiLoaderData, static_cast<uint32_t>(contents.size())};
  return block;
}

EFI_STATUS fake_firmware::allocate_pool(EFI_MEMORY_TYPE type, UINTN size, void** block) {
  // Exactly 4 MiB still succeeds. A refused request returns before the map key changes.
  if (size > 4 << 20) return EFI_OUT_OF_RESOURCES;
  change_map();
  *block = carve(size);
  pool[*block] = {type, size};
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::free_pool(void* block) {
  change_map();
  // extract takes the entry out of the books, so freeing the same block again ends in the failure
  // below.
  if (const auto entry = pool.extract(block)) {
    // The contents have to be copied before close makes the block inaccessible.
    freed_blocks.push_back(bytes_at(address_of(block), entry.mapped().size));
    memory_.close(address_of(block), entry.mapped().size);
  } else {
    ADD_FAILURE() << block << " is no live pool block";
  }
  for (const EFI_CONFIGURATION_TABLE& entry : tables_) {
    EXPECT_NE(entry.VendorTable, block) << "freed while installed";
  }
  // Noted last, so the block is gone even when the call is made to fail.
  return note_call("FreePool");
}

std::vector<EFI_MEMORY_DESCRIPTOR> fake_firmware::current_map() const {
  std::vector<EFI_MEMORY_DESCRIPTOR> map;
  for (const EFI_MEMORY_DESCRIPTOR& region : regions) {
    const auto add = [&](EFI_MEMORY_TYPE type, uint64_t begin, uint64_t end) {
      // Empty stretches are dropped, as when an allocation starts right at the beginning of a
      // region.
      if (begin != end) map.push_back({type, begin, 0, (end - begin) / EFI_PAGE_SIZE, region.Attribute});
    };
    uint64_t done = region.PhysicalStart;
    // Splits the region around its allocated pages. With pages 3 and 4 of ten taken, it yields
    // pages 0 to 2 free, 3 and 4 as loader data, and 5 to 9 free.
    for (auto page = pages.lower_bound(done); page != pages.end() && *page < end_of(region);) {
      const uint64_t begin = *page;
      add(region.Type, done, begin);
      // Neighbouring pages merge into one entry even if allocated separately, but a run stops at
      // the region's end, and the next region picks it up from there.
      for (done = begin; page != pages.end() && *page == done && done < end_of(region); ++page) {
        done += EFI_PAGE_SIZE;
      }
      add(EfiLoaderData, begin, done);
    }
    add(region.Type, done, end_of(region));
  }
  return map;
}

EFI_STATUS fake_firmware::get_memory_map(UINTN* size, void* out, UINTN* key, UINTN* stride,
                                         uint32_t* version) {
  bytes map;
  for (const EFI_MEMORY_DESCRIPTOR& region : current_map()) {
    const size_t end = map.size() + descriptor_size;
    append(map, region);
    // Pads each entry to descriptor_size, so a caller that steps by the size of the type instead
    // of the stride runs into rubbish.
    map.resize(end, rubbish);
  }
  *stride = descriptor_size;
  *version = 1;
  // The needed size, stride and version are reported even on this failure; the key is handed out
  // only with a complete map.
  if (std::exchange(*size, map.size()) < map.size() || !out) return EFI_BUFFER_TOO_SMALL;
  std::ranges::copy(map, static_cast<uint8_t*>(out));
  *key = map_key_;
  return EFI_SUCCESS;
}

// Below a limit, the highest place wins, as in real firmware.
std::optional<uint64_t> fake_firmware::find_pages(EFI_ALLOCATE_TYPE how, uint64_t size,
                                                  uint64_t address) const {
  std::optional<uint64_t> best;
  // Both cases become an exclusive end. For AllocateMaxAddress the address is the last usable
  // byte, so 0x87FFFFFF gives 0x88000000.
  const uint64_t limit = how == AllocateAddress ? address + size : address + 1;
  for (const EFI_MEMORY_DESCRIPTOR& region : current_map()) {
    const uint64_t end = std::min(end_of(region), limit);
    // Adding the size to the start, rather than subtracting it from the end, avoids wrapping below
    // zero when the region is too small.
    if (region.Type != EfiConventionalMemory || end < region.PhysicalStart + size) continue;
    // For AllocateAddress, a region that reaches the limit and has room for the size holds exactly
    // the wanted range.
    if (how == AllocateMaxAddress || end == limit) best = std::max(best.value_or(0), end - size);
  }
  return best;
}

EFI_STATUS fake_firmware::allocate_pages(EFI_ALLOCATE_TYPE how, EFI_MEMORY_TYPE type, UINTN count,
                                         EFI_PHYSICAL_ADDRESS* address) {
  EXPECT_EQ(type, EfiLoaderData);
  // A fixed address has to start a page, while a limit has to be the last byte of one.
  EXPECT_EQ(*address % EFI_PAGE_SIZE, how == AllocateAddress ? 0 : EFI_PAGE_SIZE - 1);
  if (how == AllocateMaxAddress) last_page_limit = *address;

  const uint64_t size = uint64_t{count} * EFI_PAGE_SIZE;
  const auto place = find_pages(how, size, *address);
  if (!place) return how == AllocateAddress ? EFI_NOT_FOUND : EFI_OUT_OF_RESOURCES;

  change_map();
  *address = *place;
  for (uint64_t page = *place; page < *place + size; page += EFI_PAGE_SIZE) pages.insert(pages.end(), page);
  // Only the first 64 KiB are filled. Pages in unbacked regions exist in the books alone.
  if (is_backed(*place, size)) memset(memory_.open(*place, size), rubbish, std::min<uint64_t>(size, 0x10000));
  return EFI_SUCCESS;
}

EFI_STATUS fake_firmware::free_pages(EFI_PHYSICAL_ADDRESS address, UINTN count) {
  change_map();
  const uint64_t size = uint64_t{count} * EFI_PAGE_SIZE;
  size_t freed = 0;
  // erase returns 1 or 0, so freeing four pages of which three are held gives 3 and fails the
  // check. Part of an allocation may be freed.
  for (uint64_t page = address; page < address + size; page += EFI_PAGE_SIZE) freed += pages.erase(page);
  EXPECT_EQ(freed, count) << "freed pages at " << hex(address) << " that were not allocated";
  if (is_backed(address, size)) memory_.close(address, size);
  return note_call("FreePages");
}

bool fake_firmware::holds_pages(uint32_t address, uint32_t size) const {
  // Counting in 64 bits keeps a range that ends at 4 GiB from wrapping. The address has to be
  // page-aligned to match, and a size of 0 gives true.
  for (uint64_t page = address; page < uint64_t{address} + size; page += EFI_PAGE_SIZE) {
    if (!pages.contains(page)) return false;
  }
  return true;
}

void fake_firmware::expect_nothing_allocated() const {
  // Blocks made with put are not in the pool and do not count.
  EXPECT_EQ(pool.size(), 0u);
  EXPECT_EQ(pages.size(), 0u);
}
