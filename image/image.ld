/*
 * The image is linked at 0, so that every address is also an offset into the file, and runs at any
 * multiple of 32. The rules that need a look at the relocations or the code are in
 * scripts/link_rules.py; the others are asserted at the end of this file.
 */
#include "image/layout.h"

ENTRY(boot_image_header)

SECTIONS {
  .header 0 : { KEEP(*(.header)) }

  /* The hand-written code. Its order is part of the design: see the assertions. */
  .startup : {
    KEEP(*(.startup.path))
    KEEP(*(.cache.enable))
    . = ALIGN(32);
    handoff_stretch_begin = .;
    KEEP(*(.cache.dispatch))
    KEEP(*(.cache.disable.entry)) KEEP(*(.cache.disable))
    KEEP(*(.cache.clean.entry)) KEEP(*(.cache.clean))
    self_move_code_end = .;
    KEEP(*(.startup.kernel_entry))
    KEEP(*(.startup.uefi_handoff))
    handoff_stretch_end = .;
    KEEP(*(.startup.hyp_shim))
  }

  .text : { *(.text .text.*) }

  .rodata : {
    *(.size_table)
    *(.rodata .rodata.*)
  }

  .payload : { *(.payload) }

  .data ALIGN(pe_section_alignment) : {
    got_begin = .;
    *(.got)
    got_limit = .;
    *(.got.plt)
    *(.data .data.*)
    *libuefi.a:(.bss .bss.*) /* they are in use long before anything is cleared */
    . = ALIGN(pe_file_alignment);
    image_data_end = .;
  }

  /* The file ends here; the rest exists in memory only. */
  .bss (NOLOAD) : {
    bss_begin = .;
    *libdecompress.a:(.bss .bss.*)
    . = ALIGN(8);
    bss_end = .;
  }

  .stack (NOLOAD) : {
    . += startup_stack_size;
    stack_top = .;
  }

  .heap (NOLOAD) : {
    decompressor_heap = .;
    . += decompressor_heap_size;
  }

  .stray_bss (NOLOAD) : { *(.bss .bss.* COMMON) }
  .constructors : { KEEP(*(.preinit_array .init_array .init_array.* .ctors .ctors.*)) }

  /DISCARD/ : { *(.ARM.exidx* .ARM.extab*) }
}

/*
 * With the kernel's address between the running code and this limit, the section table could land
 * on the image, its stack or its heap. The limit leaves a megabyte for the last two.
 */
early_cache_limit = bss_end + 0x100000 + section_table_size - 8;

/* The PE image takes in the stack and the heap, so that the firmware allocates them with it. */
pe_data_address = ADDR(.data);
pe_text_size = ADDR(.data) - ADDR(.startup);
pe_data_raw_size = SIZEOF(.data);
pe_image_size = ALIGN(ADDR(.heap) + SIZEOF(.heap), pe_file_alignment);
pe_data_virtual_size = pe_image_size - ADDR(.data);

ASSERT(boot_entry == header_page_size, "boot_entry must follow the header page directly")
ASSERT(choose_kernel_address % 32 == 0, "choose_kernel_address must start on a 32-byte boundary")
ASSERT(size_table == ADDR(.rodata), "size_table must open the read-only data")
ASSERT(kernel_payload % 4 == 0 && decompressed_size_word % 4 == 0, "the payload must be word-aligned")

ASSERT(self_move_code_end <= fixup_and_decompress + self_move_gap - (self_move_alignment - 1),
       "the self-move could overwrite cache code that it still runs: the clean routines must end within 0x801 bytes of fixup_and_decompress")

ASSERT(dispatch_cache_op == handoff_stretch_begin && uefi_handoff_end == handoff_stretch_end,
       "the stretch of cache code that uefi_handoff writes back must begin with dispatch_cache_op and end with uefi_handoff")
ASSERT(leave_for_kernel < dispatch_cache_op && dispatch_cache_op < caches_disable &&
       caches_disable < caches_clean_range && caches_clean_range < hyp_kernel_entry_vectors &&
       hyp_kernel_entry_vectors < branch_to_kernel && branch_to_kernel < uefi_handoff,
       "leave_for_kernel, the dispatcher, the disable, clean and kernel-entry code and uefi_handoff must lie in that order")
ASSERT(caches_disable % 32 == 0, "caches_disable must start on a 32-byte boundary")
ASSERT(mmu_switch_block % 32 == 0, "the instructions that switch the MMU on must share one 32-byte line")
ASSERT(hyp_shim_vectors % 32 == 0 && hyp_kernel_entry_vectors % 32 == 0,
       "a HYP vector table must start on a 32-byte boundary")

ASSERT(got_begin == ADDR(.data), "the GOT must open .data")
ASSERT(bss_begin == image_data_end, "the zero-initialised data must begin where the file ends")
ASSERT(stack_top % 8 == 0, "stack_top must be 8-byte aligned, as the procedure-call standard asks")
ASSERT(decompressor_heap == stack_top, "decompressor_heap must lie directly above the stack")
ASSERT(SIZEOF(.stray_bss) == 0, "only decompress/ may have zero-initialised variables: they are cleared just before it runs")
ASSERT(SIZEOF(.constructors) == 0, "nothing runs static constructors: give the variable a constant initialiser")
