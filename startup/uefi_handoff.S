@ Where the UEFI road joins the start-up path. The kernel's memory is already reserved, so there is no
@ address to choose and nothing to move.
#include "startup/state.inc"

NO_MACHINE_TYPE = 0xFFFFFFFF

        code_section .startup.uefi_handoff

@ uefi_handoff_contract: called after ExitBootServices, in SVC or HYP mode and with the firmware's MMU on
@ or off; r0 = the kernel's address, r1 = the device tree, r2 = the tree's size. Never returns.
routine uefi_handoff
        mov     destination, r0
        mov     device_tree, r1
        mov     r5, r2

        @ Some of this code runs after the caches have gone off, so it has to be in memory.
        address_of r0, leave_for_kernel
        adr     r1, uefi_handoff_end
        bl      caches_clean_range

        mrs     r0, cpsr
        msr     spsr_cxsf, r0
        test_hyp_mode cpsr, r0
        bne     .Lin_svc_mode
        read_cp15 r0, HSCTLR
        tst     r0, #SCTLR_M
        beq     .Lin_hyp_mode_without_mmu

        @ Stay in HYP mode, on the firmware's mapping, until the HVC that enters the kernel.
        bic     r0, r0, #SCTLR_TE
        write_cp15 r0, HSCTLR
        address_of r0, hyp_kernel_entry_vectors
        write_cp15 r0, HVBAR
        armv7   isb
        b       .Ljoin

.Lin_hyp_mode_without_mmu:
        @ The cache code can only switch SVC mode's MMU on, so go there as from a boot loader.
        mov     r6, destination
        bl      hyp_shim_setup
        orr     destination, r6, #caches_off_bit
        enter_svc_mode
        mov     r0, #MODE_HYP
        msr     spsr_cxsf, r0
        b       .Ljoin

.Lin_svc_mode:
        read_cp15 r0, SCTLR
        tst     r0, #SCTLR_M
        orreq   destination, destination, #caches_off_bit

.Ljoin: mov     r0, device_tree
        add     r1, r0, r5
        bl      caches_clean_range

        load_relative sp, r0, .Lto_stack_top, .Lto_stack_top
        mov     machine_type, #NO_MACHINE_TYPE
        b       fixup_and_decompress

.Lto_stack_top:
        .word   stack_top - .
        .global uefi_handoff_end
uefi_handoff_end:
end_routine uefi_handoff
