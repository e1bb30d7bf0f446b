"""A Weco tracer: waits, then sends one 925-byte text record (CR, a 24-byte
header, three blocks of 300 bytes) and expects ACK. The record is built from
a shape (see shapes.py).

Played by tracer_sim.py for a step {"device": "weco_sim", ...}. Options:
"shape" (default an ellipse 2500 x 1800), "sides" ("both" | "right" |
"left"), "offset" (true: samples carry the 55 mm stylus offset, flag bit 13
clear; default true), "step_bits" (0-3, bits 14-15 of the flag words),
"frame" (true: the trace-type characters say frame), "status" (hex text of
the status byte, default "07"), "extended": [h, t, u] hex characters of both
sides' extended value (default "000": plain), "dbl", "circ", "hbox", "vbox"
(tenths; default from the shape), "error" (four characters, default "   0"),
"fields": {"offset": text} written over the record last, "record" (hex: send
these bytes instead).
Protocol: "silence" (seconds before the start byte; "never": true sends
nothing), "blocks": {"j": n} send only n bytes of block j and fall silent,
"prefix" (hex sent before the record, e.g. a flood of CR), "extra" (hex sent
after the record). After the ACK, or after a broken step, the tracer waits up
to "linger" seconds for the host to close the line.
"""
import time

import shapes

DEFAULT_SHAPE = {"kind": "ellipse", "a": 2500, "b": 1800}
STEPS = {0: 0.01220703125, 1: 0.01220703125, 2: 0.0244140625, 3: 0.048828125}
OFFSET_MM = 55.0

RIGHT = {"word": 157, "samples": 163, "ext": 440, "circ": 498, "hbox": 508, "vbox": 518}
LEFT = {"word": 536, "samples": 542, "ext": 819, "circ": 877, "hbox": 887, "vbox": 897}


def _put(rec, at, text):
    rec[at:at + len(text)] = text.encode("latin-1")


def _dec(value):
    return ("%4d" % value)[-4:]


def side_samples(shape, offset, step):
    """The flag word's v and the 128 sample bytes of one traced side."""
    if offset:
        targets = [r / 100.0 for r in shapes.offset_radii(shape, OFFSET_MM * 100, 128)]
    else:
        targets = [r / 100.0 for r in shapes.radii(shape, 128)]
    # sample i stands for position (i + 96) mod 128
    samples = [targets[(i + 96) % 128] for i in range(128)]
    extra = OFFSET_MM if offset else 0.0
    v = int(round(4096 - (samples[0] - extra) * 4096 / 50.0))
    if not 1 <= v <= 4095:
        raise ValueError("first sample %.2f mm out of range" % samples[0])
    base = (4096 - v) * 50.0 / 4096 + extra
    values = []
    total = 0
    for i in range(1, 128):
        want = int(round((base - samples[i]) / step))
        values.append(max(-127, min(128, want - total)))
        total += values[-1]
    values.append(max(-127, min(128, -total)))
    return v, values


def record(step):
    if "record" in step:
        return bytes.fromhex(step["record"])
    shape = step.get("shape", DEFAULT_SHAPE)
    offset = bool(step.get("offset", True))
    bits = int(step.get("step_bits", 0))
    sides = step.get("sides", "both")
    rec = bytearray(b"0" * 925)
    rec[0] = 0x0D
    _put(rec, 1, "WE2" + "0" * 21)
    _put(rec, 43, step.get("status", "07"))
    width, height = shapes.box(shape)
    circ = shapes.circumference(shape)
    _put(rec, 129, _dec(int(step.get("dbl", 180))))
    if step.get("frame", True):
        # T1 = 0,0,A (bcd 0: m 1) and T2 = A,0,0 (bcd 1560: m 2): 1 + 4 * 2 = 9
        _put(rec, 434, "0")
        _put(rec, 436, "0")
        _put(rec, 438, "A")
        _put(rec, 435, "A")
        _put(rec, 437, "0")
        _put(rec, 432, "0")
    v, values = side_samples(shape, offset, STEPS[bits])
    word_bits = (bits << 14) | (0 if offset else 1 << 13)
    for name, side in (("right", RIGHT), ("left", LEFT)):
        traced = sides in ("both", name)
        _put(rec, side["word"], "%04X" % (word_bits | (v if traced else 0)))
        for i, value in enumerate(values):
            _put(rec, side["samples"] + 2 * (i + i // 32), "%02X" % (value & 0xFF))
        h, t, u = step.get("extended", "000")
        _put(rec, side["ext"] + 4, h)
        _put(rec, side["ext"] + 2, t)
        _put(rec, side["ext"], u)
        _put(rec, side["circ"], _dec(int(step.get("circ", round(circ / 10)))))
        _put(rec, side["hbox"], _dec(int(step.get("hbox", round(width / 10)))))
        _put(rec, side["vbox"], _dec(int(step.get("vbox", round(height / 10)))))
    _put(rec, 907, step.get("error", "   0"))
    for at, text in step.get("fields", {}).items():
        _put(rec, int(at), text)
    return bytes(rec)


def _linger(player, step, errors):
    try:
        player.run_step({"wait_closed": float(step.get("linger", 1))}, None)
    except errors:
        pass


def play(player, step, step_failed, line_broken):
    errors = (step_failed, line_broken)
    deadline = lambda: time.monotonic() + float(step.get("timeout", 30))
    try:
        if step.get("never"):
            _linger(player, step, errors)
            return
        time.sleep(float(step.get("silence", 0)))
        data = record(step)
        if "prefix" in step:
            player.send(bytes.fromhex(step["prefix"]), deadline())
        blocks = {int(k): int(v) for k, v in step.get("blocks", {}).items()}
        player.send(data[:25], deadline())
        whole = len(data) >= 925 and not blocks
        for j in range(3):
            block = data[25 + 300 * j:25 + 300 * (j + 1)]
            if j in blocks:
                player.send(block[:blocks[j]], deadline())
                break
            player.send(block, deadline())
        if "extra" in step:
            player.send(bytes.fromhex(step["extra"]), deadline())
        # a record the host must refuse gets no ACK
        if whole and "prefix" not in step and data[0] == 0x0D and data[3:4] == b"2":
            got = player.take(1, deadline())
            if got != b"\x06":
                raise step_failed("expected 06, got %s" % got.hex().upper())
    except line_broken:
        return
    _linger(player, step, errors)


if __name__ == "__main__":
    import json
    import sys
    options = json.loads(sys.argv[1]) if len(sys.argv) > 1 else {}
    sys.stdout.write(record(options).hex().upper() + "\n")
