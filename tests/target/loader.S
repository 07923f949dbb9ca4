@ The smallest boot loader: it sets the mode and r0 to r2 as the test asks, and jumps.
#include "arm/assembly.inc"

        code_section .start

routine start
        b       1f
.Lorders:
        .space  5 * 4                   @ r0, r1, r2, the mode (0 keeps it), the entry point

        @ In HYP mode, leave traps and a false identity behind for the image to clear up.
1:      test_hyp_mode cpsr, r0
        bne     2f
        mov     r0, #0x3C00
        write_cp15 r0, HCR
        write_cp15 r0, HCPTR
        write_cp15 r0, VPIDR
        write_cp15 r0, VMPIDR
        mov     r0, #0xFF                       @ any access to c0 to c7
        write_cp15 r0, HSTR
        mov     r0, #0x63                       @ the performance monitors, and an HPMN of 3
        write_cp15 r0, HDCR
        mov     r0, #SCTLR_I
        write_cp15 r0, HSCTLR

2:      adr     r0, .Lorders
        ldmia   r0, {r0-r4}
        cmp     r3, #0
        msrne   cpsr_c, r3
        mov     pc, r4
end_routine start
