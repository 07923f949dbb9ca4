/*
 * Tests how the firmware's measurement log is sized, copied and published for the operating
 * system. The log's end isn't given, only where its last entry starts, so the size of that entry
 * has to be worked out and added. The event size tests cover this calculation alone, and the log
 * tests run the whole fetch on a fake TPM or confidential computing service. Wrong sizes matter
 * here, since they would lead to reads or copies outside the log.
 */
#include "uefi/tables/tpm_log.h"

#include "tests/support/event_log.h"
#include "tests/support/fake_tpm.h"
#include "uefi/tables/event_size.h"

namespace {

constexpr EFI_GUID log_guid = make_guid("b7799cb0-eca2-4943-9667-1fae07b747fa");
constexpr EFI_GUID tpm_final_events = make_guid("1e2ed096-30e2-4254-bd89-863bbef82325");
constexpr EFI_GUID confidential_final_events = make_guid("dd4a4648-2de7-4665-964d-21d9ef5fb446");

// The data is taken by value, so the caller's event stays intact for the next row.
bytes with_word(bytes data, size_t offset, uint32_t word) {
  set_word(data, offset, word);
  return data;
}

fake_tpm::event_log put_log(fake_firmware& firmware, const bytes& earlier_events, const bytes& last_event) {
  const uint32_t start = address_of(firmware.put(joined({earlier_events, last_event})));
  // The second address is where the last event begins, not where the log ends.
  return {start, start + earlier_events.size()};
}

bytes table_of(const bytes& log, uint32_t final_events_size, uint8_t version) {
  // The log starts at byte 9, straight after the version, yet the header is allocated as 12 bytes,
  // which leaves three zeros at the end.
  return joined({words({static_cast<uint32_t>(log.size()), final_events_size}), {version}, log, {0, 0, 0}});
}

// A sound event takes 72 bytes plus its data: 12 for the header, 2 + 20 and 2 + 32 for the
// digests, and 4 for the data size at offset 68. A data size of UINT32_MAX - 72 just fits, while
// UINT32_MAX - 70 would wrap to a total of 1. Zero is the error result.
TEST(EventSize, IsZeroForAnythingMalformed) {
  const bytes log = spec_id_event(), event = agile_event(5, 10);
  const std::tuple<const char*, bytes, bytes, uint32_t> cases[] = {
      {"sound", log, event, 82},
      {"no type", log, agile_event(0, 1), 73},
      {"no data", log, agile_event(5, 0), 72},
      {"neither", log, agile_event(0, 0), 0},
      {"too few digests", log, with_word(event, 8, 1), 0},
      {"unknown algorithm", log, with_word(event, 34, 0x0C), 0},
      {"the largest", log, with_word(event, 68, UINT32_MAX - 72), UINT32_MAX},
      {"too large", log, with_word(event, 68, UINT32_MAX - 70), 0},
      {"first event's register", with_word(log, 0, 1), event, 0},
      {"first event's type", with_word(log, 4, 4), event, 0},
      {"first event's digest", with_word(log, 24, 1 << 24), event, 0},
      {"signature without its NUL", with_word(log, 44, 0x21333074), event, 0},
      {"no algorithms", with_word(log, 56, 0), with_word(event, 8, 0), 0},
  };
  for (const auto& [what, first, last, size] : cases) {
    EXPECT_EQ(tcg2_event_size(last.data(), first.data()), size) << what;
  }
}

// Each good event is 82 bytes, so a count of 2 gives 164 even though a third follows. Counting
// stops at the first malformed event, and a count of 0x80000000 yields nothing. A malformed last
// event is left out of the copied log.
TEST(TpmLog, IsCopiedWithTheSizeOfTheFinalEventsSoFar) {
  const bytes earlier = joined({spec_id_event(), agile_event(1, 3)});
  const bytes good = agile_event(5, 10), blank = agile_event(0, 0);
  const struct {
    fake_tpm::kind service;
    bytes last_event;
    uint32_t final_count;
    bytes final_events;
    uint32_t final_size;
  } cases[] = {
      {fake_tpm::tcg2, good, 2, joined({good, good, good}), 164},
      {fake_tpm::confidential, good, 1, good, 82},
      {fake_tpm::tcg2, blank, 0, {}, 0},
      {fake_tpm::tcg2, good, INT32_MAX, joined({good, blank, good}), 82},
      {fake_tpm::tcg2, good, 0x80000000, good, 0},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    fake_tpm service(firmware, row.service);
    // The key is the log format, 2 being the crypto-agile one.
    service.logs[2] = put_log(firmware, earlier, row.last_event);
    firmware.set_table(row.service == fake_tpm::tcg2 ? tpm_final_events : confidential_final_events,
                       firmware.put(joined({words({1, 0, row.final_count, 0}), row.final_events})));
    fetch_tpm_event_log();

    EXPECT_EQ(firmware.table_bytes(log_guid),
              table_of(row.last_event == good ? joined({earlier, good}) : earlier, row.final_size, 2));
    EXPECT_EQ(firmware.pool.at(firmware.table(log_guid)).type, EfiACPIReclaimMemory);
  }
}

TEST(TpmLog, FallsBackToTheOldFormatOnATpmOnly) {
  const bytes first = old_event(1, bytes(7, 1)), last = old_event(2, bytes(40, 2));
  for (const auto kind : {fake_tpm::tcg2, fake_tpm::confidential}) {
    fake_firmware firmware;
    fake_tpm service(firmware, kind);
    // Format 2 reports no log. A TPM is then asked for format 1, but the confidential service is
    // not, so nothing is published for it.
    service.logs = {{2, {0, 0}}, {1, put_log(firmware, first, last)}};
    firmware.set_table(tpm_final_events, firmware.put({}));  // not to be read
    fetch_tpm_event_log();
    EXPECT_EQ(firmware.table_bytes(log_guid),
              kind == fake_tpm::tcg2 ? table_of(joined({first, last}), 0, 1) : bytes());
  }
}

TEST(TpmLog, ThatMakesNoSenseIsNotPublished) {
  // With the old event's 32-byte header and the table's 12, this data size makes a total of
  // exactly UINT32_MAX. It passes the checks and fails at the allocation; one byte more would wrap
  // to 0.
  constexpr uint32_t largest = UINT32_MAX - 12 - 32;
  const struct {
    std::optional<int> last_entry;  // from the start
    uint32_t claimed_size;
    bytes table;
    const char* message = "";
  } cases[] = {
      {std::nullopt, 0, table_of({}, 0, 1)},
      {-1, 0, {}},
      {0, largest, {}, "ERROR: Unable to allocate memory for event log\n"},
      {0, largest + 1, {}},
      {0, UINT32_MAX, {}},
  };
  for (const auto& row : cases) {
    fake_firmware firmware;
    fake_tpm tpm(firmware, fake_tpm::tcg2);
    auto& log = tpm.logs[1] = put_log(firmware, {}, with_word(old_event(1, {}), 28, row.claimed_size));
    // The cast makes -1 wrap in the addition, which puts the last entry one byte before the log.
    // No entry at all is different: it means an empty log, which is published.
    log.last_entry = row.last_entry ? log.location + static_cast<uint64_t>(*row.last_entry) : 0;
    fetch_tpm_event_log();
    EXPECT_EQ(firmware.table_bytes(log_guid), row.table);
    EXPECT_EQ(firmware.take_console(), row.message);
  }
}

}  // namespace
