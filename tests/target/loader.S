@ The smallest boot loader: it sets the mode and r0 to r2 as the test asks, and jumps.
#include "arm/assembly.inc"

        code_section .start

routine start
        b       1f
.Lorders:
        .space  5 * 4                   @ r0, r1, r2, the mode (0 keeps it), the entry point

1:      adr     r0, .Lorders
        ldmia   r0, {r0-r4}
        cmp     r3, #0
        msrne   cpsr_c, r3
        mov     pc, r4
end_routine start
