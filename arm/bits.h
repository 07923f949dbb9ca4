// Fields of the status and system registers, by the architecture's names.
#pragma once

#include "arm/constant.h"

// CPSR and SPSR
CONSTANT PSR_MODE = 0x1F;
CONSTANT PSR_MODE_PRIVILEGED = 0x03;  // both bits are clear in user mode only
CONSTANT PSR_T = 1 << 5;
CONSTANT PSR_F = 1 << 6;
CONSTANT PSR_I = 1 << 7;
CONSTANT PSR_A = 1 << 8;

CONSTANT MODE_SVC = 0x13;
CONSTANT MODE_HYP = 0x1A;

// SCTLR, and HSCTLR where it has the bit
CONSTANT SCTLR_M = 1 << 0;  // MMU or protection unit
CONSTANT SCTLR_A = 1 << 1;  // alignment check
CONSTANT SCTLR_C = 1 << 2;  // data or unified cache
CONSTANT SCTLR_W = 1 << 3;  // write buffer
CONSTANT SCTLR_P = 1 << 4;  // 32-bit exception handlers; should be one on later processors
CONSTANT SCTLR_D = 1 << 5;  // 32-bit data addresses; ARMv7 reuses the bit as CP15BEN
CONSTANT SCTLR_CP15BEN = 1 << 5;
CONSTANT SCTLR_ITD = 1 << 7;
CONSTANT SCTLR_SED = 1 << 8;
CONSTANT SCTLR_I = 1 << 12;   // instruction cache
CONSTANT SCTLR_RR = 1 << 14;  // round-robin replacement
CONSTANT SCTLR_WXN = 1 << 19;
CONSTANT SCTLR_UWXN = 1 << 20;
CONSTANT SCTLR_U = 1 << 22;    // unaligned accesses
CONSTANT SCTLR_TRE = 1 << 28;  // TEX remap
CONSTANT SCTLR_TE = 1 << 30;   // exceptions are taken in Thumb state

// TTBCR
CONSTANT TTBCR_N = 0x7;
CONSTANT TTBCR_PD0 = 1 << 4;
CONSTANT TTBCR_EAE = 0x80000000;

// Identification registers
CONSTANT ID_MMFR0_VMSA = 0xF;
CONSTANT ID_MMFR1_L1HVD = 0xF << 16;  // the level-1 Harvard cache can be maintained as a whole
CONSTANT ID_PFR1_GIC = 0xF0000000;    // the GIC has a system-register interface

// CTR of the CPUID scheme
CONSTANT CTR_DMINLINE_SHIFT = 16;
CONSTANT CTR_DMINLINE_MASK = 0xF;

// CTR of ARMv4 to ARMv6, the data cache's half
CONSTANT CTR_DLEN_SHIFT = 12;
CONSTANT CTR_DLEN_MASK = 0x3;
CONSTANT CTR_DM = 1 << 14;
CONSTANT CTR_DSIZE_SHIFT = 18;
CONSTANT CTR_DSIZE_MASK = 0x7;

// HYP mode
CONSTANT HDCR_HPMN = 0x1F;
CONSTANT ICC_HSRE_SRE = 1 << 0;
CONSTANT ICC_HSRE_ENABLE = 1 << 3;

// Semihosting: `svc SEMIHOSTING_SVC` with the operation in r0
CONSTANT SEMIHOSTING_SVC = 0x123456;
CONSTANT SEMIHOSTING_WRITEC = 0x03;
CONSTANT SEMIHOSTING_ENTER_SVC = 0x17;
CONSTANT SEMIHOSTING_EXIT_EXTENDED = 0x20;
CONSTANT SEMIHOSTING_APPLICATION_EXIT = 0x20026;  // the reason that goes with an exit status
