#!/usr/bin/python3
"""Writes shape files as other systems leave them, for the import tests.

    shape_file_writer.py oma DIALECT FILE
    shape_file_writer.py dbf FOLDER TABLES.json

Written from the file formats alone, apart from the program's own writers,
so that a test reads what another system would have written.

OMA files: a frame record with CR LF line ends, a stated box (99 x 77 mm)
that the shape does not have, DBL=18.50, FTYP, ETYP, GWIDTH, GDEPTH, drill
records and the radius data of the dialect. The shapes are ellipses: the
right side 50 x 40 mm, the left side (where the dialect has one) 48 x 36 mm.
Radii are in 1/100 mm.

    ascii           TRCFMT=1;360;E;R;F, ten values to an R= line
    ascii-left      the same for the left side only
    ascii-both      both sides, 360 and 400 points
    ascii-unequal   TRCFMT=1;360;U;R;F with the angles in A= lines
    binary-absolute both sides in TRCFMT=2: every radius two bytes
    binary-diff     both sides in TRCFMT=3;1000: a first radius of two
                    bytes, then a signed byte of difference per point
    binary-diff-360 the right side only in TRCFMT=3;360

Binary values are little-endian; every byte of 0x7F or below is sent as
ESC (0x1B) followed by the byte + 0x80, except the low byte of a two-byte
value, which is sent as it is (0x0D becomes 0x0E, so that no value holds a
line end).

dBASE files: TABLES.json is {"tables": [{"name": ..., "fields": [[NAME, TYPE,
WIDTH, DECIMALS], ...], "records": [[VALUE, ...], ...], "deleted": [INDEX,
...]}]}. A value "ellipse:A:B:N" is written as the radius string of an
ellipse of half axes A and B mm with N points: four hex digits of the first
radius, then two hex digits (a signed byte) per difference, each difference
taken to the radius written before, behind the prefix "50XXXXXXXXXX".
A dBASE III table: a 32-byte header, 32 bytes per field, 0x0D, fixed-width
records with their deletion mark, 0x1A at the end.
"""
import datetime
import json
import math
import os
import struct
import sys

ESC = 0x1B


def ellipse_radius(a, b, degrees):
    t = math.radians(degrees)
    return a * b / math.hypot(b * math.cos(t), a * math.sin(t))


def hundredths(mm):
    return int(round(mm * 100))


def escaped(byte):
    return bytes([ESC, byte + 0x80]) if byte <= 0x7F else bytes([byte])


def two_bytes(value):
    low, high = value & 0xFF, (value >> 8) & 0xFF
    if low == 0x0D:
        low = 0x0E
    return bytes([low]) + escaped(high)


def signed_byte(value):
    if not -128 <= value <= 127:
        raise ValueError("difference out of range: %d" % value)
    return escaped(value & 0xFF)


def ascii_lines(label, values):
    lines = []
    for i in range(0, len(values), 10):
        lines.append(label + "=" + ";".join(str(v) for v in values[i:i + 10]))
    return lines


def side_radii(side, n):
    a, b = (25.0, 20.0) if side == "R" else (24.0, 18.0)
    return [hundredths(ellipse_radius(a, b, 360.0 * i / n)) for i in range(n)]


def ascii_side(side, n):
    return [("TRCFMT=1;%d;E;%s;F" % (n, side)).encode()] + \
        [line.encode() for line in ascii_lines("R", side_radii(side, n))]


def unequal_side(n):
    # the angles a little off the equal steps, each side of them in turn
    angles = [360.0 * i / n + (0.3 if i % 2 else -0.2) for i in range(n)]
    angles[0] = 0.0
    radii = [hundredths(ellipse_radius(25.0, 20.0, a)) for a in angles]
    return [("TRCFMT=1;%d;U;R;F" % n).encode()] + \
        [line.encode() for line in ascii_lines("R", radii)] + \
        [line.encode() for line in ascii_lines("A", [int(round(a * 100)) for a in angles])]


