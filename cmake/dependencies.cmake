# libfdt and XZ Embedded, as the targets `fdt` and `xz_embedded`. Both are compiled unmodified.

set(KESTU_LIBFDT_DIR "" CACHE PATH "Folder with libfdt's sources and headers; empty to download them")
set(KESTU_XZ_EMBEDDED_DIR "" CACHE PATH "Folder with XZ Embedded's sources and headers; empty to download them")

# The tests use the same copies as the image.
if(NOT CMAKE_CROSSCOMPILING)
  load_cache(${CMAKE_BINARY_DIR}/../arm READ_WITH_PREFIX "" KESTU_LIBFDT_DIR KESTU_XZ_EMBEDDED_DIR)
endif()

# Sets `result` to a folder with the library's files: the one that the user named in VARIABLE, or else
# one filled from the FOLDERS of the tarball FILE in the Debian source package PACKAGE.
function(provide_sources result)
  cmake_parse_arguments(PARSE_ARGV 1 the "" "LIBRARY;VARIABLE;HEADER;PACKAGE;FILE;SHA256" "FOLDERS")

  if(${the_VARIABLE})
    if(NOT EXISTS "${${the_VARIABLE}}/${the_HEADER}")
      message(FATAL_ERROR "${the_VARIABLE} is ${${the_VARIABLE}}, but there is no ${the_HEADER} in it.")
    endif()
    set(${result} "${${the_VARIABLE}}" PARENT_SCOPE)
    return()
  endif()

  # Beside the build tree, so that the image's and the tests' trees share one download.
  cmake_path(SET folder NORMALIZE "${CMAKE_BINARY_DIR}/../dependencies/${result}")
  set(${result} "${folder}" PARENT_SCOPE)
  if(EXISTS "${folder}")
    return()
  endif()

  message(NOTICE "Fetching ${the_LIBRARY} from the Debian source package ${the_PACKAGE}")
  set(scratch "${folder}.download")
  file(REMOVE_RECURSE "${scratch}")
  execute_process(COMMAND "${PROJECT_SOURCE_DIR}/scripts/download-package.sh" source ${the_PACKAGE} "${scratch}")
  set(problem "could not be downloaded")
  if(EXISTS "${scratch}/${the_FILE}")
    file(SHA256 "${scratch}/${the_FILE}" digest)
    set(problem "arrived with the SHA-256 ${digest}")
  endif()
  if(NOT digest STREQUAL the_SHA256)
    file(REMOVE_RECURSE "${scratch}")
    message(FATAL_ERROR
      "${the_LIBRARY} comes from ${the_FILE} (SHA-256 ${the_SHA256}) in the Debian source package "
      "${the_PACKAGE}, which ${problem}. To use a local copy of the library instead, run\n"
      "  make CMAKE_FLAGS=-D${the_VARIABLE}=<folder with ${the_HEADER}>")
  endif()

  list(TRANSFORM the_FOLDERS REPLACE "(.+)" "*/\\1/*.[ch]")
  file(MAKE_DIRECTORY "${scratch}/unpacked")
  execute_process(
    COMMAND tar --extract --file ../${the_FILE} --no-same-owner --transform "s,.*/,,"
                --wildcards --no-wildcards-match-slash ${the_FOLDERS}
    WORKING_DIRECTORY "${scratch}/unpacked" COMMAND_ERROR_IS_FATAL ANY)
  file(RENAME "${scratch}/unpacked" "${folder}")
  file(REMOVE_RECURSE "${scratch}")
endfunction()

provide_sources(libfdt
  LIBRARY libfdt VARIABLE KESTU_LIBFDT_DIR HEADER libfdt.h
  PACKAGE arm-trusted-firmware FILE arm-trusted-firmware_2.8.0+dfsg.orig.tar.xz
  SHA256 a4ecc35e0b893fe8682c075fc1bdb858de87e4cb18fbed9a1597e2c9f6d320de
  FOLDERS lib/libfdt include/lib/libfdt)

provide_sources(xz_embedded
  LIBRARY "XZ Embedded" VARIABLE KESTU_XZ_EMBEDDED_DIR HEADER xz.h
  PACKAGE busybox FILE busybox_1.35.0.orig.tar.bz2
  SHA256 faeeb244c35a348a334f4a59e44626ee870fb07b6884d68c10ae8bc19f83a694
  FOLDERS archival/libarchive/unxz)

add_library(fdt STATIC
  ${libfdt}/fdt.c ${libfdt}/fdt_empty_tree.c ${libfdt}/fdt_ro.c ${libfdt}/fdt_rw.c ${libfdt}/fdt_sw.c
  ${libfdt}/fdt_wip.c)
target_include_directories(fdt SYSTEM PUBLIC ${libfdt})

add_library(xz_embedded STATIC
  ${xz_embedded}/xz_dec_bcj.c ${xz_embedded}/xz_dec_lzma2.c ${xz_embedded}/xz_dec_stream.c)
target_include_directories(xz_embedded SYSTEM PUBLIC ${xz_embedded})
target_compile_definitions(xz_embedded PRIVATE
  XZ_DEC_SINGLE XZ_DEC_ARM NOINLINE= malloc=heap_alloc free=heap_release)
