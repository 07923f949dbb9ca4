/*
 * Walks one event of a TPM 2.0 log to find its length. The event does not state its digest sizes,
 * so algorithms_of first reads them from the log's opening event, and tcg2_event_size then steps
 * over each digest and the event data.
 */
#include "uefi/tables/event_size.h"

#include <string.h>

#include <algorithm>
#include <span>

#include "uefi/api/event_log.h"

namespace {

using algorithm_list = std::span<const TCG_EfiSpecIdEventAlgorithmSize>;

// Digests of odd sizes can leave later fields unaligned, so they are copied out bytewise.
template <typename T>
T load_unaligned(const uint8_t* at) {
  T value;
  memcpy(&value, at, sizeof value);
  return value;
}

// Empty unless the log opens with a valid Spec ID event.
algorithm_list algorithms_of(const uint8_t* log) {
  static constexpr char signature[] = "Spec ID Event03";
  const auto* first = reinterpret_cast<const TCG_PCR_EVENT*>(log);
  const auto* spec_id = reinterpret_cast<const TCG_EfiSpecIDEventStruct*>(first + 1);

  // sizeof counts the terminating NUL, so all 16 signature bytes are compared.
  const bool is_valid = first->PCRIndex == 0 && first->EventType == EV_NO_ACTION &&
                        std::ranges::all_of(first->Digest, [](uint8_t byte) { return byte == 0; }) &&
                        memcmp(spec_id->signature, signature, sizeof signature) == 0;
  if (!is_valid) return {};
  return {reinterpret_cast<algorithm_list::pointer>(spec_id + 1), spec_id->numberOfAlgorithms};
}

}  // namespace

uint32_t tcg2_event_size(const uint8_t* event, const uint8_t* log) {
  const algorithm_list algorithms = algorithms_of(log);
  const auto& header = *reinterpret_cast<const TCG_PCR_EVENT2*>(event);
  if (algorithms.empty() || header.DigestCount != algorithms.size()) return 0;

  // With 64 bits, a huge data size cannot wrap the sum before the final range test.
  uint64_t size = sizeof header;
  for (uint32_t digest = 0; digest < header.DigestCount; ++digest) {
    const auto id = load_unaligned<uint16_t>(event + size);
    const auto algorithm =
        std::ranges::find_if(algorithms, [id](const auto& entry) { return entry.algorithmId == id; });
    if (algorithm == algorithms.end()) return 0;
    // SHA-1 and SHA-256 digests together add 2 + 20 + 2 + 32 = 56 bytes.
    size += sizeof id + algorithm->digestSize;
  }

  const auto data_size = load_unaligned<uint32_t>(event + size);
  if (header.EventType == 0 && data_size == 0) return 0;  // unwritten memory
  size += sizeof data_size + uint64_t{data_size};
  return size <= UINT32_MAX ? static_cast<uint32_t>(size) : 0;
}
