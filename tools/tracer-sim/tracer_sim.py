#!/usr/bin/python3
"""Plays a tracer on the far end of a serial line or a TCP connection.

    tracer_sim.py --scenario FILE --record FILE
                  (--pty PATH | --connect HOST:PORT | --listen PORT)

--pty       opens PATH, one end of a socat pty pair, as the tracer's line
--connect   connects to the control's TCP server (retried until the first
            step's timeout), as a tracer that calls in
--listen    listens on 127.0.0.1:PORT (0: any free port) and takes one
            connection, as a network tracer that the control calls

When the line is ready it prints "ready" (with --listen: "ready PORT") on
the first line of stdout. Exit code 0 when every step went as expected, 2
when an expectation failed or timed out, 3 when the line broke.

The scenario is a JSON list of steps, run in order:

    {"expect": HEX}           the next bytes must be these (text: "expect_text")
    {"read": N}               take the next N bytes, whatever they are
    {"read_until": HEX}       take bytes up to and including this sequence
    {"send": HEX}             send bytes (text: "send_text")
    {"flood": N, "byte": HEX} send N bytes of one value
    {"sleep": SECONDS}        a silence
    {"drain": SECONDS}        take whatever arrives for that long
    {"pace": BAUD}            from now on send bytes no faster than a line of
                              BAUD baud with 10 bits a byte (0: no pacing;
                              "bits" changes the 10)
    {"close": true}           close the line (TCP: an orderly close)
    {"reset": true}           TCP only: close with a reset
    {"wait_closed": SECONDS}  wait until the other side closes the line
    {"wait_file": PATH}       wait until the file PATH exists (a test makes it
                              when the host has reached the state the next
                              steps need, e.g. its line is open and read)
    {"device": MODULE, ...}   play a tracer protocol of a module beside this
                              script (nidek_sim, weco_sim; see their heads)

OMA steps (the tracer's side of the OMA link):

    {"xor": true}             from now on every OMA byte on the wire is XORed
                              with 0x48 (a tracer on its USB connection)
    {"send_frame": TEXT}      FS, TEXT, RS, "CRC=<CRC-16/XMODEM of TEXT and
                              RS>" CR LF, GS; "crc": "bad" sends a wrong
                              value, "none" no CRC line; "hex" in place of
                              TEXT gives the text as hex
    {"expect_ack": true}      the next byte must be ACK
    {"expect_frame": TEXT}    a frame from the control: bytes before FS are
                              an error, its CRC line is checked (a wrong one
                              is an error), TEXT (null: any) must be its text
                              without RS; "crc": "required" (default),
                              "absent" or "any"; then "reply": "ACK"
                              (default), "NAK", "FS", "GS", "none" or a hex
                              byte string sent as it is

A step may carry "timeout" (seconds, default 10) for its wait.

Protocols of their own add steps in modules beside this script named
sim_<protocol>.py: each has STEPS, a dict from a step's key to a function
(player, step, deadline); the module's head describes its steps.

Every exchange is recorded in the record file, one JSON object a line:
{"dir": "rx" | "tx", "hex": HEX, "t": CLOCK_MONOTONIC nanoseconds}, and
{"dir": "error", "text": ...} for a failed step. At the end it also writes
RECORD.transcript: the exchange as lines "rx HEX" / "tx HEX", consecutive
chunks of one direction joined, for comparison with a golden file.
"""
import argparse
import errno
import importlib
import json
import os
import select
import socket
import sys
import termios
import time
import tty


DEVICES = ("nidek_sim", "weco_sim")


class LineBroken(Exception):
    pass


class StepFailed(Exception):
    pass


