/*
 * Runs an image's ARM code on Unicorn, and models the caches, the CP15 operations and HYP mode
 * around it. A hook calls `step` before an instruction: it checks the fetch, lets `play` carry out
 * the instructions that the model handles itself, and leaves the others to Unicorn. A second hook
 * passes loads and stores to `access`. A fault thrown in a hook waits in `fault_` until `run`
 * throws it again. CP15 writes and some other events gather in `trace_`, which `take_trace`
 * empties.
 */
#include "tests/support/processor_model.h"

#include <sys/mman.h>
#include <unicorn/unicorn.h>

#include <array>
#include <utility>

namespace {

constexpr uint64_t address_space = uint64_t{1} << 32;
constexpr uint64_t step_limit = 50'000'000;

// CRn, opc1, CRm, opc2
using encoding = std::array<uint32_t, 4>;

// clang-format off
const std::map<encoding, std::string> cp15_names = {
    {{0, 0, 0, 0}, "MIDR"},       {{0, 0, 0, 1}, "CTR"},          {{0, 0, 0, 5}, "MPIDR"},
    {{0, 0, 1, 1}, "ID_PFR1"},    {{0, 0, 1, 4}, "ID_MMFR0"},     {{0, 0, 1, 5}, "ID_MMFR1"},
    {{1, 0, 0, 0}, "SCTLR"},      {{2, 0, 0, 0}, "TTBR0"},        {{2, 0, 0, 2}, "TTBCR"},
    {{3, 0, 0, 0}, "DACR"},
    {{0, 4, 0, 0}, "VPIDR"},      {{0, 4, 0, 5}, "VMPIDR"},       {{1, 4, 0, 0}, "HSCTLR"},
    {{1, 4, 1, 0}, "HCR"},        {{1, 4, 1, 1}, "HDCR"},         {{1, 4, 1, 2}, "HCPTR"},
    {{1, 4, 1, 3}, "HSTR"},       {{12, 4, 0, 0}, "HVBAR"},       {{12, 4, 9, 5}, "ICC_HSRE"},
    {{12, 4, 11, 0}, "ICH_HCR"},
    {{7, 0, 0, 0}, "inv_unified"}, {{7, 0, 5, 0}, "inv_i"},       {{7, 0, 5, 4}, "cp15isb"},
    {{7, 0, 5, 6}, "bpiall"},     {{7, 0, 6, 0}, "inv_d"},        {{7, 0, 7, 0}, "inv_both"},
    {{7, 0, 10, 4}, "drain"},     {{7, 0, 14, 0}, "clean_d"},     {{7, 0, 14, 1}, "clean_line"},
    {{7, 0, 14, 2}, "clean_entry"}, {{7, 0, 14, 3}, "test_clean"}, {{7, 0, 15, 0}, "clean_unified"},
    {{8, 0, 7, 0}, "tlbiall"}};

// A protection unit gives some of the same encodings other meanings.
const std::map<encoding, std::string> mpu_names = {
    {{2, 0, 0, 0}, "D_CACHEABLE"}, {{2, 0, 0, 1}, "I_CACHEABLE"}, {{3, 0, 0, 0}, "BUFFERABLE"},
    {{5, 0, 0, 0}, "D_ACCESS"},    {{5, 0, 0, 1}, "I_ACCESS"},
    {{6, 0, 7, 0}, "D_REGION7"},   {{6, 0, 7, 1}, "I_REGION7"}};
// clang-format on

const std::string& cp15_name(uint32_t instruction, uint32_t midr) {
  // Picks the fields in the order of the table's keys. 0xEE070F15 gives {7, 0, 5, 0}, which is
  // inv_i.
  const encoding key{instruction >> 16 & 15, instruction >> 21 & 7, instruction & 15, instruction >> 5 & 7};
  // The mask keeps the implementer and the upper byte of the part number and revision field, so
  // 0x41129402 matches the second pattern.
  const bool has_mpu = (midr & 0xFF00FF00) == 0x41007400 || (midr & 0xFF00FF00) == 0x41009400;
  if (has_mpu && mpu_names.contains(key)) return mpu_names.at(key);
  if (!cp15_names.contains(key)) throw board_fault("unknown CP15 operation " + hex(instruction));
  return cp15_names.at(key);
}

int register_id(int number) {
  constexpr int special[] = {UC_ARM_REG_SP, UC_ARM_REG_LR, UC_ARM_REG_PC};
  // The registers after R12 have separate constants: 14 picks special[1], the link register.
  return number <= 12 ? UC_ARM_REG_R0 + number : special[number - 13];
}

void check(uc_err result) {
  if (result != UC_ERR_OK) throw std::runtime_error(uc_strerror(result));
}

}  // namespace

