#!/usr/bin/env python3
"""The DLLs a Windows program (PE32 or PE32+) needs, read from the file itself.

    pe_imports.py <program.exe>

prints one line per DLL: "import <name>" for the import table (the DLLs the
loader maps at start) and "delay <name>" for the delay-load descriptors (the
DLLs the program loads on first use of one of their functions). Exits with 1
on a file that is not a PE program, and when a delay-loaded function's
address entry does not hold the address of its loading stub (the first call
would jump into nowhere: on i686 the linker's garbage collection drops stubs
that nothing but their entry refers to, see cmake/delayload.cmake).

The delay-load descriptors are found twice over: through the optional
header's Delay Import Directory where the linker filled it in, and by their
shape where it did not. GNU ld leaves that directory empty: the descriptors
that dlltool's delay-load libraries bring sit in the code section with
nothing pointing at them but the program's own thunks. Their shape is strict:
attributes 1 (addresses are RVAs), the DLL's name a file name ending in
".dll", the module handle in a writable section, a name table of names or
ordinals and an address table of the same length whose entries all point
into executable code. objdump lists the import table only.
"""
import re
import struct
import sys

NAME_RE = re.compile(rb"[A-Za-z0-9_.\-]{1,250}\.dll\Z", re.IGNORECASE)
IMAGE_SCN_CNT_CODE = 0x20
IMAGE_SCN_MEM_EXECUTE = 0x20000000
IMAGE_SCN_MEM_WRITE = 0x80000000


class Image:
    def __init__(self, data):
        self.data = data
        if data[:2] != b"MZ":
            raise ValueError("no MZ header")
        pe = struct.unpack_from("<I", data, 0x3C)[0]
        if data[pe:pe + 4] != b"PE\0\0":
            raise ValueError("no PE signature")
        sections, optional_size = struct.unpack_from("<H12xH", data, pe + 6)
        optional = pe + 24
        magic = struct.unpack_from("<H", data, optional)[0]
        if magic == 0x10B:
            self.pointer, directories = 4, optional + 96
        elif magic == 0x20B:
            self.pointer, directories = 8, optional + 112
        else:
            raise ValueError("unknown optional header 0x%x" % magic)
        self.directories = [struct.unpack_from("<II", data, directories + 8 * i) for i in range(16)]
        self.image_base = struct.unpack_from("<Q" if self.pointer == 8 else "<I", data,
                                             optional + (24 if self.pointer == 8 else 28))[0]
        self.sections = []
        table = optional + optional_size
        for i in range(sections):
            vsize, va, raw_size, raw, flags = struct.unpack_from("<IIII12xI", data, table + 40 * i + 8)
            self.sections.append((va, max(vsize, raw_size), raw, raw_size, flags))

    def section_of(self, rva):
        for s in self.sections:
            if s[0] <= rva < s[0] + s[1]:
                return s
        return None

    def offset(self, rva):
        s = self.section_of(rva)
        if s is None or rva - s[0] >= s[3]:
            return None
        return s[2] + rva - s[0]

    def u32(self, rva):
        o = self.offset(rva)
        return None if o is None or o + 4 > len(self.data) else struct.unpack_from("<I", self.data, o)[0]

    def word(self, rva):
        o = self.offset(rva)
        if o is None or o + self.pointer > len(self.data):
            return None
        return struct.unpack_from("<Q" if self.pointer == 8 else "<I", self.data, o)[0]

    def text(self, rva, limit=256):
        o = self.offset(rva)
        if o is None:
            return None
        end = self.data.find(b"\0", o, o + limit)
        return None if end < 0 else self.data[o:end]

    def executable(self, rva):
        s = self.section_of(rva)
        return s is not None and s[4] & (IMAGE_SCN_CNT_CODE | IMAGE_SCN_MEM_EXECUTE) != 0


def imports(image):
    rva, size = image.directories[1]
    names = []
    while rva and size:
        fields = [image.u32(rva + 4 * i) for i in range(5)]
        if None in fields or not any(fields):
            break
        name = image.text(fields[3])
        if name:
            names.append(name.decode("ascii", "replace"))
        rva += 20
    return names


def delay_descriptor(image, rva):
    """(DLL name, functions whose address entry leads nowhere) if a
    delay-load descriptor (RVA form) is at rva, else None."""
    fields = [image.u32(rva + 4 * i) for i in range(8)]
    if None in fields:
        return None
    attributes, name, module, iat, int_ = fields[:5]
    if attributes != 1 or not (name and module and iat and int_):
        return None
    dll = image.text(name)
    if dll is None or not NAME_RE.fullmatch(dll):
        return None
    holder = image.section_of(module)
    if holder is None or not holder[4] & IMAGE_SCN_MEM_WRITE:
        return None
    ordinal_flag = 1 << (8 * image.pointer - 1)
    unbound = []
    count = 0
    while True:
        entry = image.word(int_ + count * image.pointer)
        address = image.word(iat + count * image.pointer)
        if entry is None or address is None:
            return None
        if entry == 0:
            break
        if entry & ordinal_flag:
            function = "#%d" % (entry & 0xFFFF)
        else:
            function = image.text(entry + 2)
            if not function or not re.fullmatch(rb"[A-Za-z0-9_@?$]+", function):
                return None
            function = function.decode("ascii")
        # Until the first call the entry holds the address of the loading
        # stub in the program's code; anything else is a call into nowhere.
        if not address or not image.executable(address - image.image_base):
            unbound.append(function)
        count += 1
    return (dll.decode("ascii"), unbound) if count else None


def delay_imports(image):
    found = {}
    rva, size = image.directories[13]
    while rva and size:
        descriptor = delay_descriptor(image, rva)
        if descriptor is None:
            break
        found.setdefault(*descriptor)
        rva += 32
    for va, span, raw, raw_size, _ in image.sections:
        data = image.data[raw:raw + min(span, raw_size)]
        for match in re.finditer(rb"\x01\0\0\0", data):
            if match.start() % 4 == 0:
                descriptor = delay_descriptor(image, va + match.start())
                if descriptor is not None:
                    found.setdefault(*descriptor)
    return found


def main(argv):
    if len(argv) != 2:
        print("usage: pe_imports.py <program.exe>", file=sys.stderr)
        return 2
    try:
        with open(argv[1], "rb") as f:
            image = Image(f.read())
    except (OSError, ValueError, struct.error) as e:
        print("%s: %s" % (argv[1], e), file=sys.stderr)
        return 1
    for dll in imports(image):
        print("import", dll)
    status = 0
    for dll, unbound in delay_imports(image).items():
        print("delay", dll)
        for function in unbound:
            print("%s: the delay-load entry of %s!%s does not lead to its loading stub" % (argv[1], dll, function),
                  file=sys.stderr)
            status = 1
    return status


if __name__ == "__main__":
    sys.exit(main(sys.argv))
