#include "startup/usable_memory.h"

#include <libfdt.h>

#include <algorithm>
#include <optional>
#include <span>

#include "startup/tree_check.h"

namespace {

constexpr uint32_t start_alignment = 2 << 20;
constexpr uint32_t highest_start = 0 - start_alignment;
constexpr uint32_t max_cells = 2;

using cells = std::span<const fdt32_t>;

// A range may end above 4 GiB.
struct range {
  uint64_t begin;
  uint64_t end;

  bool empty() const { return begin >= end; }
  bool contains(uint32_t address) const { return begin <= address && address < end; }
  range clipped_to(range limit) const { return {std::max(begin, limit.begin), std::min(end, limit.end)}; }
};

// The whole cells of a property, if the node has it.
std::optional<cells> find_cells(const void* tree, int node, const char* name) {
  int length;
  const void* value = fdt_getprop(tree, node, name, &length);
  if (!value) return std::nullopt;
  return cells(static_cast<const fdt32_t*>(value), static_cast<size_t>(length) / sizeof(fdt32_t));
}

uint32_t root_cell_count(const void* tree, const char* name) {
  const auto value = find_cells(tree, fdt_path_offset(tree, "/"), name);
  return value && !value->empty() ? fdt32_ld(value->data()) : 1;
}

uint64_t read_cell_value(const fdt32_t* value, uint32_t count) {
  const uint64_t first = fdt32_ld(value);
  return count == 2 ? first << 32 | fdt32_ld(value + 1) : first;
}

// How the tree writes an address and a size.
struct entry_format {
  uint32_t address_cells;
  uint32_t size_cells;

  bool supported() const {
    return address_cells >= 1 && address_cells <= max_cells && size_cells >= 1 && size_cells <= max_cells;
  }

  size_t length() const { return address_cells + size_cells; }

  // An entry that starts out of a 32-bit processor's reach reads as empty.
  range read(cells entry) const {
    const uint64_t address = read_cell_value(entry.data(), address_cells);
    const uint64_t size = read_cell_value(entry.data() + address_cells, size_cells);
    if (address > UINT32_MAX) return {};
    return {address, address + std::min(size, UINT64_MAX - address)};
  }
};

// Byte by byte: nothing is known yet about what `tree` points to, not even its alignment.
bool has_tree_magic(const void* tree) {
  return tree && fdt32_ld(static_cast<const fdt32_t*>(tree)) == FDT_MAGIC;
}

std::optional<range> find_usable_range(const void* tree, entry_format format) {
  const auto value = find_cells(tree, fdt_path_offset(tree, "/chosen"), "kestu,usable-memory-range");
  if (!value || value->size() < format.length()) return std::nullopt;
  return format.read(*value);
}

bool is_memory_node(const void* tree, int node) {
  static constexpr char memory[] = "memory";
  int length;
  const void* type = fdt_getprop(tree, node, "device_type", &length);
  return type && length >= int{sizeof memory} && memcmp(type, memory, sizeof memory) == 0;
}

cells memory_banks_of(const void* tree, int node) {
  if (!is_memory_node(tree, node)) return {};
  if (const auto usable = find_cells(tree, node, "kestu,usable-memory")) return *usable;
  return find_cells(tree, node, "reg").value_or(cells());
}

}  // namespace

uint32_t find_usable_memory_start(uint32_t provisional_start, const void* tree) {
  if (!has_tree_magic(tree) || !is_safe_to_walk(tree)) return provisional_start;

  const entry_format format{root_cell_count(tree, "#address-cells"), root_cell_count(tree, "#size-cells")};
  if (!format.supported()) return provisional_start;

  const std::optional<range> usable = find_usable_range(tree, format);
  uint64_t lowest = UINT64_MAX;
  for (int node = fdt_next_node(tree, -1, nullptr); node >= 0; node = fdt_next_node(tree, node, nullptr)) {
    cells banks = memory_banks_of(tree, node);
    for (; banks.size() >= format.length(); banks = banks.subspan(format.length())) {
      range bank = format.read(banks);
      if (usable) {
        bank = bank.clipped_to(*usable);
      } else if (bank.contains(provisional_start)) {
        return provisional_start;
      }
      if (!bank.empty()) lowest = std::min(lowest, bank.begin);
    }
  }

  if (lowest > highest_start) return provisional_start;  // no bank, or none that can be rounded up
  return (static_cast<uint32_t>(lowest) + start_alignment - 1) & ~(start_alignment - 1);
}