class Line:
    """A byte line over a file descriptor (a pty) or a socket."""

    def __init__(self, fd=None, sock=None):
        self.fd = fd
        self.sock = sock
        self.pending = bytearray()
        self.closed = False

    def fileno(self):
        return self.sock.fileno() if self.sock is not None else self.fd

    def _read_some(self, timeout):
        r, _, _ = select.select([self.fileno()], [], [], max(timeout, 0))
        if not r:
            return None
        try:
            data = self.sock.recv(65536) if self.sock is not None else os.read(self.fd, 65536)
        except OSError as e:
            if e.errno in (errno.EAGAIN, errno.EINTR):
                return b""
            raise LineBroken(str(e))
        if not data:
            raise LineBroken("closed by the other side")
        return data

    def write(self, data, deadline):
        view = memoryview(data)
        while view:
            left = deadline - time.monotonic()
            if left <= 0:
                raise StepFailed("write timed out")
            _, w, _ = select.select([], [self.fileno()], [], left)
            if not w:
                continue
            try:
                n = self.sock.send(view) if self.sock is not None else os.write(self.fd, view)
            except OSError as e:
                if e.errno in (errno.EAGAIN, errno.EINTR):
                    continue
                raise LineBroken(str(e))
            view = view[n:]

    def close(self, reset=False):
        if self.closed:
            return
        self.closed = True
        if self.sock is not None:
            if reset:
                self.sock.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, b"\x01\x00\x00\x00\x00\x00\x00\x00")
            else:
                try:
                    self.sock.shutdown(socket.SHUT_WR)
                except OSError:
                    pass
            self.sock.close()
        else:
            os.close(self.fd)


class Recorder:
    def __init__(self, path):
        self.path = path
        self.file = open(path, "w", buffering=1)
        self.chunks = []

    def add(self, direction, data):
        if not data:
            return
        self.chunks.append((direction, bytes(data)))
        self.file.write(json.dumps({"dir": direction, "hex": bytes(data).hex().upper(),
                                    "t": time.clock_gettime_ns(time.CLOCK_MONOTONIC)}) + "\n")

    def error(self, text):
        self.file.write(json.dumps({"dir": "error", "text": text,
                                    "t": time.clock_gettime_ns(time.CLOCK_MONOTONIC)}) + "\n")

    def finish(self):
        self.file.close()
        lines = []
        for direction, data in self.chunks:
            if lines and lines[-1][0] == direction:
                lines[-1][1].extend(data)
            else:
                lines.append((direction, bytearray(data)))
        with open(self.path + ".transcript", "w") as f:
            for direction, data in lines:
                f.write("%s %s\n" % (direction, bytes(data).hex().upper()))


def protocol_steps():
    steps = {}
    folder = os.path.dirname(os.path.abspath(__file__))
    for name in sorted(os.listdir(folder)):
        if name.startswith("sim_") and name.endswith(".py"):
            steps.update(importlib.import_module(name[:-3]).STEPS)
    return steps


def step_bytes(step, key):
    if key in step:
        return bytes.fromhex(step[key])
    if key + "_text" in step:
        return step[key + "_text"].encode("latin-1")
    return None


FS, GS, RS, ACK, NAK = 0x1C, 0x1D, 0x1E, 0x06, 0x15


def crc16_xmodem(data):
    crc = 0
    for b in data:
        crc ^= b << 8
        for _ in range(8):
            crc = ((crc << 1) ^ 0x1021) if crc & 0x8000 else (crc << 1)
            crc &= 0xFFFF
    return crc