processor_model::processor_model(const processor& kind, const boot_image& image, uint32_t load_address)
    : cache(kind.cache), kind_(kind), image_(image), load_address_(load_address) {
  system_registers["MIDR"] = kind.midr;
  // A processor described without a CTR answers with its MIDR instead.
  system_registers["CTR"] = kind.ctr ? kind.ctr : kind.midr;
  system_registers["ID_MMFR0"] = kind.id_mmfr0;
  system_registers["ID_MMFR1"] = kind.id_mmfr1;

  // The whole 32-bit space is mapped, so a guest address is simply an offset into `memory_`. Pages
  // take up host memory only once they are touched.
  memory_ = static_cast<uint8_t*>(mmap(nullptr, address_space, PROT_READ | PROT_WRITE,
                                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0));
  check(uc_open(UC_ARCH_ARM, UC_MODE_ARM, &engine_));
  const int model = kind.instructions == architecture::armv4 ? UC_CPU_ARM_SA1100 : UC_CPU_ARM_CORTEX_A15;
#pragma GCC diagnostic ignored "-Wconversion"
  // Unicorn takes a CPU model only before the engine is set up, so this precedes the mapping and
  // the hooks.
  check(uc_ctl_set_cpu_model(engine_, model));
  check(uc_mem_map_ptr(engine_, 0, address_space, UC_PROT_ALL, memory_));

  // Without captures the lambda converts to a C function pointer; the object comes back through
  // the user-data argument.
  const uc_cb_hookcode_t code_hook = [](uc_engine*, uint64_t pc, uint32_t, void* self) {
    auto& me = *static_cast<processor_model*>(self);
    me.guarded([&] { me.step(static_cast<uint32_t>(pc)); });
  };
  const uc_cb_hookmem_t memory_hook = [](uc_engine*, uc_mem_type type, uint64_t at, int size, int64_t,
                                         void* self) {
    auto& me = *static_cast<processor_model*>(self);
    me.guarded(
        [&] { me.access(static_cast<uint32_t>(at), static_cast<uint32_t>(size), type == UC_MEM_WRITE); });
  };
  uc_hook hook;
  // A begin of 1 above an end of 0 makes the hook cover every address.
  check(uc_hook_add(engine_, &hook, UC_HOOK_CODE, reinterpret_cast<void*>(code_hook), this, 1, 0));
  check(uc_hook_add(engine_, &hook, UC_HOOK_MEM_READ | UC_HOOK_MEM_WRITE,
                    reinterpret_cast<void*>(memory_hook), this, 1, 0));

  // A fresh mapping is all zeros, which would hide code that relies on cleared variables. The fill
  // goes first so that the file's bytes survive.
  write(load_address, bytes(image["pe_image_size"], 0xA5));
  write(load_address, image.file);
  set_r(13, address_of("stack_top"));
}

processor_model::~processor_model() {
  // The engine goes first because it still uses the mapping.
  uc_close(engine_);
  munmap(memory_, address_space);
}

uint32_t processor_model::r(int number) const {
  uint32_t value;
  uc_reg_read(engine_, register_id(number), &value);
  return value;
}

void processor_model::set_r(int number, uint32_t value) {
  uc_reg_write(engine_, register_id(number), &value);
}

