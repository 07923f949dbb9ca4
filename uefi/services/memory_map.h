// The firmware's memory map, in a record that describes itself.
#pragma once

#include "uefi/api/memory.h"

constexpr EFI_GUID KESTU_EFI_MEMORY_MAP_TABLE_GUID = make_guid("800f683f-d08b-423a-a293-965c3c6fe2b4");

// Descriptors that lie `stride` bytes apart, which may be more than their structure takes.
class descriptor_range {
 public:
  struct iterator {
    uint8_t* at;
    uint32_t stride;

    EFI_MEMORY_DESCRIPTOR& operator*() const { return *reinterpret_cast<EFI_MEMORY_DESCRIPTOR*>(at); }
    void operator++() { at += stride; }
    bool operator==(const iterator& other) const { return at == other.at; }
  };

  descriptor_range(void* first, uint32_t size, uint32_t stride)
      : first_(static_cast<uint8_t*>(first)), count_(size / stride), stride_(stride) {}

  iterator begin() const { return {first_, stride_}; }
  iterator end() const { return {first_ + count_ * stride_, stride_}; }
  uint32_t count() const { return count_; }
  uint32_t stride() const { return stride_; }

 private:
  uint8_t* first_;
  uint32_t count_;
  uint32_t stride_;
};

// The kernel reads this. `descriptor_room` bytes for the descriptors follow it.
struct alignas(EFI_MEMORY_DESCRIPTOR) memory_map_record {
  uint32_t memory_map_size;
  uint32_t descriptor_size;
  uint32_t descriptor_version;
  uint32_t memory_map_key;
  uint32_t descriptor_room;

  void* first_descriptor() { return this + 1; }
  descriptor_range descriptors() { return {first_descriptor(), memory_map_size, descriptor_size}; }
};
static_assert(offsetof(memory_map_record, descriptor_room) == 0x10 && sizeof(memory_map_record) == 0x18);

struct memory_map_shape {
  uint32_t size;
  uint32_t descriptor_size;
  uint32_t descriptor_version;
};

// Asks how large the map is. Any answer but a usable one is EFI_LOAD_ERROR.
EFI_STATUS probe_memory_map(memory_map_shape& shape);

// Reads the map into a new pool block with room to spare. A failure leaves nothing behind.
EFI_STATUS get_memory_map_record(memory_map_record*& record, bool publish);

// Reads the map again into the same block. Allowed even after a call of ExitBootServices.
EFI_STATUS refill_memory_map_record(memory_map_record& record);
