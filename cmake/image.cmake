# Everything of the image but the kernel. scripts/make_image.py adds that and does the final link,
# from the recipe that this file leaves in the build tree.

set(KESTU_KERNEL_FIGURE 0 CACHE STRING "Word 3 of the size table: a figure for boot loaders, supplied with the kernel")
if(NOT KESTU_KERNEL_FIGURE MATCHES "^(0|[1-9][0-9]*|0x[0-9A-Fa-f]+)$" OR KESTU_KERNEL_FIGURE GREATER 4294967295)
  message(FATAL_ERROR "KESTU_KERNEL_FIGURE must be a decimal or hexadecimal number of up to 32 bits.")
endif()

add_library(hand_written OBJECT
  cache/clean.S
  cache/dispatch.S
  cache/mmu.S
  cache/mpu.S
  image/header.S
  image/size_table.S
  startup/entry.S
  startup/hyp_shim.S
  startup/kernel_entry.S
  startup/uefi_handoff.S)
set_source_files_properties(image/size_table.S PROPERTIES COMPILE_DEFINITIONS KERNEL_FIGURE=${KESTU_KERNEL_FIGURE})

add_library(runtime STATIC
  arm/cpu.S
  runtime/string.cpp)
# The compiler must not recognise the loop in memset and turn it into a call of memset.
target_compile_options(runtime PRIVATE -fno-tree-loop-distribute-patterns)

# The decompression side alone runs after the fix-up, and reaches its variables through the GOT.
target_compile_options(decompress PRIVATE -fno-pie -fpic)

# At -Os a division by a constant would be a call of the division routine.
set_source_files_properties(uefi/text/digits.cpp PROPERTIES COMPILE_OPTIONS -O1)
target_compile_options(uefi PRIVATE -include ${PROJECT_SOURCE_DIR}/runtime/hidden.h)

# Nearly all of a boot is spent in these three files, so they alone are compiled for speed. The flags
# were chosen with `make bench`. Scheduling before register allocation spills the range decoder's state;
# the tuning only changes which ARMv4 instructions are preferred.
set_source_files_properties(${xz_embedded}/xz_dec_lzma2.c PROPERTIES COMPILE_OPTIONS
  "-O3;-mtune=cortex-a15;-fno-schedule-insns;-fgcse-sm;-fno-tree-sink;-fno-tree-vectorize;-fno-unswitch-loops")
set_source_files_properties(${xz_embedded}/xz_dec_bcj.c PROPERTIES COMPILE_OPTIONS
  "-O2;-funroll-loops;--param=max-unroll-times=4")
set_source_files_properties(decompress/crc32.cpp PROPERTIES COMPILE_OPTIONS -O2)

add_custom_command(
  OUTPUT image.ld
  COMMAND ${CMAKE_C_COMPILER} -E -P -undef -x c -I ${PROJECT_SOURCE_DIR} -MD -MF image.ld.d -MT image.ld
          ${PROJECT_SOURCE_DIR}/image/image.ld -o image.ld
  DEPENDS image/image.ld
  DEPFILE image.ld.d
  VERBATIM)
add_custom_target(linker_script ALL DEPENDS image.ld)

# libgcc's division routine returns with BX, which --fix-v4bx turns into an ARMv4 instruction.
set(bare_link_options -nostdlib -Wl,--gc-sections,--fix-v4bx,--fatal-warnings,--no-warn-rwx-segments)

separate_arguments(machine_options UNIX_COMMAND "${CMAKE_C_FLAGS}")
set(link_command
  ${CMAKE_C_COMPILER} ${machine_options} ${bare_link_options} -Wl,--emit-relocs -T ${CMAKE_BINARY_DIR}/image.ld
  $<JOIN:$<TARGET_OBJECTS:hand_written>,\n>
  -Wl,--start-group
  $<TARGET_FILE:uefi> $<TARGET_FILE:startup> $<TARGET_FILE:decompress> $<TARGET_FILE:xz_embedded>
  $<TARGET_FILE:fdt> $<TARGET_FILE:runtime>
  -Wl,--end-group -lgcc)
list(JOIN link_command "\n" link_command)
file(GENERATE OUTPUT link_command.txt CONTENT "${link_command}\n")

# Builds `name`.bin, a raw program that runs at any address.
function(add_raw_program name)
  add_executable(${name} ${ARGN})
  set(script ${PROJECT_SOURCE_DIR}/demo/raw_program.ld)
  set_target_properties(${name} PROPERTIES SUFFIX .elf LINK_DEPENDS ${script})
  target_link_options(${name} PRIVATE ${bare_link_options} -T ${script})
  add_custom_command(TARGET ${name} POST_BUILD
    COMMAND ${CMAKE_OBJCOPY} -O binary ${name}.elf ${name}.bin BYPRODUCTS ${name}.bin VERBATIM)
endfunction()
