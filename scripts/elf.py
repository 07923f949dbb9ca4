"""Reads the sections, symbols and relocations of a little-endian ELF32 file."""

import struct
from typing import NamedTuple

SHT_SYMTAB, SHT_REL = 2, 9
SHF_ALLOC = 2
STT_OBJECT, STT_FUNC = 1, 2


class Section(NamedTuple):
    name: str
    type: int
    flags: int
    address: int
    offset: int
    size: int
    link: int
    info: int

    @property
    def in_memory(self):
        return bool(self.flags & SHF_ALLOC)


class Symbol(NamedTuple):
    name: str
    address: int
    size: int
    type: int
    section: str

    def covers(self, address):
        return self.address <= address < self.address + self.size


class Relocation(NamedTuple):
    address: int
    type: int
    target: Symbol


class Elf:
    def __init__(self, path):
        self.path = path
        self._data = path.read_bytes()
        self.sections = self._read_sections()
        self.symbols = self._read_symbols()
        self.relocations = [
            Relocation(address, info & 0xFF, self.symbols[info >> 8])
            for section in self.sections
            if self.symbols and section.type == SHT_REL and self.sections[section.info].in_memory
            for address, info in self._records("<II", section.offset, section.size)
        ]

    def __getitem__(self, name):
        return next(symbol for symbol in self.symbols if symbol.name == name)

    def _records(self, layout, offset, size):
        return list(struct.iter_unpack(layout, self._data[offset : offset + size]))

    def _string(self, offset):
        return self._data[offset : self._data.index(0, offset)].decode()

    def _read_sections(self):
        table, entry_size, count, names_index = struct.unpack_from("<I10xHHH", self._data, 0x20)
        headers = [Section(*fields) for fields in self._records("<8I8x", table, entry_size * count)]
        names = headers[names_index].offset
        return [header._replace(name=self._string(names + header.name)) for header in headers]

    def _read_symbols(self):
        table = next((section for section in self.sections if section.type == SHT_SYMTAB), None)
        if not table:
            return []
        names = self.sections[table.link].offset
        symbols = []
        for name, address, size, info, index in self._records("<IIIBxH", table.offset, table.size):
            section = self.sections[index].name if index < len(self.sections) else ""
            symbols.append(Symbol(self._string(names + name) or section, address, size, info & 0xF, section))
        return symbols
