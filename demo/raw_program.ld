/* A raw program that is entered at its first byte, runs at any address and never writes to itself. */
ENTRY(start)

SECTIONS {
  .text 0 : {
    KEEP(*(.start))
    *(.text .text.*)
    *(.rodata .rodata.*)
  }
  .variables : { *(.got .data .data.* .bss .bss.* COMMON) }
  /DISCARD/ : { *(.ARM.exidx* .ARM.extab*) }
}

ASSERT(SIZEOF(.variables) == 0, "a raw program can have no variables, no GOT and no tables of pointers")
