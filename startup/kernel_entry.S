@ The last instructions before the kernel.
#include "startup/state.inc"

        code_section .startup.kernel_entry

@ With these vectors in place, the next HVC enters the kernel in HYP mode.
        hyp_vector_table hyp_kernel_entry_vectors, hyp_mmu_off_and_branch, branch_to_kernel

@ kernel_entry_contract: the kernel starts at its first byte in ARM state, with r0 = 0, r1 = machine
@ type and r2 = device tree or tag list, in SVC or HYP mode, with the MMU and the data cache off.
routine branch_to_kernel
        mov     r0, #0
        mov     r1, machine_type
        mov     r2, device_tree
        mov     pc, destination
end_routine branch_to_kernel

@ For an image that never left HYP mode, and so still runs on the firmware's HYP mapping.
@ Changes: r0.
routine hyp_mmu_off_and_branch
        read_cp15 r0, HSCTLR
        bic     r0, r0, #SCTLR_M | SCTLR_C
        write_cp15 r0, HSCTLR
        armv7   isb
        b       branch_to_kernel
end_routine hyp_mmu_off_and_branch
