"""The X92 tracer for tracer_sim.py: its steps.

    {"x92_expect": "request" | "closing"}
        the host's job request (FS, frame, EM) or closing message (ETB,
        frame, EM); the stuffing of the frame, its CRC-16 (start value 0,
        low byte first) and the message itself are checked
    {"x92_answer": RECORD}
        an answer built from RECORD, stuffed, then EM

RECORD, every key optional:

    "mode"      the mode character of field 00/02 (default "3"): "0" pattern
                (trace in group 92), "1" right (90), "2" left (91), "3" both
    "form"      2 or 3: numeric fields written as "45.30" or as "4.530"
    "hbox", "vbox"  [right, left] in mm; "circ" [right, left] in mm
    "dbl"       mm, or "*"; absent or null: no key 12
    "right", "left"  SHAPE of the trace sent for that side
    "binaire"   true (default): the text BINAIRE in group 00
    "fin"       true (default): the line FIN after the traces
    "lead"      hex bytes ahead of "00|" (default sixteen "0" and a blank)
    "line_end"  hex bytes that end a group line (default 0A0D)
    "cut"       the record cut to this many bytes before stuffing
    "patch"     [[offset, hex], ...]: bytes replaced in the record before
                stuffing; a negative offset counts from its end
    "pad_to"    the stuffed record padded with "P" to this many bytes
    "tail"      hex bytes sent as they are after the stuffed record
    "em"        true (default): EM at the end

SHAPE: {"a": A, "b": B, "cx": 0, "cy": 0, "start": 0.0, "dwell": [K, N],
"z": {...}}: an ellipse of half axes A (along angle 0) and B, centre (cx, cy)
from the trace's origin, in hundredths of a mm. 801 points are sent, the
first at angle "start" (radians) and each next one 2π/800 further on towards
smaller angles; "dwell" repeats point K N more times (the rest moves on and
the last points drop out); "zdwell" [K, N] sends points 4K to 4K+3 N more
times, so that Z points K to K+N share one angle. Point k is S1 = -r·cos(angle), S2 = r·sin(angle),
sent as a 16-bit start value and 800 signed byte differences each. "z":
{"sphere": R} the sag of a sphere of radius R, {"plane": C} C·x, {} or none
all equal; Z(j) of point 4j is sent as 200 differences from 1000 on.
"""
import math

STUFFED = {0x06, 0x11, 0x13, 0x15, 0x16, 0x17, 0x18, 0x19, 0x1B, 0x1C}
EM = 0x19

JOB_REQUEST = b"0" * 16 + b" \x00" + b"USER_DEMANDE_LAST_JOB|0102|99FIN"
CLOSING = b"0" * 16 + b"\x00\x00"


def crc16(data):
    crc = 0
    for byte in data:
        crc ^= byte << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


def stuff(data):
    out = bytearray()
    for byte in data:
        if byte in STUFFED:
            out += bytes([0x1B, byte | 0x80])
        else:
            out.append(byte)
    return bytes(out)


def check_frame(body, failed):
    """The message inside a stuffed frame with its CRC, checked."""
    plain = bytearray()
    i = 0
    while i < len(body):
        byte = body[i]
        if byte == 0x1B:
            if i + 1 >= len(body):
                raise failed("frame ends in an escape")
            value = (body[i + 1] - 0x80) & 0xFF
            if value not in STUFFED:
                raise failed("escaped byte %02X is no control byte" % body[i + 1])
            plain.append(value)
            i += 2
            continue
        if byte in STUFFED:
            raise failed("control byte %02X sent unstuffed at %d" % (byte, i))
        plain.append(byte)
        i += 1
    if len(plain) < 2:
        raise failed("frame without CRC")
    message, crc = bytes(plain[:-2]), plain[-2] | (plain[-1] << 8)
    if crc16(message) != crc:
        raise failed("CRC %04X, expected %04X" % (crc, crc16(message)))
    return message


def expect_frame(player, step, deadline):
    what = step["x92_expect"]
    lead, message = {"request": (0x1C, JOB_REQUEST), "closing": (0x17, CLOSING)}[what]
    first = player.take(1, deadline)
    if first[0] != lead:
        raise player.StepFailed("%s starts with %02X" % (what, first[0]))
    body = player.take(0, deadline, until=bytes([EM]))[:-1]
    got = check_frame(body, player.StepFailed)
    if got != message:
        raise player.StepFailed("%s holds %s" % (what, got.hex().upper()))


