#!/usr/bin/python3
"""Writes the scenario of an FD80 tracer for tracer_sim.py.

    fd80_device.py CONFIG.json > scenario.json

The tracer takes the host's 17-byte initialisation command (STX CR
"0706000106" CR "10" CR ETX), answers with 17 bytes, takes the 17-byte read
command (STX CR "0708000306" CR "14" CR ETX) and sends its 1,697-byte record.

The record (16-bit values little-endian): per side a start value and 399
signed one-byte differences for the radii (right at 15, left at 817) and
for the height series (right at 416, left at 1218); the trace type code at
1628 (1 pattern, 0 frame); the circumference values c at 1637 and 1639
(circumference = c * pi / 100 mm); HBOX and VBOX right at 1675 and 1677,
left at 1681 and 1683, DBL at 1687 (hundredths of a millimetre). The radii
run backwards: value k of a side is the radius at 360 degrees *
((100 - k) mod 400) / 400.

The configuration (every key optional):

    "pace": BAUD
    "answer_length": 17          bytes of the answer (0: silent)
    "record_length": 1697        the record cut, or longer by extra bytes
    "right", "left": {"shape": SHAPE, "heights": {"start": H, "delta": D},
                      "circ": C, "hbox": W, "vbox": H}
                                 heights rise evenly so that value 300 minus
                                 value 100 is D; circ and the box default to
                                 the shape's own
    "trace_code": 0
    "dbl": 1800

A SHAPE is {"circle": R} or {"ellipse": [A, B]} (semi-axes along 0 and 90
degrees), in hundredths of a millimetre.
"""
import json
import math
import sys

POINTS = 400
INIT = bytes([0x02, 0x0D]) + b"0706000106" + b"\x0d" + b"10" + b"\x0d\x03"
READ = bytes([0x02, 0x0D]) + b"0708000306" + b"\x0d" + b"14" + b"\x0d\x03"


def shape_radius(shape, angle):
    if "circle" in shape:
        return float(shape["circle"])
    a, b = shape["ellipse"]
    return a * b / math.hypot(b * math.cos(angle), a * math.sin(angle))


def perimeter_mm(shape):
    n = 4000
    points = [(shape_radius(shape, 2 * math.pi * i / n) * math.cos(2 * math.pi * i / n),
               shape_radius(shape, 2 * math.pi * i / n) * math.sin(2 * math.pi * i / n)) for i in range(n)]
    return sum(math.dist(points[i], points[(i + 1) % n]) for i in range(n)) / 100


def series(values):
    out = bytearray(le16(values[0]))
    for k in range(POINTS - 1):
        d = values[k + 1] - values[k]
        if not -128 <= d <= 127:
            raise SystemExit("difference %d does not fit a byte" % d)
        out.append(d & 0xFF)
    return bytes(out)


def le16(value):
    return bytes([value & 0xFF, (value >> 8) & 0xFF])


def side(entry):
    shape = entry.get("shape", {"circle": 2500})
    values = [int(round(shape_radius(shape, 2 * math.pi * ((100 - k) % POINTS) / POINTS))) for k in range(POINTS)]
    heights = entry.get("heights", {"start": 1000, "delta": 0})
    h = [heights["start"] + int(round(heights["delta"] * (k - 100) / 200)) for k in range(POINTS)]
    return series(values), series(h)


def box(shape):
    if "circle" in shape:
        return 2 * shape["circle"], 2 * shape["circle"]
    return 2 * shape["ellipse"][0], 2 * shape["ellipse"][1]


def record(config):
    data = bytearray(1697)
    data[0:15] = b"FD80 RECORD 01\x00"
    right = config.get("right", {})
    left = config.get("left", {})
    for entry, radii_at, heights_at in ((right, 15, 416), (left, 817, 1218)):
        r, h = side(entry)
        data[radii_at:radii_at + 401] = r
        data[heights_at:heights_at + 401] = h
    data[1628] = config.get("trace_code", 0) & 0xFF
    for entry, at, box_at in ((right, 1637, 1675), (left, 1639, 1681)):
        shape = entry.get("shape", {"circle": 2500})
        circ = entry.get("circ", int(round(perimeter_mm(shape) * 100 / math.pi)))
        data[at:at + 2] = le16(circ)
        w, h = box(shape)
        data[box_at:box_at + 2] = le16(entry.get("hbox", w))
        data[box_at + 2:box_at + 4] = le16(entry.get("vbox", h))
    data[1687:1689] = le16(config.get("dbl", 1800))
    length = config.get("record_length", 1697)
    if length <= 1697:
        return bytes(data[:length])
    return bytes(data) + b"\x55" * (length - 1697)


def scenario(config):
    steps = []
    if config.get("pace"):
        steps.append({"pace": config["pace"]})
    steps.append({"expect": INIT.hex().upper(), "timeout": 60})
    answer = b"\x02\x0d0706000106\x0d00\x0d\x03"[:config.get("answer_length", 17)]
    if answer:
        steps.append({"send": answer.hex().upper()})
    if len(answer) < 17:
        return steps
    steps.append({"expect": READ.hex().upper(), "timeout": 60})
    data = record(config)
    if data:
        steps.append({"send": data.hex().upper()})
    return steps


def main():
    with open(sys.argv[1]) as f:
        config = json.load(f)
    print(json.dumps(scenario(config)))


if __name__ == "__main__":
    main()
