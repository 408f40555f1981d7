#!/usr/bin/env python3
"""The payload list in a program's reserve, read from the file's bytes on
their own (not with the sealing tool's code), for the medium's checks:

  payload_list.py list FILE        the list, one "<sha256> <size> <name>" a line
  payload_list.py blank FILE OUT   FILE with its reserve blank again, as built

The reserve begins "TarniGPS payload list <size>\\n"; a sealed one holds the
list and "end\\n", the rest spaces (core/include/tarni/installer/payload.h)."""
import re
import sys


def reserve(data):
    found = list(re.finditer(rb"TarniGPS payload list (\d+)\n", data))
    if len(found) != 1:
        sys.exit("%d payload reserves in the program" % len(found))
    start, size = found[0].start(), int(found[0].group(1))
    return start, size, found[0].end() - start


def main():
    data = open(sys.argv[2], "rb").read()
    start, size, header = reserve(data)
    body = data[start + header:start + size]
    if sys.argv[1] == "list":
        end = body.find(b"end\n")
        if end < 0 or body[end + 4:].strip(b" "):
            sys.exit("no list in the reserve")
        sys.stdout.write(body[:end].decode("utf-8"))
    elif sys.argv[1] == "blank":
        blank = data[:start + header] + b" " * (size - header) + data[start + size:]
        open(sys.argv[3], "wb").write(blank)
    else:
        sys.exit(__doc__)


main()
