@ The last instructions before the kernel.
#include "startup/state.inc"

        code_section .startup.kernel_entry

@ kernel_entry_contract: the kernel starts at its first byte in ARM state, with r0 = 0, r1 = machine
@ type and r2 = device tree or tag list, in SVC or HYP mode, with the MMU and the data cache off.
routine branch_to_kernel
        mov     r0, #0
        mov     r1, machine_type
        mov     r2, device_tree
        mov     pc, destination
end_routine branch_to_kernel