uint32_t processor_model::cpsr() const {
  uint32_t value;
  uc_reg_read(engine_, UC_ARM_REG_CPSR, &value);
  // The engine itself is not in HYP mode, so the mode field is replaced: 0x600001D3 reads as
  // 0x600001DA.
  return in_hyp_mode ? (value & ~0x1Fu) | 0x1A : value;
}

void processor_model::set_cpsr(uint32_t value) { uc_reg_write(engine_, UC_ARM_REG_CPSR, &value); }

bytes processor_model::read(uint32_t address, size_t size) const {
  return {memory_ + address, memory_ + address + size};
}

void processor_model::write(uint32_t address, const bytes& contents) {
  std::ranges::copy(contents, memory_ + address);
}

void processor_model::run(uint32_t from, uint32_t until) {
  until_ = until;
  arrived_ = false;
  // Unicorn's own end address is one that no instruction can have; step() does the stopping.
  const uc_err result = uc_emu_start(engine_, from, 2, 0, 0);
  // A fault also leaves `arrived_` false, so it is looked at first. Clearing it matters too, as
  // `guarded` does no work while one is held.
  if (!fault_.empty()) throw board_fault(std::exchange(fault_, ""));
  if (!arrived_) throw board_fault(std::string(uc_strerror(result)) + " at " + hex(r(15)));
}

// Arguments go into r0 upwards and the result comes from r0. `return_address` is both the link
// register and the stopping point, so the run ends when the routine returns.
uint32_t processor_model::call(const std::string& routine, std::initializer_list<uint32_t> arguments) {
  int number = 0;
  for (const uint32_t argument : arguments) set_r(number++, argument);
  set_r(14, return_address);
  run(address_of(routine), return_address);
  return r(0);
}

void processor_model::run_to_kernel(const std::string& entry, uint32_t destination) {
  run(address_of(entry), destination);
  if (read(destination, image_.kernel.size()) != image_.kernel) {
    throw board_fault("the kernel's bytes differ");
  }
  // Unicorn stores straight into `memory_`, so the comparison above passes even for bytes that the
  // model holds to be only in the cache. This check finds those.
  require_in_memory(destination, image_.kernel.size(), "the kernel");
  // In both registers bit 0 is the MMU and bit 2 the data cache.
  if ((in_hyp_mode ? hsctlr_ : sctlr_) & 5) throw board_fault("the MMU or the data cache is still on");
}

void processor_model::require_in_memory(uint32_t address, size_t size, const std::string& what) const {
  // Comparing the distance also works for a range that ends at 4 GiB, an end that a 32-bit `at`
  // could never reach.
  for (uint32_t at = address; at - address < size; ++at) {
    if (cache.memory_is_stale(at)) throw board_fault(what + " was not written back at " + hex(at));
  }
}

void processor_model::remove_call(const std::string& routine, const std::string& callee, int nth) {
  for (uint32_t at = address_of(routine); at < load_address_ + image_.end_of(routine); at += 4) {
    // Builds the BL that would stand at `at`. Its offset counts words from at + 8: a call from
    // 0x8000 to 0x8100 holds 0xF8 >> 2 = 0x3E, so it is 0xEB00003E.
    const uint32_t branch_with_link = 0xEB000000 | ((address_of(callee) - at - 8) >> 2 & 0xFFFFFF);
    // `nth` counts from 0 and drops only at a matching call. The bytes are mov r0, r0, which does
    // nothing.
    if (word(at) == branch_with_link && nth-- == 0) return write(at, {0x00, 0x00, 0xA0, 0xE1});
  }
  throw std::logic_error(routine + " has no such call of " + callee);
}

// Folds runs of equal events, so three clean_line in a row come out as "clean_line*3", and leaves
// the trace empty for the next stretch.
std::string processor_model::take_trace() {
  std::string text;
  for (auto first = trace_.begin(); first != trace_.end();) {
    const auto last =
        std::find_if(first, trace_.end(), [&](const std::string& event) { return event != *first; });
    text += (text.empty() ? "" : " ") + *first + (last - first > 1 ? "*" + std::to_string(last - first) : "");
    first = last;
  }
  trace_.clear();
  return text;
}

