#!/usr/bin/python3
"""Loopback stand-in for the supplier's two SOAP web services.

    supplier_sim.py --folder DIR [--port N] [--host 127.0.0.1] [--watch-stdin]

Prints the port on the first line of stdout (and writes it to DIR/port).
With --watch-stdin it ends when its standard input closes (its starter
ended).
Serves, on http://HOST:PORT,

    /cgi-bin/TQCalcServicedll.dll/wsdl/ITQCalcService   WSDL (GET)
    /cgi-bin/TQCalcServicedll.dll/soap/ITQCalcService   SOAP endpoint (POST)
    /cgi-bin/ZK4PublicSOAP.dll/wsdl/IZK4PublicSOAP      WSDL (GET)
    /cgi-bin/ZK4PublicSOAP.dll/soap/IZK4PublicSOAP      SOAP endpoint (POST)

Every request is checked against the contract (SOAP 1.1 envelope, RPC style
with SOAP encoding: operation element in the interface namespace, parameters
unqualified, named, typed and in the declared order, SOAPAction
"<namespace>#<operation>" in quotes); a request that breaks it gets a SOAP
fault "Client" naming the reason.

Answers (I is the interface name, OP the operation), first match wins:

    DIR/answers/I.OP.xml                the whole HTTP body, sent as it is
    DIR/answers/I.OP.PARAM=VALUE.txt    the return value when that parameter has that value
    DIR/answers/I.OP.txt                the return value
    defaults/I.OP.PARAM=VALUE.txt       the same two in the stand-in's own folder
    defaults/I.OP.txt
    otherwise the empty text (0, false; nothing for a procedure)

A return value file holds the text of the result (UTF-8); for int, double and
boolean results its lexical form; for a record type a JSON object of field
values (missing fields take defaults). "{{NOW}}" in a return value becomes
the stand-in's local date and time as yyyymmddhhmmss (the TimeStamp of the
default goods catalogue, which is so always a fresh one). DIR/answers/I.wsdl
replaces the generated WSDL; "{{BASE}}" in it becomes http://HOST:PORT.

Behaviour (one line "MODE [ARGUMENT]"), first existing file wins:

    DIR/control/I.OP      for that operation
    DIR/control/I.WSDL    for the WSDL of that interface
    DIR/control/ALL       for every request

    refuse            close the connection without an answer
    stall             read the request and never answer
    delay MS          wait MS milliseconds, then answer as usual
    fault [TEXT]      HTTP 500 with a SOAP fault (faultstring TEXT)
    garbage           HTTP 200 with a body that is not XML
    cut               announce the whole answer, send half of it, close
    huge              a well-formed answer whose return value is 10 MiB long
    huge-garbage      10 MiB that are not XML
    ps2pdf            PStoPDF only: converts the PostScript it received (Base64 in PS) into a
                      real PDF with Ghostscript and answers <PDFResult><content>Base64 of the
                      PDF</content></PDFResult>; a sheet Ghostscript refuses gives a fault
    status N          HTTP status N with a short text body
    empty             HTTP 200 with an empty body

Requests are recorded in DIR/requests.log, one JSON object a line:
seq, method, path, interface, kind ("wsdl", "soap", "other"), soapaction
(the raw header, or null), content_type, operation, params ([name, type,
value] in the order received), error (why the request broke the contract,
or null), behaviour, body (the raw request body as text). Once a request
has been answered (or given up), a further line {"answered": seq, "status":
HTTP status or null when none was sent, "delivered": true when the whole
answer was written to a client that was still connected}.

With --ftp-user and --ftp-password it also serves a partner's order inbox
by FTP (pyftpdlib) on another port of HOST, written to DIR/ftp-port: the
root DIR/ftp holds the directory Volume_1/ftpvurma. Every upload is logged
in DIR/ftp-uploads.log as {"name", "bytes", "complete"}, every rename as
{"renamed": from, "to": name}, every login as {"login": user, "ok"}. While DIR/control/FTP.RNTO exists, every
rename is refused (550).
"""
import argparse
import base64
import subprocess
import tempfile
import http.server
import json
import os
import re
import select
import socket
import sys
import threading
import time
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape, quoteattr

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from contracts import CONTRACTS  # noqa: E402

