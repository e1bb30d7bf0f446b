#!/usr/bin/env python3
"""The command-line integration as the calling shop program sees it.

usage: integration_run.py ZK4CONNECT BUILD_DIR PREPARE_DEMO

Runs under an X server (xvfb-run). Prepares a program folder with the demo
preparation in the integration mode (MAIN/B2BIMPORTMODE=KAVU), starts the
built program with masks from a scratch working folder, confirms the box
"Import done." with xdotool, and checks the exit code, the bytes of
ClientSend.Res in the working folder, the renamed files and the order rows
(sqlite3). Every wait is for an event, bounded by a ceiling scaled by
ZK_TEST_TIMEOUT_SCALE.
"""
import os
import shutil
import subprocess
import sys
import tempfile
import time

ZK4CONNECT, BUILD, PREPARE_DEMO = sys.argv[1:4]
SCALE = float(os.environ.get("ZK_TEST_TIMEOUT_SCALE", "1") or "1")
CEILING = 60 * SCALE

GOOD = (b'<?xml version="1.0" encoding="UTF-8"?>\r\n<b2bRezod><header><orderParties role="SHIPTO">'
        b'<id>4711</id></orderParties></header><items><item><referenceNo>K-1</referenceNo><pair>'
        b'<lens side="RIGHT"><commercialCode>EV1500</commercialCode><rxData><sphere>-1.25</sphere></rxData>'
        b'</lens></pair></item>'
        b'</items></b2bRezod>\r\n')
NO_HEADER = b'<?xml version="1.0"?><b2bRezod><items><item><pair/></item></items></b2bRezod>'
UNPARSABLE = b'<b2bRezod><header><id>cut'

failures = []


def check(condition, what):
    print(("ok   " if condition else "FAIL ") + what, flush=True)
    if not condition:
        failures.append(what)


def wait_for(predicate, what):
    end = time.monotonic() + CEILING
    while time.monotonic() < end:
        value = predicate()
        if value:
            return value
        time.sleep(0.05)  # polling interval of the wait, not a fixed wait
    failures.append("timed out waiting for " + what)
    print("FAIL timed out waiting for " + what, flush=True)
    return None


def xdotool(*args):
    result = subprocess.run(["xdotool", *args], capture_output=True, text=True)
    return result.stdout.split() if result.returncode == 0 else []


def window_name(window):
    result = subprocess.run(["xdotool", "getwindowname", window], capture_output=True, text=True)
    return result.stdout.rstrip("\n") if result.returncode == 0 else None


def message_box(pid):
    """The box "Import done.": the process's visible window without a title of its own, which X shows
    under the program's name."""
    for window in xdotool("search", "--onlyvisible", "--pid", str(pid), "--name", ".*"):
        if window_name(window) == "zk4connect":
            return window
    return None


def confirm(window):
    xdotool("windowfocus", "--sync", window)
    xdotool("key", "Return")


def order_count(program):
    out = subprocess.run(["sqlite3", os.path.join(program, "ZK4CONNECT.SQB"), "SELECT COUNT(*) FROM AUFTRAEGE"],
                         capture_output=True, text=True, check=True).stdout
    return int(out.strip())


def prepare_program(root):
    program = os.path.join(root, "program")
    os.makedirs(program)
    with open(os.path.join(program, "ZK4.INI"), "wb") as ini:
        ini.write(b"[MAIN]\r\nConfig=NORVA\r\nLanguage=AT\r\nDebug=JA\r\nDBPROVIDER=SQLITE\r\n"
                  b"B2BIMPORTMODE=KAVU\r\nNOUPDATECHECK=1\r\n[NORVA]\r\nKundennr=90004\r\nKundenID=demo\r\n")
    subprocess.run([PREPARE_DEMO, BUILD, program], check=True, stdout=subprocess.DEVNULL)
    return program


def environment(program, runtime):
    env = dict(os.environ)
    env["ZK4_PROGRAM_DIR"] = program
    env["XDG_RUNTIME_DIR"] = runtime
    env["QT_QPA_PLATFORM"] = "xcb"
    return env