def absolute_side(side, n):
    data = b"".join(two_bytes(r) for r in side_radii(side, n))
    return [("TRCFMT=2;%d;E;%s;F" % (n, side)).encode(), b"R=" + data]


def differential_side(side, n):
    radii = side_radii(side, n)
    data = two_bytes(radii[0])
    written = radii[0]
    for r in radii[1:]:
        data += signed_byte(r - written)
        written = r
    return [("TRCFMT=3;%d;E;%s;F" % (n, side)).encode(), b"R=" + data]


def oma_file(dialect):
    head = [b"REQ=FIL", b"JOB=4711", b"DBL=18.50", b"HBOX=99.00;99.00", b"VBOX=77.00;77.00",
            b"FTYP=2", b"ETYP=3", b"GWIDTH=0.60", b"GDEPTH=0.45"]
    holes = [b"DRILLE=R;C;12.50;3.00;2.20;14.00;4.50", b"DRILLE=L;C;-12.50;3.00;2.20"]
    if dialect == "ascii":
        sides = ascii_side("R", 360)
    elif dialect == "ascii-left":
        sides = ascii_side("L", 360)
    elif dialect == "ascii-both":
        sides = ascii_side("R", 360) + ascii_side("L", 400)
    elif dialect == "ascii-unequal":
        sides = unequal_side(360)
    elif dialect == "binary-absolute":
        sides = absolute_side("R", 360) + absolute_side("L", 360)
        holes = [b"DRILL=R;10.00;-2.50;1.80"]
    elif dialect == "binary-diff":
        sides = differential_side("R", 1000) + differential_side("L", 1000)
    elif dialect == "binary-diff-360":
        sides = differential_side("R", 360)
    else:
        raise SystemExit("unknown dialect " + dialect)
    return b"".join(line + b"\r\n" for line in head + sides + holes)


def radius_string(a, b, n):
    radii = [hundredths(ellipse_radius(a, b, 360.0 * i / n)) for i in range(n)]
    text = "%04X" % radii[0]
    for previous, r in zip(radii, radii[1:]):
        text += "%02X" % ((r - previous) & 0xFF)
    return "50XXXXXXXXXX" + text


def field_bytes(value, kind, width, decimals):
    if isinstance(value, str) and value.startswith("ellipse:"):
        _, a, b, n = value.split(":")
        value = radius_string(float(a), float(b), int(n))
    if kind == "N":
        text = ("%.*f" % (decimals, float(value))) if value != "" else ""
        raw = text.rjust(width).encode("ascii")
    else:
        raw = str(value).encode("cp1252").ljust(width, b" ")
    if len(raw) > width:
        raise SystemExit("value too wide for its field: %r" % value)
    return raw


def dbf_table(fields, records, deleted):
    record_length = 1 + sum(f[2] for f in fields)
    header_length = 32 + 32 * len(fields) + 1
    today = datetime.date.today()
    out = struct.pack("<BBBBIHH20x", 0x03, today.year - 1900, today.month, today.day,
                      len(records), header_length, record_length)
    for name, kind, width, decimals in fields:
        out += struct.pack("<11sc4xBB14x", name.encode("ascii"), kind.encode("ascii"), width, decimals)
    out += b"\x0d"
    for index, record in enumerate(records):
        out += b"*" if index in deleted else b" "
        for value, (name, kind, width, decimals) in zip(record, fields):
            out += field_bytes(value, kind, width, decimals)
    return out + b"\x1a"


def main(argv):
    if len(argv) == 4 and argv[1] == "oma":
        with open(argv[3], "wb") as f:
            f.write(oma_file(argv[2]))
        return 0
    if len(argv) == 4 and argv[1] == "dbf":
        with open(argv[3], encoding="utf-8") as f:
            description = json.load(f)
        for table in description["tables"]:
            with open(os.path.join(argv[2], table["name"]), "wb") as f:
                f.write(dbf_table(table["fields"], table["records"], set(table.get("deleted", []))))
        return 0
    sys.stderr.write(__doc__)
    return 1


if __name__ == "__main__":
    sys.exit(main(sys.argv))