SOAP_ENV = "http://schemas.xmlsoap.org/soap/envelope/"
SOAP_ENC = "http://schemas.xmlsoap.org/soap/encoding/"
XSI = "http://www.w3.org/2001/XMLSchema-instance"
XSD = "http://www.w3.org/2001/XMLSchema"
HUGE = 10 * 1024 * 1024
DEFAULTS = os.path.join(os.path.dirname(os.path.abspath(__file__)), "defaults")
SAFE_VALUE = re.compile(r"^[A-Za-z0-9_.,-]{1,80}$")


class ContractError(Exception):
    pass


def text_escape(value):
    # a CR would become LF in the receiver's parser
    return escape(value).replace("\r", "&#13;")


def envelope(body_xml):
    return ('<?xml version="1.0" encoding="utf-8"?>\r\n'
            '<SOAP-ENV:Envelope xmlns:SOAP-ENV="%s" xmlns:xsd="%s" xmlns:xsi="%s" xmlns:SOAP-ENC="%s">'
            '<SOAP-ENV:Body SOAP-ENV:encodingStyle="%s">%s</SOAP-ENV:Body></SOAP-ENV:Envelope>'
            % (SOAP_ENV, XSD, XSI, SOAP_ENC, SOAP_ENC, body_xml)).encode("utf-8")


def fault_envelope(code, text):
    return envelope("<SOAP-ENV:Fault><faultcode>SOAP-ENV:%s</faultcode><faultstring>%s</faultstring>"
                    "</SOAP-ENV:Fault>" % (code, text_escape(text)))


def lexical(value, type_name):
    if type_name == "boolean":
        return "true" if str(value).strip().lower() in ("true", "1") else "false"
    if type_name in ("int", "double"):
        text = str(value).strip()
        return text if text else "0"
    return str(value)


