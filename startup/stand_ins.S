@ Holds the place of the UEFI side, which is still to be written.
#include "arm/assembly.inc"

.macro stand_in section, name, alignment=4
        code_section \section
        align_code \alignment
routine \name
        return
end_routine \name
.endm

        stand_in .startup.uefi_handoff, uefi_handoff
        .global uefi_handoff_end
uefi_handoff_end:

        code_section .text.start_from_uefi
routine start_from_uefi
        mov     r0, #0x80000003         @ EFI_UNSUPPORTED
        return
end_routine start_from_uefi