// No exception may pass through Unicorn.
void processor_model::guarded(const std::function<void()>& work) {
  try {
    // Hooks may still be called after a fault; skipping their work keeps the first fault as the
    // one reported.
    if (fault_.empty()) work();
  } catch (const std::exception& error) {
    fault_ = error.what();
    uc_emu_stop(engine_);
  }
}

void processor_model::step(uint32_t pc) {
  // This comes before the fetch checks because the stopping address, such as `return_address`,
  // need not hold code.
  if (pc == until_) {
    arrived_ = true;
    uc_emu_stop(engine_);
    return;
  }
  // `run` doesn't reset the count, so the limit covers a model's runs together.
  if (++steps_ > step_limit) throw board_fault("still running, at " + hex(pc));
  check_fetch(pc);
  if (on_instruction) on_instruction(pc);

  uint32_t instruction;
  memcpy(&instruction, memory_ + pc, sizeof instruction);
  uint32_t next_pc = pc + 4;
  // Setting the PC makes Unicorn skip the instruction that `play` has already carried out, or go
  // where it branched.
  if (play(instruction, next_pc)) set_r(15, next_pc);
}

void processor_model::check_fetch(uint32_t pc) {
  require_in_memory(pc, 1, "an instruction");
  if (!cache.fetch_is_fresh(pc)) throw board_fault("the instruction cache is out of date at " + hex(pc));
  // 1 makes domain 0 a client, whose accesses obey the table; for a manager, 3, the execute-never
  // bit has no effect.
  const bool permissions_apply = (dacr_ & 3) == 1;
  if (permissions_apply && section_entry(pc) & 0x10) throw board_fault("execute-never at " + hex(pc));
}

void processor_model::access(uint32_t address, uint32_t size, bool is_write) {
  // Alignment is to the access's own size: at 0x1002 a halfword passes and a word faults.
  if (address % size) throw board_fault("unaligned access to " + hex(address));
  if (on_access) on_access(address, is_write);
  if (is_write) cache.note_write(address);
  if (is_cached(address)) {
    cache.access(address, is_write);
  } else {
    // An aligned access doesn't straddle cache lines, so its first byte stands for the whole.
    require_in_memory(address, 1, "data that is reached past the cache");
  }
}

// Without a table of the image's own, all of memory counts as RAM: that is a protection unit's one
// region, or a firmware's mapping.
uint32_t processor_model::section_entry(uint32_t address) const {
  // A section entry with the cacheable and bufferable bits set and execute-never clear.
  uint32_t entry = 0xC0E;
  if (!in_hyp_mode && sctlr_ & 1 && ttbr0_) {
    // One four-byte entry covers 1 MiB: 0x40123456 uses entry 0x401, at offset 0x1004.
    memcpy(&entry, memory_ + ttbr0_ + (address >> 20) * 4, sizeof entry);
  }
  return entry;
}

bool processor_model::is_cached(uint32_t address) const {
  // Both the control register's cache bit and the section's cacheable bit are needed. In HYP mode
  // the section is the default one, so HSCTLR alone decides.
  return (in_hyp_mode ? hsctlr_ : sctlr_) & 4 && section_entry(address) & 8;
}

bool processor_model::condition_holds(uint32_t instruction) const {
  // The shift binds before the &, so this is bit 30, the Z flag.
  const bool zero = cpsr() & 1 << 30;
  switch (instruction >> 28) {
    case 0x0: return zero;
    case 0x1: return !zero;
    case 0xE: return true;
    default: throw std::logic_error("the model knows EQ, NE and AL only");
  }
}