class Sim:
    def __init__(self, folder, host):
        self.folder = folder
        self.host = host
        self.port = 0
        self.lock = threading.Lock()
        self.seq = 0
        self.by_path = {}
        for c in CONTRACTS:
            self.by_path[c.wsdl_path] = (c, "wsdl")
            self.by_path[c.soap_path] = (c, "soap")

    def base(self):
        return "http://%s:%d" % (self.host, self.port)

    def record(self, entry):
        with self.lock:
            self.seq += 1
            entry["seq"] = self.seq
            with open(os.path.join(self.folder, "requests.log"), "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")
            return self.seq

    def record_answer(self, seq, status, delivered):
        with self.lock:
            with open(os.path.join(self.folder, "requests.log"), "a", encoding="utf-8") as f:
                f.write(json.dumps({"answered": seq, "status": status, "delivered": delivered}) + "\n")

    def read_file(self, *parts):
        path = os.path.join(*parts)
        if os.path.isfile(path):
            with open(path, "rb") as f:
                return f.read()
        return None

    def behaviour(self, contract, name):
        names = []
        if contract is not None and name:
            names.append("%s.%s" % (contract.name, name))
        names.append("ALL")
        for n in names:
            data = self.read_file(self.folder, "control", n)
            if data is not None:
                line = data.decode("utf-8", "replace").strip().splitlines()
                return line[0].strip() if line else ""
        return ""

    # --- WSDL ---------------------------------------------------------------

    def wsdl(self, c):
        override = self.read_file(self.folder, "answers", c.name + ".wsdl")
        if override is not None:
            return override.replace(b"{{BASE}}", self.base().encode())
        out = ['<?xml version="1.0" encoding="utf-8"?>',
               '<definitions xmlns="http://schemas.xmlsoap.org/wsdl/" xmlns:xs="%s" '
               'xmlns:soap="http://schemas.xmlsoap.org/wsdl/soap/" xmlns:soapenc="%s" '
               'xmlns:tns="http://tempuri.org/" xmlns:ns1="%s" name="%s" targetNamespace="http://tempuri.org/">'
               % (XSD, SOAP_ENC, c.types_namespace, c.service_name)]
        if c.records:
            out.append('<types><xs:schema targetNamespace="%s" xmlns="%s">' % (c.types_namespace, c.types_namespace))
            for record, fields in c.records.items():
                out.append('<xs:complexType name="%s"><xs:sequence>' % record)
                out.extend('<xs:element name="%s" type="xs:%s"/>' % f for f in fields)
                out.append('</xs:sequence></xs:complexType>')
            out.append('</xs:schema></types>')
        for name in c.order:
            _, params, result = c.operations[name]
            out.append('<message name="%sRequest">' % name)
            out.extend('<part name="%s" type="xs:%s"/>' % p for p in params)
            out.append('</message><message name="%sResponse">' % name)
            if result is not None:
                rtype = ("ns1:" + result) if result in c.records else ("xs:" + result)
                out.append('<part name="return" type="%s"/>' % rtype)
            out.append('</message>')
        out.append('<portType name="%s">' % c.name)
        for name in c.order:
            out.append('<operation name="%s"><input message="tns:%sRequest"/><output message="tns:%sResponse"/>'
                       '</operation>' % (name, name, name))
        out.append('</portType><binding name="%sbinding" type="tns:%s">'
                   '<soap:binding style="rpc" transport="http://schemas.xmlsoap.org/soap/http"/>' % (c.name, c.name))
        body = '<soap:body use="encoded" encodingStyle="%s" namespace="%s"/>' % (SOAP_ENC, c.namespace)
        for name in c.order:
            out.append('<operation name="%s"><soap:operation soapAction="%s" style="rpc"/>'
                       '<input>%s</input><output>%s</output></operation>' % (name, c.soap_action(name), body, body))
        out.append('</binding><service name="%s"><port name="%s" binding="tns:%sbinding">'
                   '<soap:address location=%s/></port></service></definitions>'
                   % (c.service_name, c.port_name, c.name, quoteattr(self.base() + c.soap_path)))
        return "".join(out).encode("utf-8")

    # --- SOAP ---------------------------------------------------------------

    def parse_request(self, c, body, soapaction, content_type):
        """Returns (operation name or None, params, error text or None)."""
        try:
            root = ET.fromstring(body)
        except ET.ParseError as e:
            return None, [], "request is not XML: %s" % e
        if root.tag != "{%s}Envelope" % SOAP_ENV:
            return None, [], "root element is %s, not a SOAP 1.1 Envelope" % root.tag
        bodies = [e for e in root if e.tag == "{%s}Body" % SOAP_ENV]
        if len(bodies) != 1 or len(bodies[0]) < 1:
            return None, [], "envelope has no Body with an operation element"
        op = bodies[0][0]
        m = re.match(r"^\{([^}]*)\}(.*)$", op.tag)
        if not m:
            return None, [], "operation element %s has no namespace" % op.tag
        ns, name = m.group(1), m.group(2)
        params = []
        for p in op:
            nil = p.get("{%s}nil" % XSI) in ("true", "1")
            xtype = p.get("{%s}type" % XSI)
            params.append([p.tag, xtype, None if nil else (p.text or "")])
        if name not in c.operations:
            return name, params, "%s has no operation %s" % (c.name, name)
        if ns != c.namespace:
            return name, params, "operation element in namespace %s, expected %s" % (ns, c.namespace)
        encoding = bodies[0].get("{%s}encodingStyle" % SOAP_ENV) or op.get("{%s}encodingStyle" % SOAP_ENV) \
            or root.get("{%s}encodingStyle" % SOAP_ENV)
        if encoding != SOAP_ENC:
            return name, params, "no SOAP encoding style on the body"
        expected = c.operations[name][1]
        got_names = [p[0] for p in params]
        want_names = [p[0] for p in expected]
        if got_names != want_names:
            return name, params, "parameters %s, expected %s" % (got_names, want_names)
        for (pname, xtype, _), (_, want_type) in zip(params, expected):
            if xtype is None or xtype.split(":")[-1] != want_type:
                return name, params, "parameter %s has type %s, expected xsd:%s" % (pname, xtype, want_type)
        if soapaction != '"%s"' % c.soap_action(name):
            return name, params, "SOAPAction %r, expected %r" % (soapaction, '"%s"' % c.soap_action(name))
        if not (content_type or "").startswith("text/xml"):
            return name, params, "Content-Type %r is not text/xml" % content_type
        return name, params, None

    def return_value(self, c, name, params):
        prefix = "%s.%s" % (c.name, name)
        for folder in (os.path.join(self.folder, "answers"), DEFAULTS):
            for pname, _, value in params:
                if value is not None and SAFE_VALUE.match(value) and ".." not in value:
                    data = self.read_file(folder, "%s.%s=%s.txt" % (prefix, pname, value))
                    if data is not None:
                        return data.decode("utf-8")
            data = self.read_file(folder, prefix + ".txt")
            if data is not None:
                return data.decode("utf-8")
        return ""

    def return_text(self, c, name, params):
        return self.return_value(c, name, params).replace("{{NOW}}", time.strftime("%Y%m%d%H%M%S"))

    def ps2pdf_answer(self, c, name, params):
        ps = next((v for n, _, v in params if n == "PS"), None) or ""
        with tempfile.TemporaryDirectory() as work:
            source = os.path.join(work, "sheet.ps")
            target = os.path.join(work, "sheet.pdf")
            with open(source, "wb") as f:
                f.write(base64.b64decode(ps))
            run = subprocess.run(["gs", "-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=pdfwrite",
                                  "-sOutputFile=" + target, source], capture_output=True, timeout=120)
            if run.returncode != 0 or not os.path.exists(target):
                return None
            with open(target, "rb") as f:
                pdf = base64.b64encode(f.read()).decode("ascii")
        value = "<PDFResult><content>%s</content></PDFResult>" % pdf
        head = '<NS1:%sResponse xmlns:NS1="%s">' % (name, c.namespace)
        return envelope(head + '<return xsi:type="xsd:string">%s</return>' % text_escape(value)
                        + '</NS1:%sResponse>' % name)

    def answer(self, c, name, params, huge=False):
        raw = self.read_file(self.folder, "answers", "%s.%s.xml" % (c.name, name))
        if raw is not None and not huge:
            return raw
        result = c.operations[name][2]
        value = "A" * HUGE if huge else self.return_text(c, name, params)
        head = '<NS1:%sResponse xmlns:NS1="%s">' % (name, c.namespace)
        tail = '</NS1:%sResponse>' % name
        if result is None:
            return envelope(head + tail)
        if result in c.records:
            fields = json.loads(value) if value.strip() else {}
            parts = []
            for fname, ftype in c.records[result]:
                default = 0 if ftype == "int" else ""
                parts.append('<%s xsi:type="xsd:%s">%s</%s>'
                             % (fname, ftype, text_escape(lexical(fields.get(fname, default), ftype)), fname))
            ref = ('<NS2:%s id="1" xsi:type="NS2:%s" xmlns:NS2="%s">%s</NS2:%s>'
                   % (result, result, c.types_namespace, "".join(parts), result))
            return envelope(head + '<return href="#1"/>' + tail + ref)
        return envelope(head + '<return xsi:type="xsd:%s">%s</return>'
                        % (result, text_escape(lexical(value, result))) + tail)


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    sim = None

    def log_message(self, fmt, *args):
        pass

    def client_gone(self):
        # before the answer a client sends nothing more: readable means closed
        try:
            r, _, _ = select.select([self.connection], [], [], 0)
            return bool(r) and not self.connection.recv(1, socket.MSG_PEEK)
        except OSError:
            return True

    def send(self, status, body, ctype="text/xml; charset=utf-8", length=None):
        self.answer_status = status
        connected = not self.client_gone()
        try:
            self.send_response(status)
            self.send_header("Content-Type", ctype)
            self.send_header("Content-Length", str(len(body) if length is None else length))
            self.end_headers()
            self.wfile.write(body)
            self.wfile.flush()
        except (BrokenPipeError, ConnectionResetError):
            self.close_connection = True
            connected = False
        self.answer_delivered = connected and (length is None or length == len(body))

    def close_now(self):
        self.close_connection = True
        try:
            self.connection.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass

    def stall(self):
        self.close_connection = True
        end = time.time() + 600
        while time.time() < end:
            r, _, _ = select.select([self.connection], [], [], 0.2)
            if r:
                try:
                    if not self.connection.recv(1, socket.MSG_PEEK):
                        return
                except OSError:
                    return

    def behave(self, mode, normal):
        """Answers per the behaviour line; normal() gives (status, body)."""
        word, _, arg = mode.partition(" ")
        arg = arg.strip()
        if word == "refuse":
            return self.close_now()
        if word == "stall":
            return self.stall()
        if word == "delay":
            time.sleep(int(arg or "0") / 1000.0)
        if word == "fault":
            return self.send(500, fault_envelope("Server", arg or "Simulated service fault"))
        if word == "garbage":
            return self.send(200, b"this is not XML <<<& \x00\x01 at all", "text/plain")
        if word == "huge-garbage":
            return self.send(200, (b"garbage " * (HUGE // 8 + 1))[:HUGE], "text/plain")
        if word == "status":
            return self.send(int(arg or "500"), b"simulated status")
        if word == "empty":
            return self.send(200, b"")
        status, body = normal(word == "huge")
        if word == "cut":
            self.send(status, body[:len(body) // 2], length=len(body))
            return self.close_now()
        return self.send(status, body)

    def answered(self, seq):
        self.sim.record_answer(seq, getattr(self, "answer_status", None), getattr(self, "answer_delivered", False))

    def entry(self, kind, c, body=b""):
        return {"method": self.command, "path": self.path, "interface": c.name if c else None, "kind": kind,
                "soapaction": self.headers.get("SOAPAction"), "content_type": self.headers.get("Content-Type"),
                "operation": None, "params": [], "error": None, "behaviour": "",
                "body": body.decode("utf-8", "replace")}

    def do_GET(self):
        c, kind = self.sim.by_path.get(self.path.split("?")[0], (None, "other"))
        entry = self.entry("wsdl" if kind == "wsdl" else "other", c)
        if kind != "wsdl":
            self.sim.record(entry)
            return self.send(404, b"not found", "text/plain")
        entry["behaviour"] = mode = self.sim.behaviour(c, "WSDL")
        seq = self.sim.record(entry)
        try:
            self.behave(mode, lambda huge: (200, self.sim.wsdl(c)))
        finally:
            self.answered(seq)

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        body = self.rfile.read(length) if length > 0 else b""
        c, kind = self.sim.by_path.get(self.path.split("?")[0], (None, "other"))
        if kind != "soap":
            self.sim.record(self.entry("other", c, body))
            return self.send(404, b"not found", "text/plain")
        entry = self.entry("soap", c, body)
        name, params, error = self.sim.parse_request(c, body, entry["soapaction"], entry["content_type"])
        entry.update(operation=name, params=params, error=error)
        entry["behaviour"] = mode = self.sim.behaviour(c, name if name in c.operations else None)
        seq = self.sim.record(entry)
        try:
            if error:
                return self.send(500, fault_envelope("Client", error))
            if mode.strip() == "ps2pdf" and name == "PStoPDF":
                body = self.sim.ps2pdf_answer(c, name, params)
                if body is None:
                    return self.send(500, fault_envelope("Server", "Ghostscript could not convert the sheet"))
                return self.send(200, body)
            self.behave(mode, lambda huge: (200, self.sim.answer(c, name, params, huge)))
        finally:
            self.answered(seq)


class Server(http.server.ThreadingHTTPServer):
    daemon_threads = True
    allow_reuse_address = True

    def handle_error(self, request, client_address):
        # a client that gave up (time-out, too long an answer) is no fault of the stand-in
        if isinstance(sys.exc_info()[1], (BrokenPipeError, ConnectionResetError)):
            return
        super().handle_error(request, client_address)


def start_ftp_inbox(folder, host, user, password):
    """The partner's order inbox over FTP, served on a thread of its own."""
    import logging
    from pyftpdlib.authorizers import DummyAuthorizer
    from pyftpdlib.handlers import FTPHandler
    from pyftpdlib.servers import FTPServer

    root = os.path.join(folder, "ftp")
    os.makedirs(os.path.join(root, "Volume_1", "ftpvurma"), exist_ok=True)
    log_path = os.path.join(folder, "ftp-uploads.log")
    log_lock = threading.Lock()

    def log(entry):
        with log_lock:
            with open(log_path, "a", encoding="utf-8") as f:
                f.write(json.dumps(entry) + "\n")

    class InboxHandler(FTPHandler):
        def logged(self, path, complete):
            size = os.path.getsize(path) if os.path.exists(path) else 0
            log({"name": os.path.relpath(path, root), "bytes": size, "complete": complete})

        def on_login(self, username):
            log({"login": username, "ok": True})

        def on_login_failed(self, username, password):
            log({"login": username, "ok": False})

        def on_file_received(self, file):
            self.logged(file, True)

        def on_incomplete_file_received(self, file):
            self.logged(file, False)

        def ftp_RNTO(self, path):
            if os.path.exists(os.path.join(folder, "control", "FTP.RNTO")):
                self._rnfr = None
                self.respond("550 Renaming refused.")
                return None
            result = super().ftp_RNTO(path)
            if result:
                log({"renamed": os.path.relpath(result[0], root), "to": os.path.relpath(result[1], root)})
            return result

    # a handler of its own keeps pyftpdlib from setting up its INFO log
    ftp_log = logging.getLogger("pyftpdlib")
    ftp_log.addHandler(logging.StreamHandler())
    ftp_log.setLevel(logging.WARNING)
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    InboxHandler.authorizer = authorizer
    InboxHandler.permit_foreign_addresses = True
    InboxHandler.auth_failed_timeout = 0.1
    server = FTPServer((host, 0), InboxHandler)
    tmp = os.path.join(folder, "ftp-port.tmp")
    with open(tmp, "w") as f:
        f.write("%d\n" % server.socket.getsockname()[1])
    os.replace(tmp, os.path.join(folder, "ftp-port"))
    threading.Thread(target=server.serve_forever, daemon=True).start()


def main():
    parser = argparse.ArgumentParser(description="supplier web-service stand-in")
    parser.add_argument("--folder", required=True)
    parser.add_argument("--port", type=int, default=0)
    parser.add_argument("--host", default="127.0.0.1")
    parser.add_argument("--watch-stdin", action="store_true")
    parser.add_argument("--ftp-user")
    parser.add_argument("--ftp-password")
    args = parser.parse_args()
    folder = os.path.abspath(args.folder)
    for sub in ("answers", "control"):
        os.makedirs(os.path.join(folder, sub), exist_ok=True)
    sim = Sim(folder, args.host)
    Handler.sim = sim
    if args.ftp_user and args.ftp_password:
        start_ftp_inbox(folder, args.host, args.ftp_user, args.ftp_password)
    server = Server((args.host, args.port), Handler)
    sim.port = server.server_address[1]
    with open(os.path.join(folder, "port"), "w") as f:
        f.write("%d\n" % sim.port)
    print(sim.port, flush=True)
    if args.watch_stdin:
        threading.Thread(target=lambda: (sys.stdin.buffer.read(), os._exit(0)), daemon=True).start()
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass


if __name__ == "__main__":
    main()
