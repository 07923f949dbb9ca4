@ Processors with an MMU cache nothing while it is off, so their caches are switched on together with a
@ flat map of the address space.
#include "arm/assembly.inc"
#include "cache/contract.inc"
#include "image/layout.h"

@ A short-descriptor section entry, in domain 0
SECTION                 = 0x002
SECTION_B               = 0x004
SECTION_C               = 0x008
SECTION_XN              = 0x010         @ execute-never from ARMv6 on; before that it should be one
SECTION_FULL_ACCESS     = 0xC00
SECTION_SHIFT           = 20
SECTION_SIZE            = 1 << SECTION_SHIFT

CLASSIC_RAM             = SECTION | SECTION_B | SECTION_C | SECTION_XN
CPUID_RAM               = SECTION | SECTION_B | SECTION_C

TABLE_ALIGNMENT_SHIFT   = 14
WINDOW_ALIGNMENT_SHIFT  = 18

DACR_ALL_MANAGERS       = 0xFFFFFFFF
DACR_DOMAIN_0_CLIENT    = 0xFFFFFFFD    @ a manager would ignore execute-never

.macro round_down register, source, shift
        mov     \register, \source, lsr #\shift
        mov     \register, \register, lsl #\shift
.endm

        code_section .cache.enable

@ Writes section_table, the 16 KiB below the kernel. Only a window that starts there and the running
@ code are taken for RAM; the rest may be devices, and is neither cached nor fetched from.
@ In: r4; r6 = the attributes of RAM.  Out: r3 = the table.  Changes: r0 to r2, r9, r10.
routine build_section_table
        sub     r3, destination, #section_table_size
        round_down r3, r3, TABLE_ALIGNMENT_SHIFT
        round_down r9, r3, WINDOW_ALIGNMENT_SHIFT
        add     r10, r9, #ram_window_size       @ a window that would wrap holds nothing

        mov     r0, r3
        mov     r1, #SECTION_FULL_ACCESS
        orr     r1, r1, #SECTION
