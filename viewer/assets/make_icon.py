#!/usr/bin/env python3
"""Draws the viewer's program icon, a 32 x 32 16-colour globe, and writes it
as Lokamir.ico next to this script. Run it again after changing the drawing;
the .ico file is kept in the repository so that builds need no Python."""
import math
import os
import struct

SIZE = 32
# The standard 16-colour palette (B, G, R, reserved).
PALETTE = [
    (0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128),
    (0, 128, 128), (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0),
    (255, 255, 0), (0, 0, 255), (255, 0, 255), (0, 255, 255), (255, 255, 255),
]  # as (R, G, B)
BLACK, DARK_BLUE, BLUE, GREEN, DARK_GREEN, WHITE, CYAN = 0, 4, 12, 10, 2, 15, 14


def draw():
    """Returns rows top to bottom of (colour index or None for transparent)."""
    c = (SIZE - 1) / 2.0
    r = 14.5
    pixels = [[None] * SIZE for _ in range(SIZE)]
    for y in range(SIZE):
        for x in range(SIZE):
            dx, dy = x - c, y - c
            d = math.hypot(dx, dy)
            if d > r:
                continue
            if d > r - 1.2:
                pixels[y][x] = DARK_BLUE
                continue
            # Shade the sea: lighter towards the upper left.
            colour = CYAN if (dx + dy) < -9 else BLUE
            # Two land masses drawn as blobs.
            if math.hypot(dx + 4, dy + 3) < 6.5 or math.hypot(dx + 1, dy - 6) < 3.5:
                colour = GREEN if (dx + dy) < -2 else DARK_GREEN
            if math.hypot(dx - 6, dy - 1) < 4.0:
                colour = GREEN
            # Meridians and parallels.
            z = math.sqrt(max(r * r - dx * dx - dy * dy, 0.0))
            lon = math.degrees(math.atan2(dx, z))
            lat = math.degrees(math.asin(max(-1.0, min(1.0, -dy / r))))
            if abs(lon) < 2.5 or abs(abs(lon) - 50) < 2.5 or abs(lat) < 2.5 or abs(abs(lat) - 40) < 2.0:
                colour = WHITE
            pixels[y][x] = colour
    return pixels


def ico_bytes(pixels):
    # XOR bitmap: 4 bits per pixel, rows bottom-up, each row padded to 4 bytes.
    xor = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for x in range(0, SIZE, 2):
            a = row[x] if row[x] is not None else 0
            b = row[x + 1] if row[x + 1] is not None else 0
            line.append((a << 4) | b)
        while len(line) % 4:
            line.append(0)
        xor += line
    # AND mask: 1 bit per pixel, 1 = transparent.
    mask = bytearray()
    for row in reversed(pixels):
        line = bytearray()
        for x in range(0, SIZE, 8):
            byte = 0
            for bit in range(8):
                if row[x + bit] is None:
                    byte |= 0x80 >> bit
            line.append(byte)
        while len(line) % 4:
            line.append(0)
        mask += line
    header = struct.pack('<IiiHHIIiiII', 40, SIZE, SIZE * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b''.join(struct.pack('<BBBB', b, g, r, 0) for (r, g, b) in PALETTE)
    image = header + palette + bytes(xor) + bytes(mask)
    directory = struct.pack('<HHH', 0, 1, 1) + struct.pack('<BBBBHHII', SIZE, SIZE, 16, 0, 1, 4, len(image), 6 + 16)
    return directory + image


if __name__ == '__main__':
    out = os.path.join(os.path.dirname(os.path.abspath(__file__)), 'Lokamir.ico')
    with open(out, 'wb') as f:
        f.write(ico_bytes(draw()))
    print(out)
