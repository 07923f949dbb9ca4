"""The rules of the link that the linker script cannot assert.

Each rule takes the ELF, linked with --emit-relocs, and yields a message for every breach.
"""

import re
import subprocess

from elf import STT_FUNC, STT_OBJECT

# Relocation types, by their numbers in the ARM ELF ABI.
GOT_RELOCATIONS = {26, 96}  # GOT_BREL, GOT_PREL
RELATIVE_RELOCATIONS = {
    0, 40,  # NONE, V4BX: marks only
    1, 27, 28, 29,  # PC24, PLT32, CALL, JUMP24
    3, 24, 25,  # REL32, GOTOFF32, BASE_PREL
    57, 60,  # ALU_PC_G0_NC, ALU_PC_G1
}

KNOWN_SECTIONS = {".header", ".startup", ".text", ".rodata", ".payload", ".data", ".bss", ".stack", ".heap"}

ARMV4_MNEMONIC = re.compile(
    r"((and|eor|sub|rsb|add|adc|sbc|rsc|orr|mov|bic|mvn|lsl|lsr|asr|ror|rrx|mul|mla|[su]mull|[su]mlal)s?"
    r"|tst|teq|cmp|cmn|ldr(s?[bh])?|str[bh]?|(ldm|stm)(i[ab]|d[ab]|fd|fa)?|push|pop|bl?|mrs|msr|mrc|mcr|svc|udf)"
    r"(eq|ne|cs|cc|mi|pl|vs|vc|hi|ls|ge|lt|gt|le)?"
)
ARMV4_NOP = "e1a00000"


def routines(elf):
    return sorted({s for s in elf.symbols if s.type == STT_FUNC and s.size}, key=lambda s: s.address)


def owner_of(elf, address):
    owners = (s.name for s in elf.symbols if s.type in (STT_FUNC, STT_OBJECT) and s.covers(address))
    return next(owners, "the image")


def every_section_has_a_place(elf):
    for section in elf.sections:
        if section.in_memory and section.size and section.name not in KNOWN_SECTIONS:
            yield f"section {section.name} has no place in image/image.ld"


def no_absolute_addresses(elf):
    constants = elf["startup_constants"].address
    for relocation in elf.relocations:
        address = relocation.address
        for_loaders = address < elf["boot_entry"].address or elf["size_table"].covers(address)
        fixed_up = constants <= address < constants + 5 * 4
        if not (relocation.type in RELATIVE_RELOCATIONS | GOT_RELOCATIONS or for_loaders or fixed_up):
            yield (
                f"{owner_of(elf, address)} holds the absolute address of {relocation.target.name} at {address:#x}, "
                "and nothing relocates it (a table of pointers?)"
            )


def early_code_needs_no_fixup(elf):
    """Follows every reference from the two entry points as far as fixup_and_decompress."""
    fixup = elf["fixup_and_decompress"]
    # Hand-written routines fall into each other without a relocation, so all of them count as entries.
    entries = [r for r in routines(elf) if r.section == ".startup" and r != fixup] + [elf["start_from_uefi"]]
    by_address = {routine.address: routine for routine in routines(elf)}
    paths = {entry.address: entry.name for entry in entries}
    pending = list(entries)
    while pending:
        routine = pending.pop()
        path = paths[routine.address]
        for relocation in elf.relocations:
            target = relocation.target
            if not routine.covers(relocation.address):
                continue
            if relocation.type in GOT_RELOCATIONS:
                yield f"{path} runs before the fix-up but reaches {target.name} through the GOT"
            elif target.section == ".bss":
                yield f"{path} runs before the fix-up but uses the zero-initialised variable {target.name}"
            elif target.type == STT_FUNC and target != fixup and target.address not in paths:
                paths[target.address] = f"{path} > {target.name}"
                pending.append(by_address.get(target.address, target))


def only_spent_code_lies_below_the_fixup(elf):
    """The self-move leaves the first two behind, and a kernel may overwrite all three."""
    expected = ["boot_entry", "choose_kernel_address", "check_overlap_and_move"]
    found = [r.name for r in routines(elf) if r.address < elf["fixup_and_decompress"].address]
    if found != expected:
        yield f"below fixup_and_decompress there must be {', '.join(expected)} and no more; found {', '.join(found)}"


def compiled_code_is_armv4(elf, objdump):
    """The assembler sees to the hand-written code; this catches a wrong flag or a prebuilt library."""
    listing = subprocess.run(
        [objdump, "--disassemble", "--section=.text", elf.path], check=True, capture_output=True, text=True
    ).stdout
    for address, encoding, mnemonic in re.findall(r"^ *([0-9a-f]+):\t([0-9a-f ]+?) *\t(\S*)", listing, re.M):
        is_data = mnemonic.startswith(".")
        is_a32 = len(encoding) == 8
        if not (is_data or encoding == ARMV4_NOP or is_a32 and ARMV4_MNEMONIC.fullmatch(mnemonic)):
            owner = owner_of(elf, int(address, 16))
            yield f"{owner} holds '{mnemonic}' at 0x{address}, which an ARMv4 without Thumb cannot run"


def breaches(elf, objdump):
    yield from every_section_has_a_place(elf)
    yield from no_absolute_addresses(elf)
    yield from early_code_needs_no_fixup(elf)
    yield from only_spent_code_lies_below_the_fixup(elf)
    yield from compiled_code_is_armv4(elf, objdump)
