#!/usr/bin/env python3
"""Counts the instructions from the image's entry to the kernel's, and measures the image's sizes."""

import argparse
import os
import struct
import subprocess
import sys
import tempfile
from pathlib import Path

from elf import Elf
from make_image import MIB, PROJECT, Failure, link, read_kernel, run

# Real linked A32 code of a kernel's size.
SAMPLE_PACKAGE = "libllvm14"
SAMPLE_LIBRARY = "usr/lib/arm-linux-gnueabi/libLLVM-14.so.1"
SAMPLE_SIZE = 25_789_880

RAM_BASE, RAM_SIZE = 0x40000000, 512 * MIB
KERNEL_ADDRESS = 0x50008000
IMAGE_ADDRESS = 0x56000000  # in the kernel's 128 MiB, and far enough above it to stay put
JUMP_TO_NEXT_WORD = 0xE51FF004  # ldr pc, [pc, #-4]
PAINT = b"\xa5"

# With -icount shift=0 an instruction takes 1 ns, and the counter ticks every 16.
INSTRUCTIONS_PER_TICK = 16


def fetch_sample(path, scratch):
    print(f"Fetching the sample from Debian's armel package {SAMPLE_PACKAGE}", flush=True)
    failure = "the sample could not be fetched; name a file of A32 code with KERNEL="
    run([PROJECT / "scripts/download-package.sh", "armel", SAMPLE_PACKAGE, scratch], failure)
    run(["dpkg-deb", "--extract", next(scratch.glob("*.deb")), scratch / "package"], failure)

    library = scratch / "package" / SAMPLE_LIBRARY
    text = next(section for section in Elf(library).sections if section.name == ".text")
    path.write_bytes(library.read_bytes()[text.offset :][:SAMPLE_SIZE])


def boot(elf, image, scratch):
    """Returns the counter at the kernel's entry, and the image's memory as the boot left it."""
    size = elf["pe_image_size"].address
    (scratch / "loader").write_bytes(struct.pack("<II", JUMP_TO_NEXT_WORD, IMAGE_ADDRESS))
    with open(scratch / "ram", "w+b", buffering=0) as ram:
        ram.truncate(RAM_SIZE)
        ram.seek(IMAGE_ADDRESS - RAM_BASE)
        ram.write(image.ljust(size, PAINT))

        qemu = (
            "qemu-system-arm -M virt,highmem=off,memory-backend=ram -cpu cortex-a15 -icount shift=0,sleep=off"
            f" -m {RAM_SIZE}B -object memory-backend-file,id=ram,share=on,size={RAM_SIZE},mem-path=ram"
            " -nic none -display none -serial none -monitor none -semihosting -kernel loader"
        )
        run(["timeout", "600", *qemu.split()], "the boot did not reach the kernel", cwd=scratch, stdin=subprocess.DEVNULL)

        ram.seek(KERNEL_ADDRESS - 8 - RAM_BASE)
        (ticks,) = struct.unpack("<Q", ram.read(8))
        ram.seek(IMAGE_ADDRESS - RAM_BASE)
        return ticks, ram.read(size)


def bench(objects, sample, scratch):
    kernel = (objects / "bench/counter.bin").read_bytes() + read_kernel(sample)
    if KERNEL_ADDRESS + len(kernel) > IMAGE_ADDRESS:
        raise Failure(f"the benchmark takes up to {(IMAGE_ADDRESS - KERNEL_ADDRESS) // MIB} MiB")

    elf, image = link(objects, kernel, scratch)
    ticks, memory = boot(elf, image, scratch)

    def between(begin, end):
        return memory[elf[begin].address : elf[end].address]

    instructions = ticks * INSTRUCTIONS_PER_TICK
    figures = {
        "decoded bytes": f"{len(kernel):,}",
        "instructions from entry to kernel": f"{instructions:,}",
        "instructions for each decoded byte": f"{instructions / len(kernel):.2f}",
        "payload bytes": f"{len(between('payload_begin', 'payload_end')):,}",
        "bytes before the payload": f"{elf['payload_begin'].address:,}",
        "deepest use of the start-up stack": f"{len(between('bss_end', 'stack_top').lstrip(PAINT)):,}",
        "heap in use while decoding": f"{len(between('decompressor_heap', 'pe_image_size').rstrip(PAINT)):,}",
    }
    for name, figure in figures.items():
        print(f"{name:<36}{figure:>15}")


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--objects", type=Path, required=True, help="the cross build tree")
    parser.add_argument("sample", nargs="?", type=os.path.expanduser, help="A32 code to decode; by default a large sample is fetched")
    options = parser.parse_args()
    try:
        with tempfile.TemporaryDirectory() as scratch:
            sample = options.sample or options.objects / "bench/sample.bin"
            if not options.sample and not sample.exists():
                fetch_sample(sample, Path(scratch))
            bench(options.objects, sample, Path(scratch))
    except Failure as failure:
        sys.exit(f"error: {failure}")


if __name__ == "__main__":
    main()
