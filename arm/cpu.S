@ The register readers of cpu.h.
#include "arm/assembly.inc"

.macro reader name, instruction:vararg
        code_section .text.\name
routine \name
        \instruction
        return
end_routine \name
.endm

        reader  read_cpsr,      mrs r0, cpsr
        reader  read_sctlr,     read_cp15 r0, SCTLR
        reader  read_hsctlr,    read_cp15 r0, HSCTLR
        reader  read_id_mmfr0,  read_cp15 r0, ID_MMFR0