def ellipse_radius(shape, angle):
    a, b = float(shape["a"]), float(shape.get("b", shape["a"]))
    cx, cy = float(shape.get("cx", 0)), float(shape.get("cy", 0))
    c, s = math.cos(angle), math.sin(angle)
    # |(t·c - cx)/a, (t·s - cy)/b| = 1, the positive root
    qa = (c / a) ** 2 + (s / b) ** 2
    qb = -2 * (c * cx / a ** 2 + s * cy / b ** 2)
    qc = (cx / a) ** 2 + (cy / b) ** 2 - 1
    return (-qb + math.sqrt(qb * qb - 4 * qa * qc)) / (2 * qa)


def signed_byte(value, failed):
    if not -128 <= value <= 127:
        raise failed("difference %d does not fit a byte" % value)
    return value & 0xFF


def trace_bytes(shape, failed):
    start = float(shape.get("start", 0.0))
    angles = [start - k * 2 * math.pi / 800 for k in range(801)]
    if "dwell" in shape:
        k, n = shape["dwell"]
        angles = (angles[:k + 1] + [angles[k]] * n + angles[k + 1:])[:801]
    if "zdwell" in shape:
        k, n = shape["zdwell"]
        quad = angles[4 * k:4 * k + 4]
        angles = (angles[:4 * k] + quad * (n + 1) + angles[4 * k + 4:])[:801]
    points = []
    for angle in angles:
        r = ellipse_radius(shape, angle)
        points.append((round(-r * math.cos(angle)), round(r * math.sin(angle))))

    z = shape.get("z") or {}

    def height(point):
        x, y = -point[0], point[1]
        if "sphere" in z:
            return z["sphere"] - math.sqrt(z["sphere"] ** 2 - x * x - y * y)
        if "plane" in z:
            return z["plane"] * x
        return 0.0

    out = bytearray()
    for axis in (0, 1):
        out += (points[0][axis] & 0xFFFF).to_bytes(2, "little")
        for k in range(1, 801):
            out.append(signed_byte(points[k][axis] - points[k - 1][axis], failed))
    out += b"\x00\x00"
    base = height(points[0])
    zs = [1000 + round(height(points[4 * j]) - base) for j in range(201)]
    for j in range(1, 201):
        out.append(signed_byte(zs[j] - zs[j - 1], failed))
    return bytes(out)


def number(value, scale, form):
    digits = "%04d" % round(value * scale)
    return (digits[:-form] + "." + digits[-form:]).encode()


def build_record(wanted, failed):
    form = int(wanted.get("form", 2))
    mode = wanted.get("mode", "3")
    end = bytes.fromhex(wanted.get("line_end", "0A0D"))
    record = bytearray(bytes.fromhex(wanted["lead"]) if "lead" in wanted else b"0" * 16 + b" ")
    record += b"00|01" + (b"BINAIRE" if wanted.get("binaire", True) else b"") + b"|02" + mode.encode() + end
    hbox = wanted.get("hbox", [0, 0])
    vbox = wanted.get("vbox", [0, 0])
    circ = wanted.get("circ", [0, 0])
    record += b"02"
    for key, value, scale in (("04", circ[0], 10), ("05", hbox[0], 100), ("06", vbox[0], 100),
                              ("08", circ[1], 10), ("09", hbox[1], 100), ("10", vbox[1], 100)):
        record += b"|" + key.encode() + number(value, scale, form)
    dbl = wanted.get("dbl")
    if dbl == "*":
        record += b"|12*"
    elif dbl is not None:
        record += b"|12" + number(dbl, 100, form)
    record += end
    groups = {"0": [("92", "right")], "1": [("90", "right")], "2": [("91", "left")],
              "3": [("90", "right"), ("91", "left")]}.get(mode, [])
    for group, side in groups:
        if side in wanted:
            record += group.encode() + b"|03" + trace_bytes(wanted[side], failed) + end
    fin_at = len(record)
    if wanted.get("fin", True):
        record += b"FIN" + end
        if record.find(b"FIN") != fin_at:
            raise failed("a trace holds the text FIN")
    if "cut" in wanted:
        record = record[:int(wanted["cut"])]
    for offset, data in wanted.get("patch", []):
        data = bytes.fromhex(data)
        offset = offset if offset >= 0 else len(record) + offset
        record[offset:offset + len(data)] = data
    return bytes(record)


def send_answer(player, step, deadline):
    wanted = step["x92_answer"]
    answer = stuff(build_record(wanted, player.StepFailed))
    answer += b"P" * max(0, int(wanted.get("pad_to", 0)) - len(answer))
    answer += bytes.fromhex(wanted.get("tail", ""))
    if wanted.get("em", True):
        answer += bytes([EM])
    player.send(answer, deadline)


STEPS = {"x92_expect": expect_frame, "x92_answer": send_answer}
