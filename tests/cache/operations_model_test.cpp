// What each row of the processor table does to the system registers, and in which order.
#include <gmock/gmock.h>

#include "tests/support/processor_model.h"

namespace {

constexpr uint32_t destination = 0x40008000;
constexpr uint32_t image_address = 0x60000000;

// Enabling and cleaning start from this SCTLR: TRE, A and a bystander set, CP15BEN clear.
// Disabling starts from all ones.
constexpr uint32_t initial_sctlr = 0x10000082;

struct family {
  std::string enable;
  std::string disable;
  std::string clean;
  std::string clean_with_caches_off;
};

const std::string table_in_place = "drain tlbiall TTBR0=0x40004000 DACR=0xffffffff ";
const std::string mmu_on = table_in_place + "SCTLR=0x100050bf read_back tlbiall";
const std::string mmu_off = "SCTLR=0xfffffff2 inv_both tlbiall";
const std::string barriers_on = "SCTLR=0x100000a2 isb ";
const std::string cpuid_on = barriers_on +
                             "drain tlbiall TTBR0=0x40004000 DACR=0xfffffffd TTBCR=0x7fffffe8 cp15isb "
                             "SCTLR=0x4050bd read_back cp15isb";
const std::string cpuid_off = "SCTLR=0xfffffffa tlbiall bpiall drain cp15isb";
const std::string cpuid_barriers = "drain inv_i drain cp15isb";

const family untouched{};
const family write_through{mmu_on, mmu_off};
const family test_loop{mmu_on, mmu_off, "test_clean inv_i drain"};
const family by_reading{mmu_on, mmu_off, "inv_i inv_d drain"};
const family impl66{"inv_both " + table_in_place + "SCTLR=0x1000108f read_back tlbiall", mmu_off,
                    "clean_d inv_i drain"};
const family armv6{"SCTLR=0x10400080 " + table_in_place + "SCTLR=0x104050bd read_back tlbiall", mmu_off,
                   "clean_d inv_i clean_unified drain", "inv_i drain"};
const family mpu_740{
    "D_REGION7=0x3f D_CACHEABLE=0x80 BUFFERABLE=0x80 D_ACCESS=0xc000 inv_unified SCTLR=0x1000008f "
    "inv_unified",
    "SCTLR=0xfffffff2 inv_unified", "inv_unified"};
const family mpu_940{
    "D_REGION7=0x3f I_REGION7=0x3f D_CACHEABLE=0x80 I_CACHEABLE=0x80 BUFFERABLE=0x80 I_ACCESS=0xc000 "
    "D_ACCESS=0xc000 drain inv_i inv_d SCTLR=0x100010af inv_i inv_d",
    "SCTLR=0xfffffff2 drain inv_d inv_i", "clean_entry*512 inv_i drain"};
const family cpuid{cpuid_on, cpuid_off, barriers_on + "clean_line*4 " + cpuid_barriers,
                   barriers_on + cpuid_barriers};
const family cpuid_whole_cache{cpuid_on, cpuid_off, barriers_on + "clean_d " + cpuid_barriers,
                               barriers_on + cpuid_barriers};
const family cpuid_without_vmsa{barriers_on + "drain cp15isb SCTLR=0x4050bc read_back cp15isb", cpuid_off,
                                cpuid.clean, cpuid.clean_with_caches_off};

processor cpuid_processor(uint32_t midr, uint32_t id_mmfr0, uint32_t id_mmfr1) {
  return {midr, architecture::armv7, lpae_processor.ctr, id_mmfr0, id_mmfr1};
}

// In the table's order. Where a later row would match too, the MIDR is one that both match.
const std::pair<processor, const family&> rows[] = {
    {{0x41560620}, untouched},
    {{0x41057100}, untouched},
    {{0x41807202}, write_through},
    {{0x41807400}, mpu_740},
    {{0x41059461}, mpu_940},
    {{0x41069265}, test_loop},
    {{0x54027700}, untouched},
    {{0x4401A108}, by_reading},
    {{0x4401A11B}, by_reading},
    {{0x6901B119}, by_reading},
    {{0x56056935}, by_reading},
    {{0x56158400}, test_loop},
    {{0x56056800}, test_loop},
    {{0x66055261}, impl66},
    {{0x41129200}, by_reading},
    {{0x69052D00}, by_reading},
    {{0x4106A262}, test_loop},
    {{0x4117B363}, armv6},
    {cpuid_processor(0x414FC0F0, 0x10201105, 0x20000000), cpuid},
    {cpuid_processor(0x511F06F0, 0x10201105, 0x20000000), cpuid},
    {cpuid_processor(0x410FB767, 0x01130003, 0x10030302), cpuid_whole_cache},
    {cpuid_processor(0x411FC153, 0x00210030, 0), cpuid_without_vmsa},
    {{0x4401A120}, untouched},
    {{0x4107C000}, untouched},
};

class CacheOperations : public testing::Test {
 protected:
  // Runs one operation on a fresh processor, checks the registers that it must keep, and gives its trace.
  std::string trace_of(const std::string& operation, const processor& kind, uint32_t sctlr, uint32_t r4) {
    processor_model cpu(kind, image_, image_address);
    cpu.system_registers["SCTLR"] = sctlr;
    cpu.system_registers["TTBCR"] = 0xFFFFFFFF;

    std::map<int, uint32_t> kept{{4, r4}, {5, 0x55}, {7, 0x77}, {8, 0x88}, {13, 0xDD}};
    if (operation != "caches_enable") kept[6] = 0x66;
    for (int number = 2; number <= 12; ++number) cpu.set_r(number, 0xDEAD0000);
    for (const auto& [number, value] : kept) cpu.set_r(number, value);
    cpu.on_access = [&](uint32_t address, bool is_write) {
      if (is_write && address - (destination - 0x4000) >= 0x4000) {
        throw board_fault("wrote to " + hex(address));
      }
    };

    cpu.call(operation, {0x1000, 0x1100});
    for (const auto& [number, value] : kept) {
      EXPECT_EQ(cpu.r(number), value) << operation << " lost r" << number;
    }
    return cpu.take_trace();
  }

