"""A Nidek tracer: the serial protocol and the framed LAN protocol, with the
data records built from a shape (see shapes.py).

Played by tracer_sim.py for a step {"device": "nidek_sim", "protocol":
"serial" | "lan", ...}; the options below change the record or break the
protocol on purpose. After a broken step the tracer waits, up to "linger"
seconds (default 1), for the host to close the line and ends without error.

Record options: "shape" (default an ellipse 2500 x 1800), "type" ("F"),
"tilt" and "fcrv" (tenths), "dbl" (hundredths, default 1800), "circ" ([right,
left] in hundredths; default the shape's circumference on both sides),
"frame_width" (hundredths; default box width + dbl), "record" (hex: send
these bytes as the record instead).

Serial options: "answers": {"enq", "command", "eot", "status"} hex sent in
place of the normal answer (ACK, ACK, ENQ, status 0100000000); "blocks":
{"i": n} send only n bytes of block i, then fall silent
(with "trailer_after_short": true its trailer byte still follows); "trailer": {"i":
hex} the bytes after block i (default 17, 03 after the last; "" for none,
then silent); "extra": {"i": hex} more bytes after the trailer of block i;
"closing": hex (default 04; "" for none).

LAN options: "delay" (seconds before the OPEN message, default 0); "ids": [first, second] (default [0x0102, 0x0304]); "start"
(hex of the first byte, default 16); "open_kind" (1); "first_kind" (8);
"second_kind" (4); "first_payload" (hex; default 64 bytes of a job header);
"lengths": {"first": L, "second": L} announced lengths (default the payload
sizes); "cut": {"first": n, "second": n} bytes of payload and trailer
actually sent (then silent); "trailer" (hex, default 000019);
"close_in": "open" | "first" | "second" close the line half-way through
that message; "record_size" (default 1149 payload bytes).
"""
import time

import shapes

DEFAULT_SHAPE = {"kind": "ellipse", "a": 2500, "b": 1800}


def _radii(step, count):
    return [int(round(r)) for r in shapes.radii(step.get("shape", DEFAULT_SHAPE), count)]


def _common(step):
    shape = step.get("shape", DEFAULT_SHAPE)
    circ = step.get("circ")
    if circ is None:
        c = int(round(shapes.circumference(shape)))
        circ = [c, c]
    width, _ = shapes.box(shape)
    dbl = int(step.get("dbl", 1800))
    frame_width = int(step.get("frame_width", int(round(width)) + dbl))
    return circ, dbl, frame_width


def _diff(value):
    if not -128 <= value <= 127:
        raise ValueError("difference %d does not fit one byte" % value)
    return value & 0xFF


def serial_record(step):
    """The 1,152 bytes of the nine blocks: 16-bit values big-endian."""
    if "record" in step:
        return bytes.fromhex(step["record"])
    rec = bytearray(1152)
    radii = _radii(step, 1000)
    circ, _, frame_width = _common(step)
    rec[0] = ord(step.get("type", "F"))
    rec[2] = int(step.get("tilt", 0)) & 0xFF
    rec[3] = int(step.get("fcrv", 0)) & 0xFF
    rec[4:6] = (frame_width & 0xFFFF).to_bytes(2, "big")
    rec[6:8] = radii[0].to_bytes(2, "big")
    for i in range(1, 1000):
        rec[7 + i] = _diff(radii[i] - radii[i - 1])
    rec[1012:1014] = (int(circ[0]) & 0xFFFF).to_bytes(2, "big")
    rec[1014:1016] = (int(circ[1]) & 0xFFFF).to_bytes(2, "big")
    return bytes(rec)


def lan_record(step):
    """The payload of the second data message: 16-bit values little-endian,
    a start radius and 1000 differences, the bridge at 1028."""
    if "record" in step:
        return bytes.fromhex(step["record"])
    rec = bytearray(int(step.get("record_size", 1149)))
    radii = _radii(step, 1000)
    circ, dbl, frame_width = _common(step)
    rec[0] = ord(step.get("type", "F"))
    rec[2] = int(step.get("tilt", 0)) & 0xFF
    rec[3] = int(step.get("fcrv", 0)) & 0xFF
    rec[4:6] = (frame_width & 0xFFFF).to_bytes(2, "little")
    rec[6:8] = radii[0].to_bytes(2, "little")
    rec[8] = 0
    for i in range(1, 1000):
        rec[8 + i] = _diff(radii[i] - radii[i - 1])
    rec[1012:1014] = (int(circ[0]) & 0xFFFF).to_bytes(2, "little")
    rec[1014:1016] = (int(circ[1]) & 0xFFFF).to_bytes(2, "little")
    rec[1028:1030] = (dbl & 0xFFFF).to_bytes(2, "little")
    return bytes(rec)


class Quiet(Exception):
    """The protocol was broken on purpose: wait for the host to close."""


def _linger(player, step, errors):
    step_failed, line_broken = errors
    player.line.pending.clear()
    try:
        player.run_step({"wait_closed": float(step.get("linger", 1))}, None)
    except (step_failed, line_broken):
        pass


