@ An image entered in HYP mode does its work in SVC mode. It leaves this hypervisor behind, whose only
@ purpose is to offer a way back.
@
@ hyp_call_contract: HVC #0 from SVC mode, with the service in r0 and its argument in r1. The result
@ comes back in r0; r1 may change, and every other register is preserved.
#include "startup/state.inc"

SERVICE_SET_VECTOR_BASE = 0
SERVICE_BRANCH          = 1
NO_SUCH_SERVICE         = 0x0BADCA11

        code_section .startup.hyp_shim

        hyp_vector_table hyp_shim_vectors, ., hyp_shim_service
.Lno_such_service:
        .word   NO_SUCH_SERVICE

@ Serves hyp_call_contract. With every trap off, nothing but an HVC can arrive here.
routine hyp_shim_service
        cmp     r0, #SERVICE_BRANCH
        moveq   pc, r1
        cmp     r0, #SERVICE_SET_VECTOR_BASE
        write_cp15 r1, HVBAR, eq
        ldrne   r0, .Lno_such_service
        armv7   eret
end_routine hyp_shim_service

@ In HYP mode, installs the shim and makes HYP mode invisible from SVC mode. Otherwise does nothing.
@ Changes: r4, r7.
routine hyp_shim_setup
        test_hyp_mode cpsr, r4
        return  ne

        adr     r7, hyp_shim_vectors
        write_cp15 r7, HVBAR

        mov     r7, #0
        write_cp15 r7, HCR
        write_cp15 r7, HCPTR
        write_cp15 r7, HSTR
        write_cp15 r7, HSCTLR

        read_cp15 r7, HDCR
        and     r7, r7, #HDCR_HPMN
        write_cp15 r7, HDCR

        @ Whoever ran in HYP mode had no reason to set SVC mode's control register up.
        read_cp15 r7, SCTLR
        orr     r7, r7, #SCTLR_CP15BEN
        bic     r7, r7, #SCTLR_ITD | SCTLR_SED
        bic     r7, r7, #SCTLR_WXN | SCTLR_UWXN
        write_cp15 r7, SCTLR

        @ SVC mode reads these in place of the real ones, and the cache code goes by the MIDR.
        read_cp15 r7, MIDR
        write_cp15 r7, VPIDR
        read_cp15 r7, MPIDR
        write_cp15 r7, VMPIDR

        read_cp15 r7, ID_PFR1
        tst     r7, #ID_PFR1_GIC
        return  eq
        read_cp15 r7, ICC_HSRE
        orr     r7, r7, #ICC_HSRE_SRE | ICC_HSRE_ENABLE
        write_cp15 r7, ICC_HSRE
        armv7   isb
        read_cp15 r7, ICC_HSRE                  @ secure firmware may hold SRE at zero
        tst     r7, #ICC_HSRE_SRE
        mov     r7, #0
        write_cp15 r7, ICH_HCR, ne
        return
end_routine hyp_shim_setup

.macro hyp_call service
        mov     r1, r0
        mov     r0, #\service
        armv7   hvc 0
        return
.endm

@ Makes r0 the HYP vector base.
@ Out: r0 = 0.  Changes: r1.
routine hyp_request_vector_base
        hyp_call SERVICE_SET_VECTOR_BASE
end_routine hyp_request_vector_base

@ Goes on at r0 in HYP mode.
@ Changes: r0, r1.
routine hyp_request_branch
        hyp_call SERVICE_BRANCH
end_routine hyp_request_branch