class Player:
    StepFailed = StepFailed  # for the protocol modules

    def __init__(self, line, recorder):
        self.line = line
        self.rec = recorder
        self.byte_time = 0.0
        self.xor = 0

    def wire(self, data):
        return bytes(b ^ self.xor for b in data)

    def run_oma_step(self, step, deadline):
        if "xor" in step:
            self.xor = 0x48 if step["xor"] else 0
            return True
        if "send_frame" in step:
            text = bytes.fromhex(step["hex"]) if "hex" in step else step["send_frame"].encode("latin-1")
            body = text + bytes([RS])
            crc = step.get("crc", "good")
            if crc == "good":
                body += b"CRC=%d\r\n" % crc16_xmodem(body)
            elif crc == "bad":
                body += b"CRC=%d\r\n" % ((crc16_xmodem(body) + 1) & 0xFFFF)
            self.send(self.wire(bytes([FS]) + body + bytes([GS])), deadline)
            return True
        if "expect_ack" in step:
            got = self.wire(self.take(1, deadline))
            if got != bytes([ACK]):
                raise StepFailed("expected ACK, got %s" % got.hex().upper())
            return True
        if "expect_frame" in step:
            first = self.wire(self.take(1, deadline))
            if first != bytes([FS]):
                raise StepFailed("frame starts with %s, not FS" % first.hex().upper())
            body = bytearray()
            while True:
                b = self.wire(self.take(1, deadline))[0]
                if b == GS:
                    break
                body.append(b)
            if RS not in body:
                raise StepFailed("frame without RS: %s" % bytes(body).hex().upper())
            cut = body.index(RS)
            text, tail = bytes(body[:cut]), bytes(body[cut + 1:])
            rule = step.get("crc", "required")
            if tail:
                if not (tail.startswith(b"CRC=") and tail.endswith(b"\r\n")):
                    raise StepFailed("bad CRC line %r" % tail)
                value = int(tail[4:-2])
                if value != crc16_xmodem(text + bytes([RS])):
                    raise StepFailed("wrong CRC %d for %r" % (value, text))
                if rule == "absent":
                    raise StepFailed("CRC line where none was wanted")
            elif rule == "required":
                raise StepFailed("frame without CRC line")
            expected = step["expect_frame"]
            if expected is not None and text != expected.encode("latin-1"):
                raise StepFailed("frame text %r, expected %r" % (text, expected.encode("latin-1")))
            reply = step.get("reply", "ACK")
            codes = {"ACK": bytes([ACK]), "NAK": bytes([NAK]), "FS": bytes([FS]), "GS": bytes([GS]), "none": b""}
            data = codes[reply] if reply in codes else bytes.fromhex(reply)
            if data:
                self.send(self.wire(data) if reply in codes else data, deadline)
            return True
        return False

    def take(self, count, deadline, until=None):
        """Bytes from the line: count of them, or up to and including until."""
        got = bytearray()
        while True:
            if until is not None and got.endswith(until):
                return bytes(got)
            if until is None and len(got) >= count:
                return bytes(got)
            if self.line.pending:
                need = 1 if until is not None else count - len(got)
                part = self.line.pending[:need]
                del self.line.pending[:need]
                got.extend(part)
                continue
            left = deadline - time.monotonic()
            if left <= 0:
                raise StepFailed("timed out with %s" % bytes(got).hex().upper())
            data = self.line._read_some(left)
            if data:
                self.rec.add("rx", data)
                self.line.pending.extend(data)

    def send(self, data, deadline):
        if not self.byte_time:
            self.line.write(data, deadline)
            self.rec.add("tx", data)
            return
        start = time.monotonic()
        for i in range(len(data)):
            due = start + i * self.byte_time
            now = time.monotonic()
            if due > now:
                time.sleep(due - now)
            self.line.write(data[i:i + 1], max(deadline, time.monotonic() + 10))
            self.rec.add("tx", data[i:i + 1])
        # the last byte also needs its line time before the next step
        due = start + len(data) * self.byte_time
        now = time.monotonic()
        if due > now:
            time.sleep(due - now)

    def run(self, steps):
        for number, step in enumerate(steps, 1):
            timeout = float(step.get("timeout", 10))
            deadline = time.monotonic() + timeout
            try:
                self.run_step(step, deadline)
            except StepFailed as e:
                raise StepFailed("step %d %s: %s" % (number, json.dumps(step)[:200], e))

    def run_step(self, step, deadline):
        if self.run_oma_step(step, deadline):
            return
        expected = step_bytes(step, "expect")
        if expected is not None:
            got = self.take(len(expected), deadline)
            if got != expected:
                raise StepFailed("expected %s, got %s" % (expected.hex().upper(), got.hex().upper()))
            return
        if "read" in step:
            self.take(int(step["read"]), deadline)
            return
        if "read_until" in step:
            self.take(0, deadline, until=bytes.fromhex(step["read_until"]))
            return
        data = step_bytes(step, "send")
        if data is not None:
            self.send(data, deadline)
            return
        if "flood" in step:
            value = bytes.fromhex(step.get("byte", "41"))
            left = int(step["flood"])
            while left > 0:
                n = min(left, 4096)
                self.send(value * n, deadline)
                left -= n
            return
        if "sleep" in step:
            time.sleep(float(step["sleep"]))
            return
        if "wait_file" in step:
            while not os.path.exists(step["wait_file"]):
                if time.monotonic() >= deadline:
                    raise StepFailed("no file %s" % step["wait_file"])
                time.sleep(0.002)
            return
        if "drain" in step:
            end = time.monotonic() + float(step["drain"])
            while time.monotonic() < end:
                data = self.line._read_some(end - time.monotonic())
                if data:
                    self.rec.add("rx", data)
            return
        if "pace" in step:
            baud = float(step["pace"])
            self.byte_time = float(step.get("bits", 10)) / baud if baud > 0 else 0.0
            return
        if step.get("close"):
            self.line.close()
            return
        if step.get("reset"):
            self.line.close(reset=True)
            return
        if "wait_closed" in step:
            end = time.monotonic() + float(step["wait_closed"])
            while time.monotonic() < end:
                try:
                    data = self.line._read_some(end - time.monotonic())
                except LineBroken:
                    return
                if data:
                    self.rec.add("rx", data)
            raise StepFailed("the other side did not close the line")
        for key, handler in PROTOCOL_STEPS.items():
            if key in step:
                return handler(self, step, deadline)
        if "device" in step:
            import importlib
            if step["device"] not in DEVICES:
                raise StepFailed("unknown device")
            importlib.import_module(step["device"]).play(self, step, StepFailed, LineBroken)
            return
        raise StepFailed("unknown step")


