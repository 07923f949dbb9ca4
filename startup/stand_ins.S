@ Holds the places of the cache code, the HYP shim and the UEFI side, which are still to be written.
#include "arm/assembly.inc"

.macro stand_in section, name, alignment=4
        code_section \section
        align_code \alignment
routine \name
        return
end_routine \name
.endm

        stand_in .cache.enable, caches_enable
        stand_in .cache.dispatch, dispatch_cache_op, 32
        stand_in .cache.disable.entry, caches_disable, 32
        stand_in .cache.clean.entry, caches_clean_range
        stand_in .cache.clean, hyp_kernel_entry_vectors, 32
        stand_in .startup.hyp_shim, hyp_shim_vectors, 32
        stand_in .startup.hyp_shim, hyp_shim_setup
        stand_in .startup.hyp_shim, hyp_request_vector_base
        stand_in .startup.uefi_handoff, uefi_handoff
        .global uefi_handoff_end
uefi_handoff_end:

        code_section .text.start_from_uefi
routine start_from_uefi
        mov     r0, #0x80000003         @ EFI_UNSUPPORTED
        return
end_routine start_from_uefi