class _Device:
    def __init__(self, player, step, errors):
        self.player = player
        self.step = step
        self.errors = errors
        self.broken = False
        self.timeout = float(step.get("timeout", 30))

    def deadline(self):
        # once broken, the host is expected to give up: wait no longer than
        # the linger time (a pty shows no close of the far end)
        return time.monotonic() + (float(self.step.get("linger", 1)) if self.broken else self.timeout)

    def send(self, data):
        self.player.send(bytes(data), self.deadline())

    def expect(self, data):
        got = self.player.take(len(data), self.deadline())
        if got != bytes(data):
            if self.broken:
                raise Quiet()
            raise self.errors[0]("expected %s, got %s" % (bytes(data).hex().upper(), got.hex().upper()))

    def fault(self):
        self.broken = True

    def silent(self):
        raise Quiet()


def _serial(dev):
    step = dev.step
    answers = step.get("answers", {})
    record = serial_record(step)
    blocks = {int(k): int(v) for k, v in step.get("blocks", {}).items()}
    trailers = {int(k): v for k, v in step.get("trailer", {}).items()}
    extra = {int(k): v for k, v in step.get("extra", {}).items()}

    def answer(name, normal):
        if name in answers:
            dev.fault()
            dev.send(bytes.fromhex(answers[name]))
        else:
            dev.send(normal)

    dev.expect(b"\x05")
    answer("enq", b"\x06")
    dev.expect(b"R\x00\x00\x09\x5B")
    answer("command", b"\x06")
    dev.expect(b"\x04")
    answer("eot", b"\x05")
    dev.expect(b"\x06")
    answer("status", b"\x01\x00\x00\x00\x00")
    dev.expect(b"\x06")
    for i in range(9):
        block = record[128 * i:128 * (i + 1)]
        if i in blocks:
            dev.fault()
            dev.send(block[:blocks[i]])
            if step.get("trailer_after_short"):
                dev.send(b"\x03" if i == 8 else b"\x17")
            dev.silent()
        trailer = bytes.fromhex(trailers[i]) if i in trailers else (b"\x03" if i == 8 else b"\x17")
        dev.send(block + trailer)
        if not trailer:
            dev.fault()
            dev.silent()
        if i in extra:
            dev.send(bytes.fromhex(extra[i]))
        dev.expect(b"\x06")
    closing = bytes.fromhex(step["closing"]) if "closing" in step else b"\x04"
    if not closing:
        dev.fault()
        dev.silent()
    dev.send(closing)
    dev.expect(b"\x06")


def _lan_message(kind, ids, payload, length=None, trailer=b"\x00\x00\x19", start=0x16):
    first, second = ids
    if length is None:
        length = len(payload)
    return (bytes([start, kind, 0]) + first.to_bytes(2, "little") + second.to_bytes(2, "little")
            + (length & 0xFFFF).to_bytes(2, "little") + payload + trailer)


def _lan(dev):
    step = dev.step
    ids = step.get("ids", [0x0102, 0x0304])
    first, second = ids
    trailer = bytes.fromhex(step.get("trailer", "000019"))
    lengths = step.get("lengths", {})
    sent = step.get("cut", {})
    close_in = step.get("close_in")

    def message(name, kind, payload):
        data = _lan_message(kind, ids, payload, lengths.get(name), trailer,
                            int(step.get("start", "16"), 16) if name == "open" else 0x16)
        if name in lengths:
            dev.fault()
        if close_in == name:
            dev.send(data[:len(data) // 2])
            dev.player.line.close()
            raise Quiet()
        if name in sent:
            dev.fault()
            dev.send(data[:9 + int(sent[name])])
            dev.silent()
        dev.send(data)

    ack = (bytes([0x17, 0x02, 0x00]) + second.to_bytes(2, "little") + first.to_bytes(2, "little")
           + b"\x00\x00\x00\x00\x19")
    close_all = bytes([0x16, 0x05, 0x00]) + second.to_bytes(2, "little") + b"\x00" * 6 + b"\x19"

    kinds = {"open": int(step.get("open_kind", 1)), "first": int(step.get("first_kind", 8)),
             "second": int(step.get("second_kind", 4))}
    for name, normal in (("open", 1), ("first", 8), ("second", 4)):
        if kinds[name] != normal:
            dev.fault()
    if step.get("start", "16").lower() != "16":
        dev.fault()
    time.sleep(float(step.get("delay", 0)))
    message("open", kinds["open"], b"")
    dev.expect(ack)
    first_payload = bytes.fromhex(step["first_payload"]) if "first_payload" in step else b"J" * 64
    message("first", kinds["first"], first_payload)
    dev.expect(ack)
    message("second", kinds["second"], lan_record(step))
    dev.expect(ack)
    dev.send(_lan_message(3, ids, b"", trailer=trailer))
    dev.expect(close_all)


def play(player, step, step_failed, line_broken):
    dev = _Device(player, step, (step_failed, line_broken))
    try:
        if step.get("protocol", "serial") == "serial":
            _serial(dev)
        else:
            _lan(dev)
    except Quiet:
        pass
    except step_failed:
        if not dev.broken:
            raise
        return  # it waited its linger time already
    except line_broken:
        if not dev.broken:
            raise
        return
    if not player.line.closed:
        _linger(player, step, (step_failed, line_broken))


if __name__ == "__main__":
    import json
    import sys
    options = json.loads(sys.argv[2]) if len(sys.argv) > 2 else {}
    record = serial_record(options) if sys.argv[1] == "serial" else lan_record(options)
    sys.stdout.write(record.hex().upper() + "\n")
