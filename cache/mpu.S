@ Processors with a protection unit need no table: region 7, which outranks the others, is laid over the
@ whole address space. The 0x94x cores have an instruction side and a data side, the 0x74x cores one
@ side and one cache.
#include "arm/assembly.inc"
#include "cache/contract.inc"

REGION_ALL_OF_MEMORY    = (31 << 1) | 1         @ base 0, 2^(31 + 1) bytes, enabled
ONLY_REGION_7           = 1 << 7                @ one bit for each region
REGION_7_FULL_ACCESS    = 3 << 14               @ two bits for each region

@ How the 0x94x cores name a data-cache entry
SEGMENT_STEP            = 1 << 5
LAST_SEGMENT            = 7 << 5
INDEX_STEP              = 1 << 26
LAST_INDEX              = 63 << 26

        code_section .cache.enable

@ Changes: r0.
routine mpu_940_caches_enable
        mov     r0, #REGION_ALL_OF_MEMORY
        write_cp15 r0, MPU_DATA_REGION_7
        write_cp15 r0, MPU_INSTRUCTION_REGION_7
        mov     r0, #ONLY_REGION_7
        write_cp15 r0, MPU_DATA_CACHEABLE
        write_cp15 r0, MPU_INSTRUCTION_CACHEABLE
        write_cp15 r0, MPU_DATA_BUFFERABLE
        mov     r0, #REGION_7_FULL_ACCESS
        write_cp15 r0, MPU_INSTRUCTION_ACCESS
        write_cp15 r0, MPU_DATA_ACCESS

        mov     r0, #0
        write_cp15 r0, DRAIN_WRITE_BUFFER
        write_cp15 r0, ICIALLU
        write_cp15 r0, INVALIDATE_DCACHE

        read_cp15 r0, SCTLR
        orr     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W | SCTLR_D
        orr     r0, r0, #SCTLR_I
        write_cp15 r0, SCTLR

        mov     r0, #0
        write_cp15 r0, ICIALLU
        write_cp15 r0, INVALIDATE_DCACHE
        return
end_routine mpu_940_caches_enable

@ Changes: r0.
routine mpu_740_caches_enable
        mov     r0, #REGION_ALL_OF_MEMORY
        write_cp15 r0, MPU_DATA_REGION_7
        mov     r0, #ONLY_REGION_7
        write_cp15 r0, MPU_DATA_CACHEABLE
        write_cp15 r0, MPU_DATA_BUFFERABLE
        mov     r0, #REGION_7_FULL_ACCESS
        write_cp15 r0, MPU_DATA_ACCESS

        mov     r0, #0
        write_cp15 r0, INVALIDATE_UNIFIED_CACHE

        read_cp15 r0, SCTLR
        orr     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        write_cp15 r0, SCTLR

        mov     r0, #0
        write_cp15 r0, INVALIDATE_UNIFIED_CACHE
        return
end_routine mpu_740_caches_enable

        code_section .cache.disable

@ Switches the protection unit and the data cache off; the regions stay as they are.
@ Changes: r0.
routine mpu_940_caches_disable
        read_cp15 r0, SCTLR
        bic     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        write_cp15 r0, SCTLR
        mov     r0, #0
        write_cp15 r0, DRAIN_WRITE_BUFFER
        write_cp15 r0, INVALIDATE_DCACHE
        write_cp15 r0, ICIALLU
        return
end_routine mpu_940_caches_disable

@ Switches the protection unit and the cache off; the regions stay as they are.
@ Changes: r0.
routine mpu_740_caches_disable
        read_cp15 r0, SCTLR
        bic     r0, r0, #SCTLR_M | SCTLR_C | SCTLR_W
        write_cp15 r0, SCTLR
        mov     r0, #0
        write_cp15 r0, INVALIDATE_UNIFIED_CACHE
        return
end_routine mpu_740_caches_disable

        code_section .cache.clean

@ Writes the whole data cache back, entry by entry.
@ In: r4.  Changes: r1 to r3.
routine mpu_940_caches_clean
        tst     destination, #caches_off_bit
        return  ne
        mov     r1, #LAST_SEGMENT
1:      orr     r3, r1, #LAST_INDEX
2:      write_cp15 r3, CLEAN_INVALIDATE_DCACHE_ENTRY
        subs    r3, r3, #INDEX_STEP
        bhs     2b
        subs    r1, r1, #SEGMENT_STEP
        bhs     1b

        mov     r2, #0
        write_cp15 r2, ICIALLU
        write_cp15 r2, DRAIN_WRITE_BUFFER
        return
end_routine mpu_940_caches_clean

@ This cache writes through, so there is nothing to write back.
@ In: r4.  Changes: r1.
routine mpu_740_caches_clean
        tst     destination, #caches_off_bit
        return  ne
        mov     r1, #0
        write_cp15 r1, INVALIDATE_UNIFIED_CACHE
        return
end_routine mpu_740_caches_clean
