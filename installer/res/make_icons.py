#!/usr/bin/env python3
"""Draws the installer's two 16-colour icons and writes them as .ico files:
Installer.ico (32x32 and 16x16: a globe under a magnifying glass; the icon of
the setup program and the uninstaller alike, written to setup/res/) and
Browse.ico (32x32, 24x24 for high DPI, and the hand-drawn 16x16: an open
folder with a bent arrow). Run it in this folder
after changing a drawing; the .ico files are kept in the repository."""
import math
import struct

PALETTE = [(0, 0, 0), (128, 0, 0), (0, 128, 0), (128, 128, 0), (0, 0, 128), (128, 0, 128), (0, 128, 128),
           (192, 192, 192), (128, 128, 128), (255, 0, 0), (0, 255, 0), (255, 255, 0), (0, 0, 255),
           (255, 0, 255), (0, 255, 255), (255, 255, 255)]
BLACK, MAROON, GREEN, OLIVE, NAVY, TEAL, SILVER, GRAY = 0, 1, 2, 3, 4, 6, 7, 8
LIME, YELLOW, BLUE, AQUA, WHITE = 10, 11, 12, 14, 15


def land(u, v):
    """Continents on the globe, in globe-local coordinates (-1..1)."""
    blobs = [(-0.35, -0.35, 0.38, 0.30), (-0.15, 0.35, 0.22, 0.40), (0.45, -0.15, 0.30, 0.45), (0.55, 0.55, 0.2, 0.15)]
    return any(((u - cx) / rx) ** 2 + ((v - cy) / ry) ** 2 <= 1 for cx, cy, rx, ry in blobs)


def globe_pixel(x, y):
    """The 32x32 picture sampled at (x, y) in pixel units; None is transparent."""
    gx, gy, gr = 13.0, 13.0, 11.5      # the globe
    lx, ly, lr = 17.5, 16.5, 8.0       # the lens, over the globe's lower right
    # handle, from the lens rim down to the corner
    hx0, hy0, hx1, hy1 = lx + lr * 0.72, ly + lr * 0.72, 30.5, 30.5
    t = max(0.0, min(1.0, ((x - hx0) * (hx1 - hx0) + (y - hy0) * (hy1 - hy0)) / ((hx1 - hx0) ** 2 + (hy1 - hy0) ** 2)))
    dist_handle = math.hypot(x - (hx0 + t * (hx1 - hx0)), y - (hy0 + t * (hy1 - hy0)))
    if dist_handle <= 2.1 and t > 0.05:
        return BLACK if dist_handle > 1.3 else MAROON
    dl = math.hypot(x - lx, y - ly)
    if lr - 1.6 <= dl <= lr:
        return BLACK if dl > lr - 0.7 else GRAY
    dg = math.hypot(x - gx, y - gy)
    inside_lens = dl < lr - 1.6
    if inside_lens:
        # magnified: the globe seen through the lens, twice as large, lighter
        mx, my = lx + (x - lx) / 1.6, ly + (y - ly) / 1.6
        d = math.hypot(mx - gx, my - gy)
        if d > gr:
            return WHITE
        return LIME if land((mx - gx) / gr, (my - gy) / gr) else AQUA
    if dg <= gr:
        if dg > gr - 0.9:
            return NAVY
        u, v = (x - gx) / gr, (y - gy) / gr
        if land(u, v):
            return GREEN
        # a meridian and the equator
        if abs(u) < 0.045 or abs(v) < 0.045:
            return TEAL
        return BLUE
    return None


def browse_pixel(x, y):
    """The 16x16 browse picture: an open folder with a bent arrow above it."""
    xi, yi = int(x), int(y)
    # bent arrow: up from the folder, then right, head pointing down
    if (xi == 6 and 2 <= yi <= 6) or (yi == 2 and 6 <= xi <= 11):
        return NAVY
    if (yi == 3 and 10 <= xi <= 14) or (yi == 4 and 11 <= xi <= 13) or (yi == 5 and xi == 12):
        return NAVY
    # front flap of the open folder, slanted
    if 8 <= yi <= 14:
        left = 4 - (yi - 8) // 2
        right = 15 - (yi - 8) // 2
        if left <= xi <= right:
            if yi in (8, 14) or xi in (left, right):
                return OLIVE
            return YELLOW
    # back of the folder with its tab
    if yi == 4 and 0 <= xi <= 4:
        return OLIVE
    if 5 <= yi <= 14 and 0 <= xi <= 12:
        if xi == 0 or yi == 5 or xi == 12 or yi == 14:
            return OLIVE
        if yi >= 8:
            return None
        return YELLOW
    return None


