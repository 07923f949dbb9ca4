@ The three cache operations, and the table that picks a processor's own routine for each.
@ contract.inc says what they take and keep.
#include "arm/assembly.inc"

ENABLE_SLOT     = 8
DISABLE_SLOT    = 12
CLEAN_SLOT      = 16
ROW_SIZE        = 20

        code_section .cache.enable

@ Switches the caches on, and with them the MMU or the protection unit.
routine caches_enable
        mov     r3, #ENABLE_SLOT
        b       dispatch_cache_op
end_routine caches_enable

        code_section .cache.dispatch

@ Runs slot r3 of the first row that matches this processor. The slot's routine finds the MIDR in r9
@ and returns straight to the operation's caller.
@ Changes: r1, r2, r9, r12.
routine dispatch_cache_op
        adr     r12, cpu_cache_ops_table
        read_cp15 r9, MIDR
1:      ldmia   r12, {r1, r2}
        eor     r1, r1, r9
        tst     r1, r2
        addeq   pc, r12, r3
        add     r12, r12, #ROW_SIZE
        b       1b
end_routine dispatch_cache_op

@ A slot is an instruction rather than an address, so the table needs no fix-up.
.macro slot target
        .ifc    \target, none
        return
        .else
        b       \target
        .endif
.endm

.macro row id, mask, enable=none, disable=none, clean=none
        .word   \id, \mask
        slot    \enable
        slot    \disable
        slot    \clean
.endm

@ The order matters. In the oldest ID formats bits 19:16 are no architecture code, so those rows come
@ first; then single cores, then whole architectures.
cpu_cache_ops_table:
        @ implementer 0x41, oldest format
        row     0x41000000, 0xFF00F000
        @ implementer 0x41, ARMv3 cores of the 7 series
        row     0x41007000, 0xFFF8FE00
        @ core 0x720: its cache writes through
        row     0x41807200, 0xFFFFFF00, mmu_caches_enable, mmu_caches_disable
        @ cores 0x74x and 0x94x: protection units
        row     0x41007400, 0xFF00FF00, mpu_740_caches_enable, mpu_740_caches_disable, mpu_740_caches_clean
        row     0x41009400, 0xFF00FF00, mpu_940_caches_enable, mpu_940_caches_disable, mpu_940_caches_clean
        @ core 0x926
        row     0x41069260, 0xFF0FFFF0, mmu_caches_enable, mmu_caches_disable, caches_clean_test_loop
        @ the rest of the 7 series
        row     0x00007000, 0x0000F000
        @ ARMv4 cores 0xA10, 0xA11 and 0xB11
        row     0x4401A100, 0xFFFFFFE0, mmu_caches_enable, mmu_caches_disable, caches_clean_by_reading
        row     0x6901B110, 0xFFFFFFF0, mmu_caches_enable, mmu_caches_disable, caches_clean_by_reading
        @ implementer 0x56: cores 0x69x, cores 0x8xx, and its other ARMv5TE cores
        row     0x56056900, 0xFFFFFF00, mmu_caches_enable, mmu_caches_disable, caches_clean_by_reading
        row     0x56158000, 0xFFFFF000, mmu_caches_enable, mmu_caches_disable, caches_clean_test_loop
        row     0x56050000, 0xFF0F0000, mmu_caches_enable, mmu_caches_disable, caches_clean_test_loop
        @ implementer 0x66, core 0x526
        row     0x66015261, 0xFF01FFF1, impl66_caches_enable, mmu_caches_disable, impl66_caches_clean
        @ ARMv4T, ARMv5TE, ARMv5TEJ
        row     0x00020000, 0x000F0000, mmu_caches_enable, mmu_caches_disable, caches_clean_by_reading
        row     0x00050000, 0x000F0000, mmu_caches_enable, mmu_caches_disable, caches_clean_by_reading
        row     0x00060000, 0x000F0000, mmu_caches_enable, mmu_caches_disable, caches_clean_test_loop
        @ ARMv6
        row     0x0007B000, 0x000FF000, mmu_caches_enable_unaligned, mmu_caches_disable, caches_clean_whole_unified
        @ the CPUID scheme: ARMv7 and later
        row     0x000F0000, 0x000F0000, cpuid_mmu_caches_enable, cpuid_mmu_caches_disable, cpuid_caches_clean_range
        @ anything else runs with the caches as they are; this row ends the search
        row     0x00000000, 0x00000000

        align_code 32

        code_section .cache.disable.entry

@ Switches the data cache and the MMU or protection unit off, and leaves the instruction cache's enable
@ bit alone. It writes nothing back: whatever is still dirty may be lost.
routine caches_disable
        mov     r3, #DISABLE_SLOT
        b       dispatch_cache_op
end_routine caches_disable

        code_section .cache.clean.entry

@ Makes memory hold what the data cache holds for [r0, r1), and drops stale instructions. The
@ processor's routine finds the range in r0 and r11; most write the whole cache back instead.
routine caches_clean_range
        mov     r3, #CLEAN_SLOT
        mov     r11, r1
        b       dispatch_cache_op
end_routine caches_clean_range
