@ The entry of the benchmark's kernel: it leaves the virtual counter in the 8 bytes below itself, and ends
@ QEMU.
#include "arm/assembly.inc"

        code_section .start

routine start
        armv7   mrrc p15, 1, r0, r1, c14        @ CNTVCT
        adr     r2, start
        stmdb   r2, {r0, r1}

        mov     r0, #SEMIHOSTING_EXIT_EXTENDED
        adr     r1, .Lsuccess
        svc     SEMIHOSTING_SVC
.Lsuccess:
        .word   SEMIHOSTING_APPLICATION_EXIT, 0
end_routine start
