@ The clean routines of the processors with an MMU. Each writes dirty lines back and invalidates them,
@ invalidates the instruction cache, and waits for the writes.
#include "arm/assembly.inc"
#include "cache/contract.inc"

@ For a processor without a cache type register: a 32 KiB cache with lines of 32 bytes.
DEFAULT_READ_WINDOW     = 2 * 0x8000
DEFAULT_LINE_SIZE       = 32
LONGEST_LINE_SIZE       = 64

.macro ctr_field register, ctr, shift, mask
        mov     \register, \ctr, lsr #\shift
        and     \register, \register, #\mask
.endm

        code_section .cache.clean

@ The CPUID scheme: line by line, unless the processor can do the whole cache in one operation.
@ In: r0 = start, r11 = end, r4.  Changes: r0 to r2, r10, r11.
routine cpuid_caches_clean_range
        allow_cp15_barriers r1
        mov     r10, #0
        tst     destination, #caches_off_bit
        bne     2f

        read_cp15 r1, ID_MMFR1
        tst     r1, #ID_MMFR1_L1HVD
        write_cp15 r10, CLEAN_INVALIDATE_DCACHE, ne
        bne     2f

        read_cp15 r1, CTR
        ctr_field r1, r1, CTR_DMINLINE_SHIFT, CTR_DMINLINE_MASK
        mov     r2, #4
        mov     r2, r2, lsl r1                  @ the line size
        sub     r1, r2, #1
        bic     r0, r0, r1

        @ Counting bytes down, rather than comparing addresses, is right for a range that straddles 2 GiB
        @ and for one that ends at 4 GiB.
        subs    r11, r11, r0
        beq     2f
1:      write_cp15 r0, DCCIMVAC
        add     r0, r0, r2
        subs    r11, r11, r2
        bhi     1b

2:      write_cp15 r10, CP15DSB
        write_cp15 r10, ICIALLU
        write_cp15 r10, CP15DSB
        write_cp15 r10, CP15ISB
        return
end_routine cpuid_caches_clean_range

@ ARMv6, where the cache may be split or unified.
@ In: r4.  Changes: r1.
routine caches_clean_whole_unified
        mov     r1, #0
        tst     destination, #caches_off_bit
        write_cp15 r1, CLEAN_INVALIDATE_DCACHE, eq
        write_cp15 r1, ICIALLU
        write_cp15 r1, CLEAN_INVALIDATE_UNIFIED_CACHE, eq
        write_cp15 r1, DRAIN_WRITE_BUFFER
        return
end_routine caches_clean_whole_unified

@ For processors that find their own dirty lines, a few at a time.
@ In: r4.  Changes: r1.
routine caches_clean_test_loop
        tst     destination, #caches_off_bit
        return  ne
1:      read_cp15 APSR_nzcv, TEST_CLEAN_INVALIDATE_DCACHE
        bne     1b
        mov     r1, #0
        write_cp15 r1, ICIALLU
        write_cp15 r1, DRAIN_WRITE_BUFFER
        return
end_routine caches_clean_test_loop

@ For processors that have no operation for it: reading other memory pushes the dirty lines out. The
@ window is twice the cache's size, since up to half of it may be in the cache already. It starts here
@ because this code is sure to be mapped cacheable.
@ In: r4; r9 = MIDR.  Changes: r1 to r3, r11.
routine caches_clean_by_reading
        tst     destination, #caches_off_bit
        return  ne
        mov     r2, #DEFAULT_READ_WINDOW
        mov     r11, #DEFAULT_LINE_SIZE
        read_cp15 r3, CTR
        cmp     r3, r9                          @ a missing ID register reads as the MIDR
        beq     1f

        ctr_field r1, r3, CTR_DSIZE_SHIFT, CTR_DSIZE_MASK
        mov     r2, #2 * 512
        mov     r2, r2, lsl r1
        tst     r3, #CTR_DM
        addne   r2, r2, r2, lsr #1
        ctr_field r1, r3, CTR_DLEN_SHIFT, CTR_DLEN_MASK
        mov     r11, #8
        mov     r11, r11, lsl r1

1:      bic     r1, pc, #LONGEST_LINE_SIZE - 1
        add     r2, r1, r2
2:      ldr     r3, [r1], r11
        cmp     r1, r2
        bne     2b

        mov     r1, #0
        write_cp15 r1, ICIALLU
        write_cp15 r1, INVALIDATE_DCACHE
        write_cp15 r1, DRAIN_WRITE_BUFFER
        return
end_routine caches_clean_by_reading

@ Implementer 0x66.
@ In: r4.  Changes: r1.
routine impl66_caches_clean
        tst     destination, #caches_off_bit
        return  ne
        mov     r1, #0
        write_cp15 r1, CLEAN_INVALIDATE_DCACHE
        write_cp15 r1, ICIALLU
        write_cp15 r1, DRAIN_WRITE_BUFFER
        return
end_routine impl66_caches_clean
