#!/usr/bin/python3
"""Writes the shape-record fixtures of tests/formats and their expected results.

The expected records are computed here on their own, independently of the C++
code, from the record rules: escaped little-endian radius bytes, binary
differential sides whose steps follow the decoded radius, mirror images at
180 degrees minus the angle, linear resampling to 1000 points.

Run from this folder: /usr/bin/python3 make_golden.py
"""
import math

ESC = 0x1B
CR = b"\r"


def esc_byte(b):
    return bytes([ESC, b + 0x80]) if b <= 0x7F else bytes([b])


def first_radius(v, guard=True):
    v = max(0, min(0xFFFF, v))
    lo, hi = v & 0xFF, v >> 8
    if guard and lo == 0x0D:
        lo = 0x0E
    return bytes([lo]) + esc_byte(hi), lo + 256 * hi


def step(d):
    d = max(-128, min(127, d))
    return esc_byte(d & 0xFF), d


def differential(radii_mm):
    hund = [round(r * 100) for r in radii_mm]  # round() is half to even
    out, written = first_radius(hund[0])
    for h in hund[1:]:
        b, d = step(h - written)
        out += b
        written += d
    return out


def mirror(points):
    m = []
    for r, a in points:
        a2 = 180.0 - a
        if a2 < 0:
            a2 += 360.0
        m.append((r, a2))
    return sorted(m, key=lambda p: p[1])


def resample_1000(points):
    """points sorted by angle; linear in the radius, wrapping across 0."""
    out = []
    n = len(points)
    for k in range(1000):
        a = 360.0 * k / 1000
        exact = [p for p in points if p[1] == a]
        if exact:
            out.append(exact[-1][0])
            continue
        above = [i for i, p in enumerate(points) if p[1] >= a]
        if not above or above[0] == 0:
            lo, hi = points[-1], points[0]
            a_lo, a_hi = lo[1], hi[1] + 360.0
            d = a - a_lo
            if d < 0:
                d += 360.0
        else:
            lo, hi = points[above[0] - 1], points[above[0]]
            a_lo, a_hi = lo[1], hi[1]
            d = a - a_lo
        out.append(lo[0] + d / (a_hi - a_lo) * (hi[0] - lo[0]))
    return out


def ellipse_radius(a, b, deg):
    t = math.radians(deg)
    return a * b / math.sqrt((b * math.cos(t)) ** 2 + (a * math.sin(t)) ** 2)


def fixed(v, width=0, decimals=2):
    return ("%.*f" % (decimals, v)).rjust(width).encode()


def write(name, data):
    with open(name, "wb") as f:
        f.write(data)


# --- a 400-point ASCII trace of the right side, normalised --------------------
values = [int(round(ellipse_radius(25.0, 17.0, 0.9 * i) * 100 + 30 * math.sin(math.radians(2.7 * i))))
          for i in range(400)]
lines = [b"OMAV=3.06", b"JOB=4711", b"DO=R", b"TRCFMT=1;400;E;R;F"]
for i in range(0, 400, 10):
    lines.append(b"R=" + b";".join(str(v).encode() for v in values[i:i + 10]))
lines += [b"DBL=18.00", b"_CHK_D=1"]
write("ascii400_right.oma", b"".join(line + b"\r\n" for line in lines))

right = [(v / 100.0, 0.9 * i) for i, v in enumerate(values)]
left = mirror(right)
right_line = b"R=" + differential(resample_1000(right))
left_line = b"R=" + differential(resample_1000(left))
normalised = [b"OMAV=3.06", b"JOB=4711", b"DO=R", b"TRCFMT=3;1000;E;R;F", right_line,
              # the mirrored side takes the first two free slots: those of the
              # emptied further R= lines of the right side
              b"TRCFMT=3;1000;E;L;F", left_line, b"DBL=18.00", b"_CHK_D=1"]
write("ascii400_right.normalised", b"".join(line + CR for line in normalised))

# --- the answer record of a 360-point circle of 25 mm on both sides -----------
circle_side = b"R=" + differential([25.0] * 360)
answer = (b"\x1cANS=001\r" + b'JOB="?"\r' + b"STATUS=0\r"
          + b"TRCFMT=3;360;E;R;F\r" + circle_side + CR
          + b"TRCFMT=3;360;E;L;F\r" + circle_side + CR
          + b"ZFMT=3;250;E;R;F\r" + b"Z=" + bytes(250) + CR
          + b"ZFMT=3;250;E;L;F\r" + b"Z=" + bytes(250) + CR
          + b"DBL=0.00\r" + b"ZTILT=0.00;0.00\r" + b"FCRV=0.00;0.00\r" + b"CIRC=0.00;0.00\r"
          + b"HBOX=50.00;50.00\r" + b"VBOX=50.00;50.00\r\x1e" + b"CRC=00000\r\x1d")
write("circle360.answer", answer)

# --- a NIDEK binary trace and its conversion ----------------------------------
first = 2413  # 0x096D
radii = [first]
for k in range(1, 1001):
    radii.append(int(round(2413 + 180 * math.sin(math.radians(0.36 * k)) - 90 * (1 - math.cos(math.radians(0.72 * k))))))