// Carries the instruction out if it is one of the model's, and says whether it was.
bool processor_model::play(uint32_t instruction, uint32_t& next_pc) {
  const int rt = instruction >> 12 & 15;

  if ((instruction & 0x0F000F10) == 0x0E000F10) {  // MCR or MRC p15
    // A failed condition still counts as carried out, so `step` moves past the instruction.
    if (!condition_holds(instruction)) return true;
    const std::string& name = cp15_name(instruction, kind_.midr);
    if (!(instruction & 1 << 20)) {
      write_cp15(name, r(rt));
    } else if (rt == 15) {
      // With r15 as its target, MRC changes only the four flags. This is how test_clean reaches Z,
      // and a loop can branch on it.
      set_cpsr((cpsr() & 0x0FFFFFFF) | (read_cp15(name) & 0xF0000000));
    } else {
      set_r(rt, read_cp15(name));
    }
    return true;
  }
  if (instruction == 0xEF123456) {  // SVC to the semihosting host
    trace_.push_back("semihosting=" + hex(r(0)));
    // Operation 0x17 asks for SVC mode, whose number is 0x13.
    if (r(0) == 0x17) set_cpsr((cpsr() & ~0x1Fu) | 0x13);
    return true;
  }
  if (kind_.instructions == architecture::armv4) return false;

  // Unicorn stays in SVC mode while the model says HYP.
  if (instruction == 0xF57FF06F) {
    trace_.push_back("isb");
  } else if (in_hyp_mode && (instruction & 0xFFFF0FFF) == 0xE10F0000) {  // MRS from the CPSR
    set_r(rt, cpsr());
  } else if (in_hyp_mode && (instruction & 0xFFFFFFF0) == 0xE12EF300) {  // MSR to ELR_hyp
    elr_hyp_ = r(instruction & 15);
  } else if (in_hyp_mode && instruction == 0xE160006E) {  // ERET
    in_hyp_mode = false;
    next_pc = elr_hyp_;
  } else if (instruction == 0xE1400070) {  // HVC #0
    // `next_pc` still points behind the HVC here, so a later ERET returns there.
    elr_hyp_ = next_pc;
    // An HVC from HYP mode itself takes the vector at 0x08, one from a lower mode that at 0x14.
    // The exchange reads the old mode and enters HYP.
    next_pc = system_registers["HVBAR"] + (std::exchange(in_hyp_mode, true) ? 0x08 : 0x14);
  } else {
    return false;
  }
  return true;
}

void processor_model::write_cp15(const std::string& name, uint32_t value) {
  // A capital marks a register that keeps its value; the lower-case names are operations.
  if (isupper(name[0])) {
    // Bits in the mask never take, and a name without a mask gets zero, which clears nothing. The
    // trace below shows the value as written, not as kept.
    system_registers[name] = value & ~stuck_at_zero[name];
    if (name == "SCTLR") last_sctlr_write_ = steps_;
    trace_.push_back(name + "=" + hex(value));
    return;
  }

  trace_.push_back(name);
  if (name == "clean_line" || name == "clean_entry") {
    line_operands.push_back(value);
  } else if (value != 0) {
    throw board_fault(name + " should be written with zero");
  }
  if (name == "clean_line") cache.clean_line(value);
  // Splits the operand into bits 5 to 7 and bits 26 upwards: 0x08000060 gives 3 and 2.
  if (name == "clean_entry") cache.clean_entry(value >> 5 & 7, value >> 26);
  if (name == "clean_d") cache.clean_all();
  if (name == "inv_d" || name == "inv_both" || name == "inv_unified") cache.discard_all();
  if (name == "inv_i" || name == "inv_both" || name == "inv_unified") cache.invalidate_instructions();
}

uint32_t processor_model::read_cp15(const std::string& name) {
  if (name == "test_clean") {
    trace_.push_back(name);
    // The result is 0 while clean_some() returns true, then bit 30, which lands in Z and ends a
    // loop on NE.
    return cache.clean_some() ? 0 : 1 << 30;
  }
  // `steps_` already counts the present instruction, so a difference of 1 means that this read
  // directly follows the write.
  if (name == "SCTLR" && last_sctlr_write_ && steps_ == last_sctlr_write_ + 1) trace_.push_back("read_back");
  return system_registers[name];
}