def browse_shape(x, y):
    """The browse picture drawn as shapes on a 16-unit square, for the larger
    sizes: (part, inside) where part names the outline colour's owner."""
    # bent arrow: a stem up from the folder, a bar to the right, a head pointing down
    if 6 <= x < 7 and 2 <= y < 7 or 6 <= x < 12 and 2 <= y < 3:
        return "arrow"
    if 3 <= y < 6 and abs(x - 12.5) <= 2.5 * (6 - y) / 3:
        return "arrow"
    # front flap of the open folder, slanted
    if 8 <= y < 15:
        left = 4 - (y - 8) / 2
        if left <= x < left + 12:
            return "flap"
    # back of the folder with its tab
    if 0 <= x < 5 and 4 <= y < 5 or 0 <= x < 13 and 5 <= y < 15:
        return "back"
    return None


def browse_large_pixel(size):
    """A browse picture of `size` pixels: shapes filled, with one-pixel
    outlines whatever the size, so that it stays crisp when not stretched."""
    unit = 16.0 / size

    def part(px, py):
        if not (0 <= px < size and 0 <= py < size):
            return None
        return browse_shape((px + 0.5) * unit, (py + 0.5) * unit)

    def pixel(px, py):
        here = part(px, py)
        if here is None:
            return None
        if here == "arrow":
            return NAVY
        edge = any(part(px + dx, py + dy) != here for dx, dy in ((1, 0), (-1, 0), (0, 1), (0, -1)))
        if edge or (here == "back" and py * unit < 5):
            return OLIVE
        if here == "back" and (py + 0.5) * unit >= 8:
            return None  # the inside of the open folder, behind the flap
        return YELLOW
    return pixel


def image_of(size, pixel):
    return [[pixel(x, y) for x in range(size)] for y in range(size)]


def image(size, pixel, scale):
    rows = []
    for y in range(size):
        row = []
        for x in range(size):
            row.append(pixel((x + 0.5) * scale, (y + 0.5) * scale))
        rows.append(row)
    return rows


def pack_rows(rows, bits_per_pixel, value):
    data = b""
    for row in reversed(rows):  # bottom-up
        bits = []
        for p in row:
            v = value(p)
            bits.append(v)
        out = bytearray()
        if bits_per_pixel == 4:
            for i in range(0, len(bits), 2):
                out.append((bits[i] << 4) | (bits[i + 1] if i + 1 < len(bits) else 0))
        else:
            for i in range(0, len(bits), 8):
                byte = 0
                for j in range(8):
                    if i + j < len(bits) and bits[i + j]:
                        byte |= 0x80 >> j
                out.append(byte)
        while len(out) % 4:
            out.append(0)
        data += bytes(out)
    return data


def icon_image(rows):
    size = len(rows)
    xor = pack_rows(rows, 4, lambda p: 0 if p is None else p)
    mask = pack_rows(rows, 1, lambda p: 1 if p is None else 0)
    header = struct.pack("<IiiHHIIiiII", 40, size, size * 2, 1, 4, 0, len(xor) + len(mask), 0, 0, 16, 0)
    palette = b"".join(struct.pack("<BBBB", b, g, r, 0) for r, g, b in PALETTE)
    return header + palette + xor + mask


def write_ico(path, images):
    blobs = [icon_image(rows) for rows in images]
    offset = 6 + 16 * len(images)
    out = struct.pack("<HHH", 0, 1, len(images))
    for rows, blob in zip(images, blobs):
        size = len(rows)
        out += struct.pack("<BBBBHHII", size % 256, size % 256, 16, 0, 1, 4, len(blob), offset)
        offset += len(blob)
    with open(path, "wb") as f:
        f.write(out + b"".join(blobs))


write_ico("../../setup/res/Installer.ico", [image(32, globe_pixel, 1.0), image(16, globe_pixel, 2.0)])
write_ico("Browse.ico", [image_of(32, browse_large_pixel(32)), image_of(24, browse_large_pixel(24)),
                         image(16, browse_pixel, 1.0)])