1:      cmp     r1, r9
        cmphs   r10, r1
        orrhs   r2, r1, r6
        orrlo   r2, r1, #SECTION_XN
        str     r2, [r0], #4
        adds    r1, r1, #SECTION_SIZE
        bcc     1b

        address_of r2, check_overlap_and_move   @ the lowest code that is still to run
        mov     r2, r2, lsr #SECTION_SHIFT
        add     r0, r3, r2, lsl #2
        orr     r1, r1, r6
        orr     r1, r1, r2, lsl #SECTION_SHIFT
        str     r1, [r0]
        adds    r1, r1, #SECTION_SIZE
        strcc   r1, [r0, #4]                    @ unless this is the topmost megabyte
        return
end_routine build_section_table

@ Switches the MMU, the data cache and the write buffer on.
@ In: r0 = the other bits of the new SCTLR; r3 = the table.  Changes: r0, r1.
routine mmu_switch_on
        orr     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        write_cp15 r3, TTBR0
        mov     r1, #DACR_ALL_MANAGERS
        write_cp15 r1, DACR
        b       mmu_switch_block

        @ One cache line, so that it is all fetched before the switch. The shift gives 0, but it makes the
        @ return wait for the read-back, and the read-back waits for the write.
        align_code 32
        .global mmu_switch_block
mmu_switch_block:
        write_cp15 r0, SCTLR
        read_cp15 r0, SCTLR
        sub     pc, lr, r0, lsr #32
end_routine mmu_switch_on

@ ARMv6: as mmu_caches_enable, and unaligned accesses work as they do on later processors.
@ In: r4.  Changes: r0 to r3, r6, r9, r10, r12, lr.
routine mmu_caches_enable_unaligned
        read_cp15 r0, SCTLR
        bic     r0, r0, #SCTLR_A
        orr     r0, r0, #SCTLR_U
        write_cp15 r0, SCTLR
        @ falls through
end_routine mmu_caches_enable_unaligned

@ ARMv4 and ARMv5.
@ In: r4.  Changes: r0 to r3, r6, r9, r10, r12, lr.
routine mmu_caches_enable
        mov     r12, lr
        mov     r6, #CLASSIC_RAM
        bl      build_section_table
        mov     r2, #0
        write_cp15 r2, DRAIN_WRITE_BUFFER
        write_cp15 r2, TLBIALL
        read_cp15 r0, SCTLR
        orr     r0, r0, #SCTLR_I | SCTLR_RR
        orr     r0, r0, #SCTLR_P | SCTLR_D
        bl      mmu_switch_on
        write_cp15 r2, TLBIALL
        mov     pc, r12
end_routine mmu_caches_enable

@ Implementer 0x66: the caches are invalidated first, and of the optional bits only I is set.
@ In: r4.  Changes: r0 to r3, r6, r9, r10, r12, lr.
routine impl66_caches_enable
        mov     r12, lr
        mov     r6, #CLASSIC_RAM
        bl      build_section_table
        mov     r2, #0
        write_cp15 r2, INVALIDATE_BOTH_CACHES
        write_cp15 r2, DRAIN_WRITE_BUFFER
        write_cp15 r2, TLBIALL
        read_cp15 r0, SCTLR
        orr     r0, r0, #SCTLR_I
        bl      mmu_switch_on
        write_cp15 r2, TLBIALL
        mov     pc, r12
end_routine impl66_caches_enable

@ The CPUID scheme. A processor without a VMSA gets its caches and nothing else.
@ In: r4.  Changes: r0 to r3, r6, r9 to r12, lr.
routine cpuid_mmu_caches_enable
        allow_cp15_barriers r0
        mov     r12, lr
        read_cp15 r11, ID_MMFR0
        tst     r11, #ID_MMFR0_VMSA
        movne   r6, #CPUID_RAM
        blne    build_section_table

        tst     r11, #ID_MMFR0_VMSA             @ from here on, NE means "with a VMSA"
        mov     r2, #0
        write_cp15 r2, CP15DSB
        write_cp15 r2, TLBIALL, ne

        read_cp15 r0, SCTLR
        bic     r0, r0, #SCTLR_TRE
        bic     r0, r0, #SCTLR_A
        orr     r0, r0, #SCTLR_I | SCTLR_RR
        orr     r0, r0, #SCTLR_C | SCTLR_W | SCTLR_P | SCTLR_CP15BEN
        orr     r0, r0, #SCTLR_U
        beq     1f

        orr     r0, r0, #SCTLR_M
        read_cp15 r6, TTBCR                     @ short descriptors, and TTBR0 for all addresses
        bic     r6, r6, #TTBCR_EAE
        bic     r6, r6, #TTBCR_PD0 | TTBCR_N
        write_cp15 r3, TTBR0
        mov     r1, #DACR_DOMAIN_0_CLIENT
        write_cp15 r1, DACR
        write_cp15 r6, TTBCR

1:      write_cp15 r2, CP15ISB
        write_cp15 r0, SCTLR
        read_cp15 r0, SCTLR
        write_cp15 r2, CP15ISB
        mov     pc, r12
end_routine cpuid_mmu_caches_enable

        code_section .cache.disable

@ ARMv4 to ARMv6.
@ Changes: r0.
routine mmu_caches_disable
        read_cp15 r0, SCTLR
        bic     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        write_cp15 r0, SCTLR
        mov     r0, #0
        write_cp15 r0, INVALIDATE_BOTH_CACHES
        write_cp15 r0, TLBIALL
        return
end_routine mmu_caches_disable

@ The CPUID scheme. SCTLR does not govern HYP mode: there, hyp_mmu_off_and_branch finishes the job.
@ Changes: r0.
routine cpuid_mmu_caches_disable
        read_cp15 r0, SCTLR
        bic     r0, r0, #SCTLR_M | SCTLR_C
        write_cp15 r0, SCTLR
        mov     r0, #0
        write_cp15 r0, TLBIALL
        write_cp15 r0, BPIALL
        write_cp15 r0, CP15DSB
        write_cp15 r0, CP15ISB
        return
end_routine cpuid_mmu_caches_disable