def integration_run(name, program, runtime, files, masks, expect_code, expect_result, expect_rows=0, stale=None):
    caller = tempfile.mkdtemp(prefix="caller-")
    inbox = os.path.join(caller, "in box")
    os.makedirs(inbox)
    for file_name, data in files.items():
        with open(os.path.join(inbox, file_name), "wb") as f:
            f.write(data)
    result_file = os.path.join(caller, "ClientSend.Res")
    if stale is not None:
        with open(result_file, "wb") as f:
            f.write(stale)
    before = order_count(program)
    process = subprocess.Popen([ZK4CONNECT] + [os.path.join(inbox, m) for m in masks], cwd=caller,
                               env=environment(program, runtime))
    box = wait_for(lambda: message_box(process.pid) if process.poll() is None else None, name + ": the box")
    if box:
        if stale is not None:
            check(not os.path.exists(result_file), name + ": the stale result file is gone while the box is open")
        confirm(box)
    try:
        code = process.wait(timeout=CEILING)
    except subprocess.TimeoutExpired:
        process.kill()
        code = process.wait()
        failures.append(name + ": the program did not end")
    check(code == expect_code, "%s: exit code %d (expected %d)" % (name, code, expect_code))
    data = open(result_file, "rb").read() if os.path.exists(result_file) else None
    check(data == expect_result, "%s: ClientSend.Res %r (expected %r)" % (name, data, expect_result))
    rows = order_count(program) - before
    check(rows == expect_rows, "%s: %d new order rows (expected %d)" % (name, rows, expect_rows))
    shutil.rmtree(caller, ignore_errors=True)


def main():
    root = tempfile.mkdtemp(prefix="zk4-integration-")
    runtime = os.path.join(root, "runtime")
    os.makedirs(runtime, mode=0o700)
    program = prepare_program(root)

    integration_run("no match", program, runtime, {}, ["*.xml"], 0, b"  0\r\n")

    caller = tempfile.mkdtemp(prefix="caller-")
    # one run with every kind of file, to see the renames
    inbox = os.path.join(caller, "in")
    os.makedirs(inbox)
    for file_name, data in {"Bestellung Müller.XML": GOOD, "ohne Kopf.xml": NO_HEADER,
                            "kaputt.xml": UNPARSABLE}.items():
        with open(os.path.join(inbox, file_name), "wb") as f:
            f.write(data)
    before = order_count(program)
    process = subprocess.Popen([ZK4CONNECT, os.path.join(inbox, "*.xml")], cwd=caller,
                               env=environment(program, runtime))
    box = wait_for(lambda: message_box(process.pid) if process.poll() is None else None, "mixed files: the box")
    if box:
        confirm(box)
    code = process.wait(timeout=CEILING)
    check(code == 148, "mixed files: exit code %d is 404 as a POSIX caller sees it (148)" % code)
    check(open(os.path.join(caller, "ClientSend.Res"), "rb").read() == b"404\r\n", "mixed files: 404 in the result")
    check(sorted(os.listdir(inbox)) == ["Bestellung Müller.XML.done", "kaputt.xml.error", "ohne Kopf.xml.error"],
          "mixed files: renamed %s" % sorted(os.listdir(inbox)))
    check(order_count(program) == before + 1, "mixed files: the good file's pair stored")
    check(not os.path.exists(os.path.join(program, "ClientSend.Res")), "no result file in the program folder")

    integration_run("a good file", program, runtime, {"gut.xml": GOOD}, ["*.xml"], 0, b"  0\r\n", expect_rows=1)
    integration_run("a file without header", program, runtime, {"a.xml": NO_HEADER}, ["*.xml"], 148, b"404\r\n")
    integration_run("an unparsable file", program, runtime, {"a.xml": UNPARSABLE}, ["*.xml"], 148, b"404\r\n")
    integration_run("a stale result file", program, runtime, {"gut.xml": GOOD}, ["*.xml"], 0, b"  0\r\n",
                    expect_rows=1, stale=b"404\r\n")

    # the program already running: the second start imports nothing and says so
    before = order_count(program)
    first = subprocess.Popen([ZK4CONNECT], cwd=root, env=environment(program, runtime))
    # its main window is shown after it took the single-instance lock
    lock_taken = wait_for(lambda: any(map(window_name, xdotool(
        "search", "--onlyvisible", "--pid", str(first.pid), "--name", ".*"))), "the first instance's window")
    if lock_taken:
        caller = tempfile.mkdtemp(prefix="caller-")
        inbox = os.path.join(caller, "in")
        os.makedirs(inbox)
        with open(os.path.join(inbox, "gut.xml"), "wb") as f:
            f.write(GOOD)
        with open(os.path.join(caller, "ClientSend.Res"), "wb") as f:
            f.write(b"  0\r\n")
        second = subprocess.run([ZK4CONNECT, os.path.join(inbox, "*.xml")], cwd=caller,
                                env=environment(program, runtime), timeout=CEILING)
        check(second.returncode == 148, "already running: exit code %d (expected 148)" % second.returncode)
        check(open(os.path.join(caller, "ClientSend.Res"), "rb").read() == b"404\r\n", "already running: 404")
        check(os.listdir(inbox) == ["gut.xml"], "already running: the file keeps its name")
        check(order_count(program) == before, "already running: no row stored")
    first.terminate()
    try:
        first.wait(timeout=CEILING)
    except subprocess.TimeoutExpired:
        first.kill()
    shutil.rmtree(root, ignore_errors=True)
    if failures:
        print("%d checks failed" % len(failures))
        return 1
    return 0


if __name__ == "__main__":
    sys.exit(main())