  const boot_image image_;
};

TEST_F(CacheOperations, FollowTheProcessorsRow) {
  for (const auto& [kind, expected] : rows) {
    SCOPED_TRACE("MIDR " + hex(kind.midr));
    EXPECT_EQ(trace_of("caches_enable", kind, initial_sctlr, destination), expected.enable);
    EXPECT_EQ(trace_of("caches_disable", kind, 0xFFFFFFFF, destination), expected.disable);
    EXPECT_EQ(trace_of("caches_clean_range", kind, initial_sctlr, destination), expected.clean);
    EXPECT_EQ(trace_of("caches_clean_range", kind, initial_sctlr, destination | 1),
              expected.clean_with_caches_off);
  }
}

// An ARMv6 processor with the CPUID scheme has no ISB instruction, and reads CP15BEN as set.
TEST_F(CacheOperations, UseNoIsbWhereBarriersAreAlreadyAllowed) {
  processor older = lpae_processor;
  older.instructions = architecture::armv4;
  for (const char* operation : {"caches_enable", "caches_clean_range"}) {
    EXPECT_NO_THROW(trace_of(operation, older, 0x20, destination));
  }
}

TEST_F(CacheOperations, SectionTableCachesAWindowAndTheRunningCode) {
  const struct {
    processor kind;
    uint32_t destination, code, table;
    uint32_t window_begin, window_end, attributes;
  } cases[] = {
      {{0x41129200}, 0x40008000, 0x60000000, 0x40004000, 0x400, 0x500, 0xC1E},
      {{0x66055261}, 0x00008000, 0x00100000, 0x00004000, 0x000, 0x100, 0xC1E},
      {lpae_processor, 0x40008000, 0x3FF00000, 0x40004000, 0x400, 0x500, 0xC0E},
      {lpae_processor, 0x40049000, 0x60000000, 0x40044000, 0x401, 0x501, 0xC0E},  // unaligned
      {lpae_processor, 0xEFE08000, 0x60000000, 0xEFE04000, 0xEFE, 0xFFE, 0xC0E},
      {lpae_processor, 0xF0008000, 0xF8000000, 0xF0004000, 0, 0, 0xC0E},          // the window wraps
      {lpae_processor, 0x40008000, 0xFFF00000, 0x40004000, 0x400, 0x500, 0xC0E},  // no section above the code
  };
  for (const auto& row : cases) {
    SCOPED_TRACE("kernel at " + hex(row.destination) + ", code at " + hex(row.code));
    processor_model cpu(row.kind, image_, row.code);
    cpu.on_access = [&](uint32_t address, bool is_write) {
      if (is_write && address - row.table >= 0x4000) throw board_fault("wrote to " + hex(address));
    };
    cpu.set_r(4, row.destination);
    cpu.call("caches_enable");

    for (uint32_t i = 0; i < 4096; ++i) {
      const bool is_ram = (i >= row.window_begin && i < row.window_end) || i - (row.code >> 20) < 2;
      ASSERT_EQ(hex(cpu.word(row.table + 4 * i)), hex(i << 20 | (is_ram ? row.attributes : 0xC12)));
    }
  }
}

TEST_F(CacheOperations, RangeWalkCoversTheLinesOfTheFirstAndLastByte) {
  const struct {
    uint32_t start, end;
    std::vector<uint32_t> lines;
    uint32_t ctr = lpae_processor.ctr;
  } cases[] = {
      {0x1004, 0x1041, {0x1000, 0x1040}},
      {0x1004, 0x1040, {0x1000}},
      {0x1004, 0x1041, {0x1000, 0x1020, 0x1040}, 0x83338003},
      {0x1000, 0x1000, {}},
      {0x1001, 0x1001, {0x1000}},
      {0, 0, {}},
      {0x7FFFFFBF, 0x80000001, {0x7FFFFF80, 0x7FFFFFC0, 0x80000000}},
      {0xFFFFFF90, 0, {0xFFFFFF80, 0xFFFFFFC0}},
      {0xFFFFFFC0, 0xFFFFFFFF, {0xFFFFFFC0}},
  };
  for (const auto& row : cases) {
    processor_model cpu(lpae_processor, image_, image_address);
    cpu.system_registers["CTR"] = row.ctr;
    cpu.call("caches_clean_range", {row.start, row.end});
    EXPECT_EQ(cpu.line_operands, row.lines) << hex(row.start) << " to " << hex(row.end);
  }
}

TEST_F(CacheOperations, ReadWindowIsTwiceTheCache) {
  const struct {
    uint32_t ctr, window, stride;
  } cases[] = {{0, 0x10000, 32},
               {5 << 18 | 2 << 12, 0x8000, 32},
               {5 << 18 | 1 << 14 | 2 << 12, 0xC000, 32},
               {7 << 18 | 3 << 12, 0x20000, 64}};
  for (const auto& [ctr, window, stride] : cases) {
    processor_model cpu({.midr = 0x41129200, .ctr = ctr}, image_, image_address);
    std::vector<uint32_t> reads;
    cpu.on_access = [&](uint32_t address, bool) {
      if (address >= cpu.address_of("caches_disable")) reads.push_back(address);
    };
    cpu.call("caches_clean_range");

    ASSERT_EQ(reads.size(), window / stride) << hex(ctr);
    EXPECT_EQ(reads[0] % 64, 0u);
    EXPECT_EQ(reads.back() - reads[0], window - stride);
  }
}

}  // namespace
