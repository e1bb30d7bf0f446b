#!/usr/bin/python3
"""Writes the fixed shape of tests/tracerformatters and the OMA records that
the OMA output formatter must make of it, variant 0 (1000 spline points per
side) and variant 1 (the points as traced).

The records are computed here on their own from the record rules, apart from
the C++ code: the line order and conditions, the device names, the closed
cubic spline step by step, the Z values by index, FED, the _DIGIT entries.

Run from this folder: /usr/bin/python3 make_golden.py
"""
import math
import struct

TWO_PI = 6.283185307179586
CRLF = b"\r\n"


def f32(v):
    """The value as the shape record holds it (IEEE single)."""
    return struct.unpack("<f", struct.pack("<f", v))[0]


def shape():
    # a coarse trace: with few radii every step of the spline shows in the points
    n, z = 120, 60
    right, left = [], []
    for i in range(n):
        t = 2 * math.pi * i / n
        # an egg with a flattened nasal side, not symmetric in any axis
        a, b = 2650.0, 1825.0
        r = a * b / math.hypot(b * math.cos(t), a * math.sin(t))
        r += 60.0 * math.cos(3 * t) + 25.0 * math.sin(t)
        right.append(int(round(r)))
        left.append(int(round(r * 0.985 + 12.0 * math.sin(2 * t))))
    right_z = [int(round(150 * math.sin(2 * math.pi * i / z) + 40)) for i in range(z)]
    left_z = [int(round(-120 * math.cos(2 * math.pi * i / z) - 7)) for i in range(z)]
    return {
        "radiusCount": n,
        "zCount": z,
        "right": right,
        "left": left,
        "rightZ": right_z,
        "leftZ": left_z,
        "hbox": (52.25, 51.75),
        "vbox": (38.5, 38.125),
        "dbl": 18.3,
        "fcrv": (4.25, 4.0),
        "ztilt": (5.0, 0.0),
        "circ": (150.125, 148.6),
        "circ3d": (151.5, 0.0),
        "traceType": 0,
        "sidesPresent": 3,
        "tracerType": 77,
        "ftyp": 2,
        "job": "",
        "drill": "DRILL=R;CB;-21.50;3.25;1.80\r\nDRILLE=L;CB;21.50;3.25;1.80\r\n",
    }


def write_shape(s, path):
    def reals(p):
        return "%r;%r" % p
    lines = [
        "radiusCount=%d" % s["radiusCount"],
        "zCount=%d" % s["zCount"],
        "right=" + ";".join(map(str, s["right"])),
        "left=" + ";".join(map(str, s["left"])),
        "rightZ=" + ";".join(map(str, s["rightZ"])),
        "leftZ=" + ";".join(map(str, s["leftZ"])),
        "hbox=" + reals(s["hbox"]),
        "vbox=" + reals(s["vbox"]),
        "dbl=%r" % s["dbl"],
        "fcrv=" + reals(s["fcrv"]),
        "ztilt=" + reals(s["ztilt"]),
        "circ=" + reals(s["circ"]),
        "circ3d=" + reals(s["circ3d"]),
        "traceType=%d" % s["traceType"],
        "sidesPresent=%d" % s["sidesPresent"],
        "tracerType=%d" % s["tracerType"],
        "ftyp=%d" % s["ftyp"],
        "drill=" + s["drill"].replace("\r\n", "|"),
    ]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


DEVICES = {}
for types, names in [
    ((10, 11, 12), ("LT-900", "LT-900", "NDK")),
    ((20, 21), ("CMAX", "CMAX", "IND")),
    ((31, 32), ("PHI", "PHI", "ESS")),
    ((33, 34), ("KAPPA", "KAPPA", "ESS")),
    ((36, 37), ("TESS", "TESS", "ESS")),
    ((38,), ("L14001", "L14001", "ESS")),
    ((41, 42, 43, 44), ("GT3000V2.6", "GT3000V2.6", "HVC")),
    ((50, 52), ("TRACE2", "TRACE2", "WEC")),
    ((51, 53), ("TRACE3", "TRACE3", "WEC")),
    ((60,), ("FR50", "FR50", "TOP")),
    ((71,), ("SCF6", "SCF6", "BRI")),
    ((72, 75), ("AXCEL", "AXCEL", "BRI")),
    ((73, 76), ("SILVER", "SILVER", "BRI")),
    ((74,), ("ACCURA", "ACCURA", "BRI")),
    ((77,), ("ACCURA", "SCCURA", "BRI")),
    ((80,), ("4T", "4T", "NOP")),
    ((90,), ("FD80", "FD80", "TAKU")),
    ((95,), ("EXCELON", "EXCELON", "HUV")),
    ((100,), ("OMA", "OMA", "?")),
]:
    for t in types:
        DEVICES[t] = names


def round_half_away(v):
    a = abs(v)
    f = math.floor(a)
    if a - f >= 0.5:
        f += 1
    return int(f) if v >= 0 else -int(f)


