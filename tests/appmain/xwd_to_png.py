#!/usr/bin/python3
"""Turns an X window dump (xwd, 24 or 32 bits per pixel, TrueColor) into a PNG.

    xwd_to_png.py DUMP.xwd OUT.png
"""
import struct
import sys
import zlib


def png(width, height, rows):
    def chunk(kind, data):
        body = kind + data
        return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)

    raw = b"".join(b"\x00" + row for row in rows)
    return (b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0))
            + chunk(b"IDAT", zlib.compress(raw, 6)) + chunk(b"IEND", b""))


def main():
    data = open(sys.argv[1], "rb").read()
    fields = struct.unpack(">25I", data[:100])
    header_size, version = fields[0], fields[1]
    width, height = fields[4], fields[5]
    byte_order, bits_per_pixel, bytes_per_line = fields[7], fields[11], fields[12]
    red_mask, green_mask, blue_mask = fields[14], fields[15], fields[16]
    ncolors = fields[19]
    if version != 7 or bits_per_pixel not in (24, 32):
        sys.exit("unsupported window dump")
    offset = header_size + ncolors * 12
    step = bits_per_pixel // 8
    order = "<" if byte_order == 0 else ">"

    def shift(mask):
        return (mask & -mask).bit_length() - 1

    shifts = [shift(m) for m in (red_mask, green_mask, blue_mask)]
    rows = []
    for y in range(height):
        line = data[offset + y * bytes_per_line: offset + (y + 1) * bytes_per_line]
        out = bytearray()
        for x in range(width):
            pixel = line[x * step:(x + 1) * step]
            value = int.from_bytes(pixel, "little" if order == "<" else "big")
            for mask, s in zip((red_mask, green_mask, blue_mask), shifts):
                out.append((value & mask) >> s)
        rows.append(bytes(out))
    open(sys.argv[2], "wb").write(png(width, height, rows))


if __name__ == "__main__":
    main()
