// The processor's registers, for C++.
#pragma once

#include <cstdint>

#include "arm/bits.h"

extern "C" {
uint32_t read_cpsr();
uint32_t read_sctlr();
uint32_t read_hsctlr();    // in HYP mode only
uint32_t read_id_mmfr0();  // on processors with the CPUID scheme only
}

// The mode that the processor is in, and the control register that governs that mode.
struct cpu_state {
  uint32_t cpsr;
  uint32_t control;

  bool in_hyp_mode() const { return (cpsr & PSR_MODE) == MODE_HYP; }
};

inline cpu_state read_cpu_state() {
  cpu_state state{.cpsr = read_cpsr(), .control = 0};
  state.control = state.in_hyp_mode() ? read_hsctlr() : read_sctlr();
  return state;
}
