#include "tests/support/cache_model.h"

#include <algorithm>
#include <utility>

// Models which lines the caches hold and where memory lags behind them. A data access goes through
// find to the line's set and marks the entry dirty on a write; the clean methods empty entries as
// if written back, while discard_all records the dirty lines as lost. For instructions, a line
// counts as outdated once it is written after a fetch, until invalidate_instructions forgets both.
cache_model::cache_model(cache_geometry geometry)
    : geometry_(geometry),
      sets_(geometry.size / geometry.line_size / geometry.ways),
      entries_(sets_ * geometry.ways),
      next_victim_(sets_) {}

const cache_model::entry* cache_model::find(uint32_t line) const {
  // The ways of a set lie side by side: with 4 ways, set 3 takes entries 12 to 15.
  const entry* way = &entries_[line % sets_ * geometry_.ways];
  for (const entry* end = way + geometry_.ways; way != end; ++way) {
    if (way->valid && way->line == line) return way;
  }
  return nullptr;
}

cache_model::entry* cache_model::find(uint32_t line) {
  return const_cast<entry*>(std::as_const(*this).find(line));
}

void cache_model::access(uint32_t address, bool is_write) {
  const uint32_t line = line_of(address);
  entry* found = find(line);
  if (!found) {
    const uint32_t set = line % sets_;
    // Replacing a dirty entry counts as writing it back, so it is not added to discarded_.
    found = &entries_[set * geometry_.ways + next_victim_[set]++ % geometry_.ways];
    *found = {.line = line, .valid = true};
  }
  found->dirty |= is_write;
}

void cache_model::clean_line(uint32_t address) {
  if (entry* found = find(line_of(address))) *found = {};
}

void cache_model::clean_entry(uint32_t set, uint32_t way) { entries_.at(set * geometry_.ways + way) = {}; }

void cache_model::clean_all() { std::ranges::fill(entries_, entry{}); }

bool cache_model::clean_some() {
  const auto dirty = std::ranges::find_if(entries_, &entry::dirty);
  if (dirty == entries_.end()) return false;
  *dirty = {};
  return true;
}

void cache_model::discard_all() {
  for (const entry& held : entries_) {
    // Has to happen before clean_all, which forgets which lines were dirty.
    if (held.dirty) discarded_.insert(held.line);
  }
  clean_all();
}

bool cache_model::memory_is_stale(uint32_t address) const {
  const entry* found = find(line_of(address));
  return (found && found->dirty) || discarded_.contains(line_of(address));
}

bool cache_model::fetch_is_fresh(uint32_t address) {
  fetched_.insert(line_of(address));
  return !rewritten_.contains(line_of(address));
}

void cache_model::note_write(uint32_t address) {
  if (fetched_.contains(line_of(address))) rewritten_.insert(line_of(address));
}

void cache_model::invalidate_instructions() {
  fetched_.clear();
  rewritten_.clear();
}
