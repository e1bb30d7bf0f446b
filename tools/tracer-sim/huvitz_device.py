#!/usr/bin/python3
"""Writes the scenario of a Huvitz Excelon tracer for tracer_sim.py.

    huvitz_device.py CONFIG.json > scenario.json

The tracer leads. Each message is FS, lines "LABEL=value" ended by CR, GS;
the host acknowledges each with ACK. The tracer sends a job request (REQ,
optionally JOB), takes the host's job answer (ANS=TRC, JOB=the request's
JOB, STATUS=0) and acknowledges it, then sends the shape record and takes the
host's closing answer (the same lines and CRC=CRC).

The shape record in this dialect: per traced side "TRCFMT=5;N;E;R;F" (or L),
then R records whose first value is a radius in thousandths of a millimetre
and every further value the previous radius minus this one, and A records
with an angle per point in ten-thousandths of a radian, the first value of a
record as it is and every further value the previous angle minus this one.
The tracer's angles run the other way round from the host's and start a
quarter turn later: a point at the host's angle t (radians,
counter-clockwise from the right) has the tracer angle 3*pi/2 - t. Private
labels: P_R_CIR, P_L_CIR (thousandths of a mm), P_R_FC, P_L_FC
(thousandths of a dioptre), P_R_3D_ANGLE, P_L_3D_ANGLE (twentieths of a
degree), P_FPD (hundredths of a mm), LAYOUT, FTYPE.

The configuration (every key optional):

    "pace": BAUD
    "start": S                   the operator's time before the first message
                                 (default 0.5 s: the host flushes its line
                                 when it opens it)
    "noise": HEX                 bytes sent before the first message
    "request": {"job": TEXT} | null
                                 the job request (no "job": no JOB line)
    "record": {"job": TEXT, "right": SIDE, "left": SIDE,
               "lines": [TEXT, ...]}  (a side null: not traced)
    "messages": [HEX, ...]       instead of request and record: these
                                 messages as they are, each followed by
                                 taking the host's ACK
    "flood": N                   before the record: FS and N bytes "A"
    "hold": S                    keep the line open S seconds at the end

A SIDE is {"shape": SHAPE, "points": N, "offset": [DX, DY], "per_line": K}
with SHAPE {"circle": R} or {"ellipse": [A, B]} (semi-axes along the host's
0 and 90 degrees) and the offset in the tracer's own axes, all in
hundredths of a millimetre.
"""
import json
import math
import sys

FS, GS, ACK = b"\x1c", b"\x1d", b"\x06"


def shape_radius(shape, angle):
    if "circle" in shape:
        return float(shape["circle"])
    a, b = shape["ellipse"]
    return a * b / math.hypot(b * math.cos(angle), a * math.sin(angle))


def side_lines(letter, entry):
    n = entry.get("points", 1200)
    dx, dy = entry.get("offset", [0, 0])
    shape = entry.get("shape", {"circle": 2500})
    radii, angles = [], []
    for k in range(n):
        alpha = 2 * math.pi * k / n
        r = shape_radius(shape, 1.5 * math.pi - alpha)
        x, y = r * math.cos(alpha) + dx, r * math.sin(alpha) + dy
        beta = math.atan2(y, x) % (2 * math.pi)
        radii.append(int(round(math.hypot(x, y) * 10)))
        angles.append(int(round(beta * 10000)))
    per_line = entry.get("per_line", 12)
    lines = ["TRCFMT=5;%d;E;%s;F" % (n, letter)]
    for label, values in (("R", radii), ("A", angles)):
        for start in range(0, n, per_line):
            part = values[start:start + per_line]
            items = [str(part[0])] + [str(part[i - 1] - part[i]) for i in range(1, len(part))]
            lines.append(label + "=" + ";".join(items))
    return lines


def message(lines):
    return FS + "".join(line + "\r" for line in lines).encode("latin-1") + GS


def answer(job, closing):
    lines = ["ANS=TRC", "JOB=" + job, "STATUS=0"]
    if closing:
        lines.append("CRC=CRC")
    return message(lines)


def scenario(config):
    steps = []
    if config.get("pace"):
        steps.append({"pace": config["pace"]})

    def send(data):
        steps.append({"send": data.hex().upper()})

    def expect(data):
        steps.append({"expect": data.hex().upper(), "timeout": 60})

    steps.append({"sleep": config.get("start", 0.5)})
    if config.get("noise"):
        send(bytes.fromhex(config["noise"]))
    if "messages" in config:
        for m in config["messages"]:
            send(bytes.fromhex(m))
            expect(ACK)
        return steps

    request = config.get("request", {"job": "4711"})
    if request is not None:
        lines = ["REQ=TRC", "DEV=TRC", "VEN=HVZ"]
        if "job" in request:
            lines.append("JOB=" + request["job"])
        send(message(lines))
        expect(ACK)
        expect(answer(request.get("job", ""), False))
        send(ACK)

    if config.get("flood"):
        send(FS + b"A" * config["flood"])
        expect(ACK)

    record = config.get("record", {})
    job = record.get("job", "4711")
    lines = ["ANS=TRC", "JOB=" + job, "DEV=TRC", "VEN=HVZ", "MODEL=EXCELON"]
    for letter, key in (("R", "right"), ("L", "left")):
        entry = record.get(key, {})
        if entry is not None:
            lines += side_lines(letter, entry)
    lines += record.get("lines", ["P_R_CIR=157080", "P_L_CIR=150800", "P_R_FC=4500", "P_L_FC=4250",
                                  "P_R_3D_ANGLE=100", "P_L_3D_ANGLE=90", "P_FPD=6800", "FTYPE=1"])
    send(message(lines))
    expect(ACK)
    expect(answer(job, True))
    send(ACK)
    return steps


def main():
    with open(sys.argv[1]) as f:
        config = json.load(f)
    steps = scenario(config)
    if config.get("hold"):
        steps.append({"drain": config["hold"]})
    print(json.dumps(steps))


if __name__ == "__main__":
    main()