def open_pty(path):
    fd = os.open(path, os.O_RDWR | os.O_NOCTTY | os.O_NONBLOCK)
    tty.setraw(fd, termios.TCSANOW)
    return Line(fd=fd)


def connect(host_port, timeout):
    host, port = host_port.rsplit(":", 1)
    deadline = time.monotonic() + timeout
    while True:
        try:
            sock = socket.create_connection((host, int(port)), timeout=1)
            sock.setblocking(False)
            return Line(sock=sock)
        except OSError:
            if time.monotonic() > deadline:
                raise
            time.sleep(0.02)


PROTOCOL_STEPS = {}


def main():
    PROTOCOL_STEPS.update(protocol_steps())
    parser = argparse.ArgumentParser()
    parser.add_argument("--scenario", required=True)
    parser.add_argument("--record", required=True)
    parser.add_argument("--pty")
    parser.add_argument("--connect")
    parser.add_argument("--listen", type=int)
    parser.add_argument("--connect-timeout", type=float, default=10)
    args = parser.parse_args()

    with open(args.scenario) as f:
        steps = json.load(f)
    rec = Recorder(args.record)
    line = None
    code = 0
    try:
        if args.pty:
            line = open_pty(args.pty)
            print("ready", flush=True)
        elif args.connect:
            print("ready", flush=True)
            line = connect(args.connect, args.connect_timeout)
        else:
            server = socket.socket(socket.AF_INET, socket.SOCK_STREAM)
            server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
            server.bind(("127.0.0.1", args.listen or 0))
            server.listen(1)
            print("ready %d" % server.getsockname()[1], flush=True)
            r, _, _ = select.select([server], [], [], args.connect_timeout)
            if not r:
                raise StepFailed("nobody connected")
            sock, _ = server.accept()
            server.close()
            sock.setblocking(False)
            line = Line(sock=sock)
        Player(line, rec).run(steps)
    except StepFailed as e:
        rec.error(str(e))
        code = 2
    except (LineBroken, OSError) as e:
        rec.error("line broken: %s" % e)
        code = 3
    finally:
        if line is not None and not line.closed:
            try:
                line.close()
            except OSError:
                pass
        rec.finish()
    sys.exit(code)


if __name__ == "__main__":
    main()
