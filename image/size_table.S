@ Tells a boot loader how much room the boot needs. It is a list of tags, each led by its own length
@ in words. The image itself never reads it.
#include "image/layout.h"

        .section .size_table, "a", %progbits
        .balign 4

        .global size_table
        .type   size_table, %object
size_table:
        .word   (1f - size_table) / 4
        .ascii  "VQTR"
        .word   decompressed_size_word
        .word   KERNEL_FIGURE           @ the build setting KESTU_KERNEL_FIGURE
        .word   kernel_offset
        .word   decompressor_heap_size
1:      .word   0                       @ end of the list
        .size   size_table, . - size_table
