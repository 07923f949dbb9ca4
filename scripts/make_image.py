#!/usr/bin/env python3
"""Wraps a raw kernel into a boot image: compresses it, links it with the image's code, checks the link."""

import argparse
import lzma
import os
import stat
import subprocess
import sys
import tempfile
from pathlib import Path

import link_rules
from elf import Elf

PROJECT = Path(__file__).resolve().parent.parent
MIB = 1 << 20
SIZE_WORD_LIMIT = 1 << 32


class Failure(Exception):
    pass


def read_kernel(path):
    try:
        with open(path, "rb") as file:
            too_large = os.fstat(file.fileno()).st_size >= SIZE_WORD_LIMIT
            kernel = b"" if too_large else file.read()
    except OSError as error:
        raise Failure(f"cannot read the kernel '{path}': {error.strerror}") from None
    if too_large or len(kernel) >= SIZE_WORD_LIMIT:
        raise Failure(f"the kernel '{path}' is too large: it must be under 4 GiB")
    if not kernel:
        raise Failure(f"the kernel '{path}' is empty")
    return kernel


def compress(kernel):
    """One .xz stream of one block, with the only check and filters that the image's decoder knows."""
    if len(kernel) >= MIB:
        print(f"Compressing {len(kernel):,} bytes; this takes about a second for each megabyte...", flush=True)
    lzma2 = {
        "id": lzma.FILTER_LZMA2,
        "preset": 9 | lzma.PRESET_EXTREME,
        # The decoder needs no dictionary of its own, so the only price of a large one is the encoder's memory.
        "dict_size": min(max(len(kernel), MIB), 64 * MIB),
        # A32 instructions are four bytes long: a byte's place in its word says most about it.
        "lc": 2,
        "lp": 2,
        "pb": 2,
    }
    return lzma.compress(kernel, check=lzma.CHECK_CRC32, filters=[{"id": lzma.FILTER_ARM}, lzma2])


def run(command, failure, **options):
    if subprocess.run(command, **options).returncode:
        raise Failure(failure)


def link(objects, kernel, scratch, extra_arguments=()):
    """Returns the checked ELF and the image's bytes."""
    compiler, *arguments = (objects / "link_command.txt").read_text().splitlines()
    tool_prefix = compiler.removesuffix("gcc")

    (scratch / "kernel_payload.xz").write_bytes(compress(kernel))
    payload = [f"-DKERNEL_SIZE={len(kernel)}", PROJECT / "image/payload.S"]
    run([compiler, *extra_arguments, *arguments, *payload, "-o", "image.elf"], "the link failed", cwd=scratch)

    elf = Elf(scratch / "image.elf")
    if breaches := list(link_rules.breaches(elf, tool_prefix + "objdump")):
        text = "\n  ".join(["the link breaks the image's rules:", *breaches])
        raise Failure(subprocess.check_output([tool_prefix + "c++filt", "--no-params"], input=text, text=True))

    run([tool_prefix + "objcopy", "-O", "binary", "image.elf", "image.bin"], "objcopy failed", cwd=scratch)
    image = (scratch / "image.bin").read_bytes()
    if len(image) != elf["image_data_end"].address:
        raise Failure("the link breaks the image's rules: the file must end at image_data_end")
    return elf, image


def replace_file(path, contents):
    """Leaves either the old file or the whole new one."""
    path = Path(path).resolve()
    partial = path.with_name(f".{path.name}.{os.getpid()}")
    try:
        if path.exists() and not stat.S_ISREG(path.stat().st_mode):
            raise Failure(f"cannot write '{path}': it is not a regular file")
        path.parent.mkdir(parents=True, exist_ok=True)
        try:
            partial.write_bytes(contents)
            partial.replace(path)
        finally:
            partial.unlink(missing_ok=True)
    except OSError as error:
        raise Failure(f"cannot write '{path}': {error.strerror}") from None


def make_image(options):
    kernel = read_kernel(options.kernel)
    if len({os.path.realpath(path) for path in (options.kernel, options.image, options.elf)}) < 3:
        raise Failure(f"the kernel, the image and '{options.elf}' must be three different files")

    with tempfile.TemporaryDirectory() as scratch:
        elf, image = link(options.objects, kernel, Path(scratch), options.link_with)
        replace_file(options.image, image)
        replace_file(options.elf, elf.path.read_bytes())

    print(f"Kernel: {len(kernel):>10,} bytes  {options.kernel}")
    print(f"Image:  {len(image):>10,} bytes  {options.image}", flush=True)
    if len(kernel) > (limit := elf["uefi_kernel_size_limit"].address):
        print(
            f"warning: UEFI takes kernels of up to {limit:,} bytes; only a boot loader can start this image",
            file=sys.stderr,
        )


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument("--objects", type=Path, required=True, help="the cross build tree")
    parser.add_argument("--elf", type=Path, required=True, help="where to leave the linked ELF")
    parser.add_argument("--link-with", action="append", default=[], help="one more argument for the link")
    parser.add_argument("kernel", type=os.path.expanduser)
    parser.add_argument("image", type=os.path.expanduser)
    try:
        make_image(parser.parse_args())
    except Failure as failure:
        sys.exit(f"error: {failure}")


if __name__ == "__main__":
    main()
