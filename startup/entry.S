@ The road from a boot loader to the kernel. The routines run in the order in which they stand here,
@ each falling into the next; state.inc lists the registers that they share.
#include "image/layout.h"
#include "startup/state.inc"

RAM_GUESS_MASK  = 0xF8000000            @ RAM is taken to start on a 128 MiB boundary
ROOM_FOR_CODE   = 1 << 20
COPY_BLOCK      = 32                    @ eight registers

.macro load_stack_top scratch
        load_relative sp, \scratch, .Lto_stack_top, .Lto_stack_top
.endm

@ Reads decompressed_size_word byte by byte, so that its alignment does not matter.
.macro load_kernel_size size, pointer, byte
        load_relative \pointer, \byte, .Lto_size_word, .Lto_size_word
        ldrb    \size, [\pointer]
        .irp    index, 1, 2, 3
        ldrb    \byte, [\pointer, #\index]
        orr     \size, \size, \byte, lsl #8 * \index
        .endr
.endm

        code_section .startup.path

@ loader_entry_contract: ARM state, any mode, MMU off, r1 = machine type, r2 = device tree, tag list
@ or 0. The image lies at a multiple of 32, as the HYP vectors need. Settles in SVC mode with IRQ and FIQ
@ masked.
routine boot_entry
        mrs     r9, cpsr
        bl      hyp_shim_setup
        mov     machine_type, r1
        mov     device_tree, r2

        tst     r9, #PSR_MODE_PRIVILEGED
        bne     1f
        mov     r0, #SEMIHOSTING_ENTER_SVC      @ only a debugger starts us in user mode
        svc     SEMIHOSTING_SVC

1:      mov     r2, device_tree                 @ FIQ mode has its own r8 and r9, and keeps them
        mov     r3, r9
        enter_svc_mode
        mov     device_tree, r2
        msr     spsr_cxsf, r3
        align_code 32
end_routine boot_entry

@ Sets r4, and switches the caches on unless their section table could land on the image, or stand in
@ the way of a move.
routine choose_kernel_address
        adr     r0, .
        and     r0, r0, #RAM_GUESS_MASK
        load_stack_top r1
        mov     r1, device_tree
        bl      find_usable_memory_start
        add     destination, r0, #kernel_offset

.Lhere: adr     r0, .Lhere
        ldr     r1, .Lto_early_cache_limit
        add     r1, r1, r0
        cmp     r0, destination
        cmplo   destination, r1
        orrlo   destination, destination, #caches_off_bit

        @ A copy above the kernel could not run outside the table's window of RAM: there is none when it
        @ would wrap, and a huge kernel fills it.
        load_kernel_size r0, r1, r2
        cmp     r0, #ram_window_size - ROOM_FOR_CODE
        cmplo   destination, #-ram_window_size
        orrhs   destination, destination, #caches_off_bit

        tst     destination, #caches_off_bit
        bleq    caches_enable
end_routine choose_kernel_address

@ Moves the image above the kernel's end if the kernel would overwrite what is still to run. The copy
@ starts over here and finds itself clear.
routine check_overlap_and_move
        load_stack_top r0
        load_kernel_size r6, r0, r1
        bic     r0, destination, #caches_off_bit

        add     r1, sp, #decompressor_heap_size + section_table_size
        cmp     r0, r1
        bhs     fixup_and_decompress            @ kernel and section table lie above all of ours

        add     r6, r0, r6
        adr     r1, fixup_and_decompress
        cmp     r6, r1
        bls     fixup_and_decompress            @ the kernel only covers code that has had its turn

        @ The gap keeps the copy off the code that runs until we jump into it; the link checks that.
        add     r6, r6, #self_move_gap
        bic     r6, r6, #self_move_alignment - 1
        adr     r5, check_overlap_and_move
        bic     r5, r5, #COPY_BLOCK - 1         @ r5 = the start of what is copied
        sub     r6, r6, r5                      @ r6 = the distance of the move

        test_hyp_mode spsr, r0
        bne     1f
        address_of r0, hyp_shim_vectors         @ now, while the old shim is sure to be intact
        add     r0, r0, r6
        bl      hyp_request_vector_base

1:      load_relative r9, r0, .Lto_image_data_end, .Lto_stack_top
        add     r9, r9, #COPY_BLOCK - 1
        bic     r9, r9, #COPY_BLOCK - 1
        add     r6, r9, r6
2:      ldmdb   r9!, {r0-r3, r10-r12, lr}       @ downwards, since the two ranges may overlap
        stmdb   r6!, {r0-r3, r10-r12, lr}
        cmp     r9, r5
        bhi     2b

        mov     r0, r6
        sub     r6, r6, r5
        add     r1, sp, r6
        bl      caches_clean_range
        adr     r0, check_overlap_and_move
        add     pc, r0, r6
end_routine check_overlap_and_move

@ Makes the image fit for compiled code that has variables, decodes the kernel, and leaves it in memory
@ with the data cache and the MMU off. The UEFI road joins here.
routine fixup_and_decompress
        adr     r0, startup_constants
        ldmia   r0, {r1, r2, r3, r10, r11}
        sub     r0, r0, r1                      @ the load offset
        add     r2, r2, r0                      @ bss_begin
        add     r3, r3, r0                      @ bss_end
        add     r10, r10, r0                    @ got_begin
        add     r11, r11, r0                    @ got_limit

        cmp     r0, #0
        beq     2f
1:      cmp     r10, r11
        ldrlo   r1, [r10]
        addlo   r1, r1, r0
        strlo   r1, [r10], #4
        blo     1b

2:      mov     r0, #0
3:      cmp     r2, r3
        strlo   r0, [r2], #4
        blo     3b

        tst     destination, #caches_off_bit
        bic     destination, destination, #caches_off_bit
        blne    caches_enable

        mov     r0, destination
        mov     r1, sp
        add     r2, sp, #decompressor_heap_size
        mov     r3, machine_type
        bl      unpack_kernel_image

        load_kernel_size r1, r0, r2
        mov     r0, destination
        add     r1, r0, r1
        bl      caches_clean_range
        bl      caches_disable
end_routine fixup_and_decompress

@ Enters the kernel, in HYP mode if that is how the image was entered.
routine leave_for_kernel
        test_hyp_mode spsr, r0
        bne     branch_to_kernel
        address_of r0, hyp_kernel_entry_vectors
        bl      hyp_request_vector_base
        armv7   hvc 0
        b       .
end_routine leave_for_kernel

@ Outside the GOT, the first five of these words are the only addresses in the image.
        .global startup_constants
        .type   startup_constants, %object
startup_constants:
                        .word   startup_constants
                        .word   bss_begin, bss_end
                        .word   got_begin, got_limit
.Lto_stack_top:         .word   stack_top - .
.Lto_image_data_end:    .word   image_data_end - .Lto_stack_top
.Lto_early_cache_limit: .word   early_cache_limit - .Lhere
.Lto_size_word:         .word   decompressed_size_word - .
        .size   startup_constants, . - startup_constants