diffs = [radii[k] - radii[k - 1] for k in range(1, 1001)]
trace = bytearray(1016)
trace[3] = 45  # frame curve 4.5
trace[6], trace[7] = first >> 8, first & 0xFF
for k, d in enumerate(diffs):
    trace[8 + k] = d & 0xFF
trace[1012], trace[1013] = 15234 >> 8, 15234 & 0xFF
trace[1014], trace[1015] = 15187 >> 8, 15187 & 0xFF
write("nidek.bin", bytes(trace))

right_data, _ = first_radius(first, guard=False)
for d in diffs:
    right_data += esc_byte(d & 0xFF)
at180 = first + sum(diffs[:500])
left_data, _ = first_radius(at180, guard=False)
for k in list(range(500, 0, -1)) + list(range(1000, 500, -1)):
    left_data += esc_byte((-diffs[k - 1]) & 0xFF)
nidek = (b"\x1cANS=001\r" + b'JOB="?"\r' + b"STATUS=0\r"
         + b"TRCFMT=3;1000;E;R;F\r" + b"R=" + right_data + CR
         + b"TRCFMT=3;1000;E;L;F\r" + b"R=" + left_data + CR
         + b"ZFMT=3;250;E;R;F\r" + b"Z=" + bytes(250) + CR
         + b"ZFMT=3;250;E;L;F\r" + b"Z=" + bytes(250) + CR
         + b"DBL=0.00\r" + b"ZTILT=0.00;0.00\r" + b"FCRV=4.50;4.50\r"
         + b"CIRC=" + fixed(152.34, 5) + b";" + fixed(151.87, 5) + CR
         + b"HBOX=" + fixed(50.5, 4) + b";" + fixed(50.5, 4) + CR
         + b"VBOX=" + fixed(38.25, 4) + b";" + fixed(38.25, 4) + b"\r\x1e" + b"CRC=00000\r\x1d")
write("nidek.oma", nidek)

# --- export texts of the circle answer record ---------------------------------
CRLF = b"\r\n"


def ascii_lines(values, per_line):
    return [b"R=" + b";".join(str(v).encode() for v in values[i:i + per_line])
            for i in range(0, len(values), per_line)]


circle_values = [2500] * 360
sides10 = ([b"TRCFMT=1;360;E;R;F"] + ascii_lines(circle_values, 10)
           + [b"TRCFMT=1;360;E;L;F"] + ascii_lines(circle_values, 10))
tail = [b"ZTILT=0.00;0.00", b"FCRV=0.00;0.00", b"CIRC=0.00;0.00", b"HBOX=50.00;50.00", b"VBOX=50.00;50.00"]

export = [b"ANS=TRC", b"JOB=12345678", b"OMAV=03.06", b"DO=B"] + sides10 + [b"DBL=0.00"] + tail
write("circle360.export", b"".join(line + CRLF for line in export))

upload = [b"REQ=FIL", b"DEV=TRC", b"JOB=?", b"OMAV=3.07", b"DO=B"] + sides10 + [b"DBL= 18.00"] + tail
write("circle360.upload", b"".join(line + CRLF for line in upload))

# the frame-database record: 2 x the largest x of the last side is 50 mm
framedb = ([b"FMFR=ZK4 Connect", b"FRAM=Rund 50", b"EYESIZ=50", b"FED= 50.00", b"FTYP=2", b"OMAV=03.06", b"DO=B"]
           + sides10 + tail + [b"DRILLE=B;C;12.50;3.00;2.20", b"DRILLE=B;C;-8.00;-2.50;1.80;-9.50;-2.50", b"DBL=18.00"])
write("circle360.framedb", b"".join(line + CRLF for line in framedb))

# the edger's frame file: eight values a line; the closed outline of 360
# chords of 1 degree on a circle of 25 mm
chords = sum(math.hypot(2500 * math.cos(math.radians(k + 1)) - 2500 * math.cos(math.radians(k)),
                        2500 * math.sin(math.radians(k + 1)) - 2500 * math.sin(math.radians(k)))
             for k in range(360)) / 100
sides8 = ([b"TRCFMT=1;360;E;R;F"] + ascii_lines(circle_values, 8)
          + [b"TRCFMT=1;360;E;L;F"] + ascii_lines(circle_values, 8))
frame = ([b"REQ=FIL", b"JOB=000000"] + sides8 + [b"HBOX=50.00;50.00", b"VBOX=50.00;50.00",
         b"DRILLE=B;C;12.50;3.00;2.20", b"DRILLE=B;C;-8.00;-2.50;1.80;-9.50;-2.50",
         b"CIRC=" + fixed(chords) + b";", b"CIRC3D=" + fixed(chords) + b";", b"DBL=18.00", b"ZTILT=0;", b"FCRV=0;"])
write("circle360.framefile", b"".join(line + CRLF for line in frame))

# --- DigiShape XML of a circle of 25 mm ---------------------------------------
items = "".join("<item><radius> 25.00</radius><angle>%s</angle></item>" % ("%.2f" % k).rjust(6) for k in range(360))
write("circle25.digishape", ("<DigiShape><items>" + items + "</items></DigiShape>\r\n").encode())
