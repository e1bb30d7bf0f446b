#!/usr/bin/python3
"""Writes the scenario of a GT1000 tracer for tracer_sim.py.

    gt1000_device.py CONFIG.json > scenario.json

The tracer answers the host's one-letter commands: ACK (or what "clear"
says) to "C", its 512-byte information block to "I", the operator's "B"
(START) or "R" (cancel) and "T" when tracing begins, a 19-byte answer to
"TS" whose last byte is the trace type letter ("B" frame, "P" pattern), then
before every block a count byte and the 1,514-byte block, the 7-byte footer,
and it takes the final "F".

A block: the side letter, the start radius (16 bits, little-endian), 1,500
signed one-byte differences (radius i = start + differences 0..i), a spare
byte, the bridge distance at 1504, a spare byte, the front curve in
hundredths of a dioptre at 1507, a spare byte, the tilt in hundredths of a
degree at 1510 and two spare bytes. Radius i lies at 360 degrees * i / 1500;
the start radius is the radius just before 0 degrees.

The configuration (every key optional):

    "pace": BAUD                 send no faster than this line (0: no pacing)
    "clear": [HEX, ...]          answers to the successive "C" (null: silent)
    "info": {"values": [V1, V2], "length": N}
                                 the two big-endian 32-bit bridge values at
                                 80 and 84; length cuts the block
    "operator": HEX | null       the operator's key ("42" START, "52" cancel)
    "started": HEX | null        sent when tracing begins ("54")
    "trace_seconds": S           the operator's tracing time between the two
    "answer": {"type": "B", "length": 19}
    "blocks": [{"count": N, "side": "R", "shape": SHAPE, "distance": D,
                "fcrv": F, "tilt": T, "length": 1514}, ...]
    "footer": {"length": 7}
    "finish": true               expect the host's "F" at the end
    "hold": S                    when the tracer falls silent, keep the line
                                 open for S seconds before the scenario ends

A SHAPE is {"circle": R} or {"ellipse": [A, B]} (semi-axes along 0 and 90
degrees), in hundredths of a millimetre. An element cut short or left out
ends the scenario there: the tracer then falls silent.
"""
import json
import math
import sys

POINTS = 1500


def shape_radius(shape, angle):
    if "circle" in shape:
        return float(shape["circle"])
    a, b = shape["ellipse"]
    return a * b / math.hypot(b * math.cos(angle), a * math.sin(angle))


def radii(shape):
    return [int(round(shape_radius(shape, 2 * math.pi * i / POINTS))) for i in range(POINTS)]


def le16(value):
    return bytes([value & 0xFF, (value >> 8) & 0xFF])


def block(entry):
    r = radii(entry.get("shape", {"circle": 2500}))
    start = r[-1]
    diffs = bytearray()
    previous = start
    for value in r:
        d = value - previous
        if not -128 <= d <= 127:
            raise SystemExit("difference %d does not fit a byte" % d)
        diffs.append(d & 0xFF)
        previous = value
    data = bytearray(entry.get("side", "R").encode("latin-1")[:1])
    data += le16(start) + diffs + b"\x00"
    data += le16(entry.get("distance", 0)) + b"\x00"
    data += le16(entry.get("fcrv", 0)) + b"\x00"
    data += le16(entry.get("tilt", 0)) + b"\x00\x00"
    assert len(data) == 1514
    return bytes(data[:entry.get("length", 1514)])


def info_block(entry):
    data = bytearray(512)
    model = b"GT1000 SIMULATED TRACER V1.0"
    data[:len(model)] = model
    v1, v2 = entry.get("values", [0, 0])
    data[80:84] = (v1 & 0xFFFFFFFF).to_bytes(4, "big")
    data[84:88] = (v2 & 0xFFFFFFFF).to_bytes(4, "big")
    return bytes(data[:entry.get("length", 512)])


def scenario(config):
    steps = []
    if config.get("pace"):
        steps.append({"pace": config["pace"]})
    long_wait = 600

    def expect(text):
        steps.append({"expect": text.encode("latin-1").hex().upper(), "timeout": long_wait})

    def send(data):
        if data:
            steps.append({"send": bytes(data).hex().upper()})

    cleared = False
    for answer in config.get("clear", ["06"]):
        expect("C")
        if answer is not None:
            send(bytes.fromhex(answer))
            cleared = answer.upper() == "06"
        if cleared:
            break
    if not cleared:
        return steps

    expect("I")
    info = config.get("info", {})
    send(info_block(info))
    if info.get("length", 512) < 512:
        return steps

    operator = config.get("operator", "42")
    if operator is None:
        return steps
    send(bytes.fromhex(operator))
    if operator.upper() != "42":
        return steps
    if config.get("trace_seconds"):
        steps.append({"sleep": config["trace_seconds"]})
    started = config.get("started", "54")
    if started is None:
        return steps
    send(bytes.fromhex(started))
    if started.upper() != "54":
        return steps

    expect("TS")
    answer = config.get("answer", {})
    start_answer = bytearray(b"TSOK GT1000 DATA ")
    start_answer += b"\x00" + answer.get("type", "B").encode("latin-1")[:1]
    assert len(start_answer) == 19
    send(start_answer[:answer.get("length", 19)])
    if answer.get("length", 19) < 19:
        return steps

    for entry in config.get("blocks", [{"count": 2, "side": "R"}, {"count": 2, "side": "L"}]):
        if entry.get("count") is None:
            return steps
        send(bytes([entry["count"] & 0xFF]))
        data = block(entry)
        send(data)
        if len(data) < 1514:
            return steps

    footer = config.get("footer", {})
    if footer is None:
        return steps
    data = b"\x03END\x00\x0d\x0a"[:footer.get("length", 7)]
    send(data)
    if len(data) < 7:
        return steps
    if config.get("finish", True):
        expect("F")
    return steps


def main():
    with open(sys.argv[1]) as f:
        config = json.load(f)
    steps = scenario(config)
    if config.get("hold") and not (steps and steps[-1].get("expect") == "46"):
        steps.append({"drain": config["hold"]})
    print(json.dumps(steps))


if __name__ == "__main__":
    main()
