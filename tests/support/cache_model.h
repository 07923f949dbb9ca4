// Keeps track of what a write-back data cache and an instruction cache would hold. It stores no data:
// it only knows where memory would be out of date.
#pragma once

#include <cstdint>
#include <unordered_set>
#include <vector>

struct cache_geometry {
  uint32_t size;
  uint32_t ways;
  uint32_t line_size;
};

class cache_model {
 public:
  explicit cache_model(cache_geometry geometry);

  // A cached access. Writes allocate too, which is the worse case; replacement is round-robin.
  void access(uint32_t address, bool is_write);

  void clean_line(uint32_t address);
  void clean_entry(uint32_t set, uint32_t way);
  void clean_all();
  bool clean_some();  // false when nothing was dirty
  void discard_all();

  // Whether the last write to the address is in the cache only, or was discarded with it.
  bool memory_is_stale(uint32_t address) const;

  // False when the instruction cache may hold what was at the address before a write.
  bool fetch_is_fresh(uint32_t address);
  void note_write(uint32_t address);
  void invalidate_instructions();

 private:
  struct entry {
    uint32_t line;
    bool valid;
    bool dirty;
  };

  uint32_t line_of(uint32_t address) const { return address / geometry_.line_size; }
  const entry* find(uint32_t line) const;
  entry* find(uint32_t line);

  cache_geometry geometry_;
  uint32_t sets_;
  std::vector<entry> entries_;
  std::vector<uint32_t> next_victim_;
  std::unordered_set<uint32_t> discarded_;
  std::unordered_set<uint32_t> fetched_;
  std::unordered_set<uint32_t> rewritten_;
};
