#!/usr/bin/env python3
"""Writes a Windows icon file with 16, 32, 48 and 256 pixel images of 32-bit
colour: the small sizes as DIBs, the large one as PNG.
   usage: make-icon.py OUTPUT.ico [style]   style: keys (default) or cards"""
import struct
import sys
import zlib


def picture(size, style):
    """RGBA rows, top to bottom."""
    rows = []
    r = size * 0.2
    for y in range(size):
        row = []
        for x in range(size):
            cx, cy = x + 0.5, y + 0.5
            # Rounded square with soft edge.
            dx = max(r - cx, 0, cx - (size - r))
            dy = max(r - cy, 0, cy - (size - r))
            dist = (dx * dx + dy * dy) ** 0.5
            alpha = max(0.0, min(1.0, r - dist + 0.5)) if dx or dy else 1.0
            red, green, blue = 0x1a, 0x1b, 0x1b
            u, v = cx / size, cy / size
            if style == 'keys':
                # Five white keys with black keys between them.
                if 0.18 < v < 0.82 and 0.12 < u < 0.88:
                    key = (u - 0.12) / 0.76 * 5
                    red = green = blue = 0xcb if (key % 1) > 0.12 else 0x28
                    if v < 0.55 and any(abs(key - k) < 0.28 for k in (1, 2, 4)):
                        red, green, blue = 0x57, 0x62, 0x6c
            else:
                if 0.2 < u < 0.8 and 0.2 < v < 0.8:
                    red, green, blue = (0xe0, 0x9a, 0x3c) if (u < 0.5) == (v < 0.5) else (0x3c, 0x9a, 0xe0)
            row.append((red, green, blue, int(alpha * 255 + 0.5)))
        rows.append(row)
    return rows


def dib(rows):
    size = len(rows)
    header = struct.pack('<IiiHHIIiiII', 40, size, size * 2, 1, 32, 0, 0, 0, 0, 0, 0)
    pixels = b''.join(bytes((b, g, r, a)) for row in reversed(rows) for (r, g, b, a) in row)
    mask_row = ((size + 31) // 32) * 4
    return header + pixels + bytes(mask_row * size)


def png(rows):
    size = len(rows)
    raw = b''.join(b'\0' + bytes(c for px in row for c in px) for row in rows)

    def chunk(tag, data):
        return struct.pack('>I', len(data)) + tag + data + struct.pack('>I', zlib.crc32(tag + data) & 0xffffffff)

    return (b'\x89PNG\r\n\x1a\n' + chunk(b'IHDR', struct.pack('>IIBBBBB', size, size, 8, 6, 0, 0, 0))
            + chunk(b'IDAT', zlib.compress(raw, 9)) + chunk(b'IEND', b''))


def main():
    out = sys.argv[1]
    style = sys.argv[2] if len(sys.argv) > 2 else 'keys'
    images = [(s, dib(picture(s, style)) if s < 256 else png(picture(s, style))) for s in (16, 32, 48, 256)]
    data = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    for s, blob in images:
        data += struct.pack('<BBBBHHII', s % 256, s % 256, 0, 0, 1, 32, len(blob), offset)
        offset += len(blob)
    data += b''.join(blob for _, blob in images)
    with open(out, 'wb') as f:
        f.write(data)


main()
