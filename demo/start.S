@ The demo kernel's entry, and the instructions that C++ cannot express.
#include "arm/assembly.inc"

        code_section .start

@ The stack is the 16 KiB below the kernel, which the image's section table no longer needs.
routine start
        adr     r3, start
        mov     sp, r3
        b       demo_main
end_routine start

        code_section .text.semihosting_call

@ r0 = operation, r1 = argument.
routine semihosting_call
        push    {r4, lr}                @ a host that takes the exception overwrites lr
        svc     SEMIHOSTING_SVC
        pop     {r4, pc}
end_routine semihosting_call

        code_section .text.read_hyp_registers

@ r0 = where to put the fields of hyp_registers.
routine read_hyp_registers
        read_cp15 r1, HCR
        read_cp15 r2, HCPTR
        read_cp15 r3, HSTR
        stmia   r0!, {r1-r3}
        read_cp15 r1, HDCR
        read_cp15 r2, VPIDR
        read_cp15 r3, VMPIDR
        stmia   r0, {r1-r3}
        return
end_routine read_hyp_registers