def spline(r, m):
    n = len(r)
    x = [i * TWO_PI / n for i in range(n)]
    y = [v / 100 for v in r]
    X = x[0] + TWO_PI
    d = [(y[i + 1] - y[i]) / (x[i + 1] - x[i]) for i in range(n - 1)]
    d.append((y[0] - y[n - 1]) / (X - x[n - 1]))
    s = [(d[0] - d[n - 1]) / (x[0] - x[n - 1])]
    s += [(d[i] - d[i - 1]) / (x[i] - x[i - 1]) for i in range(1, n)]
    c = [0.0] * n
    z = [0.0] * n
    c[0] = 0.5
    z[0] = 0.5 * s[0]
    for i in range(1, n):
        after = X if i == n - 1 else x[i + 1]
        mu = (x[i] - x[i - 1]) / (after - x[i - 1])
        q = 2 - c[i - 1] * mu
        c[i] = (1 - mu) / q
        z[i] = (s[i] - z[i - 1] * mu) / q
    M = [0.0] * n
    M[n - 1] = (s[0] - z[n - 1]) / (2 - c[n - 1])
    for i in range(n - 2, -1, -1):
        M[i] = z[i] - c[i] * M[i + 1]
    out = []
    for k in range(m):
        t = k * (TWO_PI / m)
        if t > x[n - 1]:
            start, h = x[n - 1], X - x[n - 1]
            y0, M0, y1, M1 = y[n - 1], M[n - 1], y[0], M[0]
        else:
            lo, hi = 0, n - 1
            while hi - lo > 1:
                mid = (lo + hi) // 2
                if x[mid] > t:
                    hi = mid
                else:
                    lo = mid
            start, h = x[lo], x[hi] - x[lo]
            y0, M0, y1, M1 = y[lo], M[lo], y[hi], M[hi]
        F = (t - start) / h
        v = h * h * (F - 1) * F * 0.5 * ((2 - F) * M0 + (F + 1) * M1) + (1 - F) * y0 + F * y1
        out.append(round_half_away(v * 100))
    return out


def line(label, value):
    return label.encode() + b"=" + value.encode() + CRLF


def value_lines(label, values, per_line):
    out = b""
    for i in range(0, len(values), per_line):
        out += line(label, ";".join(str(v) for v in values[i:i + per_line]))
    return out


def pair(label, p):
    return line(label, "%.2f;%.2f" % (f32(p[0]), f32(p[1])))


def record(s, variant):
    n, z = s["radiusCount"], s["zCount"]
    kind = "F" if s["traceType"] == 0 else "P"
    mname, model, ven = DEVICES.get(s["tracerType"], ("?", "?", "?"))
    out = line("REQ", "FIL") + line("DO", "B") + line("DEV", "TRC")
    out += line("JOB", s["job"] or "?")
    out += line("MNAME", mname) + line("MODEL", model) + line("VEN", ven)
    out += line("OMAV", "3.07")
    if s["ftyp"] > 0:
        out += line("FTYP", "%d" % s["ftyp"])
    m = n if variant == 1 else 800 if variant == 8 else 1000
    written = {"R": [], "L": []}
    if n > 50:
        for side, radii in (("R", s["right"]), ("L", s["left"])):
            pts = list(radii) if variant == 1 else spline(radii, m)
            written[side] = pts
            out += line("TRCFMT", "1;%d;E;%s;%s" % (m, side, kind))
            out += value_lines("R", pts, 8)
    if z > 50:
        for side, values, bit in (("R", s["rightZ"], 1), ("L", s["leftZ"], 2)):
            if variant == 1:
                out += line("ZFMT", "1;%d;E;%s;%s" % (z, side, kind))
                out += value_lines("Z", values, 8)
            elif s["sidesPresent"] & bit or s["traceType"] != 0:
                out += line("ZFMT", "1;%d;E;%s;%s" % (m, side, kind))
                out += value_lines("Z", [values[i * z // m] for i in range(m)], 10 if variant == 0 else 8)
    else:
        out += line("ZFMT", "0")
    out += pair("HBOX", s["hbox"]) + pair("VBOX", s["vbox"]) + pair("CIRC", s["circ"])
    if f32(s["circ3d"][0]) > 0 or f32(s["circ3d"][1]) > 0:
        out += pair("CIRC3D", s["circ3d"])
    out += pair("ZTILT", s["ztilt"]) + pair("FCRV", s["fcrv"])
    fed = [max([0] + written[side]) * 0.02 for side in ("R", "L")]
    out += line("FED", "%.2f;%.2f" % tuple(fed))
    if f32(s["dbl"]) > 1.0:
        out += line("DBL", "%.2f" % f32(s["dbl"]))
    out += s["drill"].encode()
    out += line("_CHK_D", "?") + line("_BOOTNUM", "?") + line("_TRCSRC", "TRC")
    digit = ""
    for i in range(36):
        radius = s["right"][n * i // 36]
        digit += "%04d%03d" % (i * 100, int(radius / 10))
    out += line("_DIGIT", digit)
    out += line("_TRCSIDE", {1: "R", 2: "L", 3: "B"}.get(s["sidesPresent"], "?"))
    out += line("_QINTRAVER", "4.42.TQV")
    out += line("_QINTRAID", "%d" % s["tracerType"])
    return out


def main():
    s = shape()
    write_shape(s, "golden_shape.txt")
    for variant, name in ((0, "golden_v0.oma"), (1, "golden_v1.oma")):
        with open(name, "wb") as f:
            f.write(record(s, variant))


if __name__ == "__main__":
    main()
