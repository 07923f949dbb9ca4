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
