@ The header page: 64 bytes that are a boot loader's header, a DOS header and code all at once,
@ then the PE/COFF header for UEFI firmware. Nothing in the image reads it.
#include "arm/assembly.inc"
#include "image/layout.h"

BOOT_IMAGE_MAGIC                = 0x016F2818
ENDIANNESS_WORD                 = 0x04030201
SIZE_TABLE_MARKER               = 0x45454545
A32_NOP_HINT                    = 0xE320F000

IMAGE_FILE_MACHINE_ARMTHUMB_MIXED = 0x01C2
IMAGE_FILE_EXECUTABLE_IMAGE     = 0x0002
IMAGE_FILE_LINE_NUMS_STRIPPED   = 0x0004
IMAGE_FILE_32BIT_MACHINE        = 0x0100
IMAGE_FILE_DEBUG_STRIPPED       = 0x0200
IMAGE_NT_OPTIONAL_HDR32_MAGIC   = 0x010B
IMAGE_SUBSYSTEM_EFI_APPLICATION = 10
IMAGE_SCN_CNT_CODE              = 0x00000020
IMAGE_SCN_CNT_INITIALIZED_DATA  = 0x00000040
IMAGE_SCN_MEM_EXECUTE           = 0x20000000
IMAGE_SCN_MEM_READ              = 0x40000000
IMAGE_SCN_MEM_WRITE             = 0x80000000

DATA_DIRECTORIES                = 6

        code_section .header

        .global boot_image_header
boot_image_header:
        eor     r5, r5, #0x4D000        @ its first two bytes spell "MZ"
        eor     r5, r5, #0x4D000        @ and this gives r5 its value back
        .rept   6
        mov     r0, r0
        .endr
        b       boot_entry

        .word   BOOT_IMAGE_MAGIC
        .word   0                       @ start and end: a loader copies end - start bytes
        .word   image_data_end
        .word   ENDIANNESS_WORD
        .word   SIZE_TABLE_MARKER
        .word   size_table
        .word   pe_coff_header - boot_image_header      @ e_lfanew

pe_coff_header:
        .ascii  "PE\0\0"
        .short  IMAGE_FILE_MACHINE_ARMTHUMB_MIXED       @ Machine: any 32-bit ARM code
        .short  2                                       @ NumberOfSections
        .word   0                                       @ TimeDateStamp
        .word   0, 0                                    @ PointerToSymbolTable, NumberOfSymbols
        .short  .Lsections - .Loptional_header          @ SizeOfOptionalHeader
        @ There are no relocations, yet they are not marked as stripped: that would tie the image to
        @ its ImageBase.
        .short  IMAGE_FILE_EXECUTABLE_IMAGE | IMAGE_FILE_LINE_NUMS_STRIPPED | \
                IMAGE_FILE_32BIT_MACHINE | IMAGE_FILE_DEBUG_STRIPPED

.Loptional_header:
        .short  IMAGE_NT_OPTIONAL_HDR32_MAGIC
        .byte   2, 20                                   @ linker version
        .word   pe_text_size                            @ SizeOfCode
        .word   pe_data_virtual_size                    @ SizeOfInitializedData
        .word   0                                       @ SizeOfUninitializedData
        .word   start_from_uefi                         @ AddressOfEntryPoint
        .word   header_page_size                        @ BaseOfCode
        .word   pe_data_address                         @ BaseOfData
        .word   0                                       @ ImageBase
        .word   pe_section_alignment
        .word   pe_file_alignment
        .short  0, 0                                    @ operating-system version
        .short  3, 0                                    @ image version
        .short  0, 0                                    @ subsystem version
        .word   0                                       @ Win32VersionValue
        .word   pe_image_size                           @ SizeOfImage
        .word   header_page_size                        @ SizeOfHeaders
        .word   0                                       @ CheckSum
        .short  IMAGE_SUBSYSTEM_EFI_APPLICATION
        .short  0                                       @ DllCharacteristics
        .word   0, 0, 0, 0                              @ stack and heap, reserved and committed
        .word   0                                       @ LoaderFlags
        .word   DATA_DIRECTORIES                        @ all empty; signing fills the fifth
        .space  DATA_DIRECTORIES * 8

@ A section lies in the file at the offset that is also its address.
.macro pe_section name, address, virtual_size, raw_size, characteristics:vararg
1:      .ascii  "\name"
        .org    1b + 8
        .word   \virtual_size, \address, \raw_size, \address
        .word   0, 0                                    @ no relocations and no line numbers
        .short  0, 0
        .word   \characteristics
.endm

.Lsections:
        pe_section .text, header_page_size, pe_text_size, pe_text_size, \
                IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE | IMAGE_SCN_MEM_READ
        pe_section .data, pe_data_address, pe_data_virtual_size, pe_data_raw_size, \
                IMAGE_SCN_CNT_INITIALIZED_DATA | IMAGE_SCN_MEM_READ | IMAGE_SCN_MEM_WRITE

        .word   A32_NOP_HINT, A32_NOP_HINT
        .org    header_page_size, 0
