// The model rig: the linked image under Unicorn. Coprocessor 15, the caches, HYP mode and the
// semihosting host are played here, from the architecture's encodings and not from the image's headers.
#pragma once

#include <functional>
#include <map>

#include "tests/support/boot_image.h"
#include "tests/support/cache_model.h"

struct uc_struct;

enum class architecture { armv4, armv7 };

struct processor {
  uint32_t midr;
  architecture instructions = architecture::armv4;  // anything newer is an undefined instruction
  uint32_t ctr = 0;                                 // 0: it has none
  uint32_t id_mmfr0 = 0;
  uint32_t id_mmfr1 = 0;
  cache_geometry cache = {1 << 20, 4, 32};  // so large that no line leaves it by chance
};

inline const processor armv4_processor{.midr = 0x4401A11B, .cache = {32 << 10, 32, 32}};
inline const processor lpae_processor{.midr = 0x414FC0F0,
                                      .instructions = architecture::armv7,
                                      .ctr = 0x8444C004,
                                      .id_mmfr0 = 5,
                                      .cache = {1 << 20, 4, 64}};

// Something that would have gone wrong on a board.
struct board_fault : std::runtime_error {
  using runtime_error::runtime_error;
};

class processor_model {
 public:
  // An address that no test puts code at.
  static constexpr uint32_t return_address = 0x30000000;

  processor_model(const processor& kind, const boot_image& image, uint32_t load_address);
  processor_model(const processor_model&) = delete;
  ~processor_model();

  uint32_t address_of(const std::string& symbol) const { return load_address_ + image_[symbol]; }

  uint32_t r(int number) const;
  void set_r(int number, uint32_t value);
  uint32_t cpsr() const;
  void set_cpsr(uint32_t value);

  uint32_t word(uint32_t address) const { return value_at(read(address, 4), 0); }
  bytes read(uint32_t address, size_t size) const;
  void write(uint32_t address, const bytes& contents);

  // These throw board_fault.
  void run(uint32_t from, uint32_t until);
  uint32_t call(const std::string& routine, std::initializer_list<uint32_t> arguments = {});
  void run_to_kernel(const std::string& entry, uint32_t destination);
  void require_in_memory(uint32_t address, size_t size, const std::string& what) const;

  // Replaces the routine's one call of `callee`, or its nth, with a no-operation.
  void remove_call(const std::string& routine, const std::string& callee, int nth = 0);

  // The CP15 writes, barriers and host calls since the last look, such as "DACR=0xffffffff tlbiall".
  // A run of equal ones is written "clean_line*3".
  std::string take_trace();

  std::map<std::string, uint32_t> system_registers;  // by name; all start as 0
  std::map<std::string, uint32_t> stuck_at_zero;     // bits that ignore writes
  std::vector<uint32_t> line_operands;               // of the operations on single lines and entries
  bool in_hyp_mode = false;
  cache_model cache;

  std::function<void(uint32_t pc)> on_instruction;
  std::function<void(uint32_t address, bool is_write)> on_access;

 private:
  void step(uint32_t pc);
  void access(uint32_t address, uint32_t size, bool is_write);
  void check_fetch(uint32_t pc);
  bool condition_holds(uint32_t instruction) const;
  bool play(uint32_t instruction, uint32_t& next_pc);
  void write_cp15(const std::string& name, uint32_t value);
  uint32_t read_cp15(const std::string& name);
  uint32_t section_entry(uint32_t address) const;
  bool is_cached(uint32_t address) const;
  void guarded(const std::function<void()>& work);

  processor kind_;
  const boot_image& image_;
  uint32_t load_address_;
  uint8_t* memory_;
  uc_struct* engine_;

  uint32_t until_ = 0;
  bool arrived_ = false;
  uint64_t steps_ = 0;
  uint64_t last_sctlr_write_ = 0;
  uint32_t elr_hyp_ = 0;
  std::string fault_;
  std::vector<std::string> trace_;

  // Looked at on every step.
  const uint32_t& sctlr_ = system_registers["SCTLR"];
  const uint32_t& hsctlr_ = system_registers["HSCTLR"];
  const uint32_t& ttbr0_ = system_registers["TTBR0"];
  const uint32_t& dacr_ = system_registers["DACR"];
};
