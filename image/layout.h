// The sizes and distances that the linker script, the start-up code and the UEFI side agree on.
#pragma once

#include "arm/constant.h"

CONSTANT header_page_size = 0x1000;
CONSTANT pe_section_alignment = 0x1000;
CONSTANT pe_file_alignment = 0x200;

CONSTANT startup_stack_size = 0x1000;
CONSTANT decompressor_heap_size = 0x10000;

// The kernel goes this far above the start of usable RAM, with the section table directly below it.
CONSTANT kernel_offset = 0x8000;
CONSTANT section_table_size = 0x4000;

// The table maps this much as RAM, from about its own address up.
CONSTANT ram_window_size = 0x10000000;

// A moved image starts at the kernel's end plus the gap, rounded down to the alignment.
CONSTANT self_move_gap = 0x900;
CONSTANT self_move_alignment = 0x100;

// On the UEFI road the kernel's memory is reserved from the firmware. The reservation starts a little
// above the kernel's base, early enough to hold the section table.
CONSTANT reservation_offset = 0x3000;
CONSTANT reservation_size = 0x2000000;
CONSTANT uefi_kernel_size_limit = reservation_offset + reservation_size - kernel_offset;
