"""HTTP server for tests on 127.0.0.1; prints its port on the first line.

Paths:
  /files/NAME        a file of the folder given as first argument (200 or 404)
  /status/N          an empty answer with status N
  /cut/N             announces N bytes, sends 10 and closes the connection
  /stall, /stall/NAME  announces 100 bytes, sends 10 and then nothing
  /echo              answers with the request's headers and body (POST too)
  /proxyauth/PATH    407 asking for basic proxy authentication when the
                     request has no Proxy-Authorization, else PATH as above
  anything else      404

With --proxy it also acts as a forward proxy for absolute URLs: it records
every Proxy-Authorization header it sees in the file given by --record and
answers the request itself as above.
"""
import argparse
import http.server
import os
import socketserver
import sys
import time


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"
    root = "."
    record = None

    def log_message(self, fmt, *args):
        pass

    def _path(self):
        path = self.path
        if path.startswith("http://"):
            path = "/" + path.split("/", 3)[3] if path.count("/") >= 3 else "/"
        return path

    def _send(self, status, body=b"", ctype="application/octet-stream", length=None):
        self.send_response(status)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()

    def _handle(self, body=b""):
        if self.record and self.headers.get("Proxy-Authorization"):
            with open(self.record, "a") as f:
                f.write(self.headers.get("Proxy-Authorization") + "\n")
        path = self._path()
        if path.startswith("/proxyauth/"):
            if not self.headers.get("Proxy-Authorization"):
                self.send_response(407)
                self.send_header("Proxy-Authenticate", 'Basic realm="test proxy"')
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            path = path[len("/proxyauth"):]
        if path.startswith("/files/"):
            name = os.path.basename(path[len("/files/"):])
            full = os.path.join(self.root, name)
            if os.path.isfile(full):
                with open(full, "rb") as f:
                    return self._send(200, f.read())
            return self._send(404, b"not found")
        if path.startswith("/status/"):
            return self._send(int(path.split("/")[2]), b"status body")
        if path.startswith("/cut/"):
            self._send(200, b"0123456789", length=int(path.split("/")[2]))
            self.close_connection = True
            return
        if path == "/stall" or path.startswith("/stall/"):
            self._send(200, b"0123456789", length=100)
            time.sleep(30)
            return
        if path == "/echo":
            text = "".join("%s: %s\n" % (k, v) for k, v in self.headers.items()).encode() + b"\n" + body
            return self._send(200, text, "text/plain")
        return self._send(404, b"not found")

    def do_GET(self):
        self._handle()

    def do_POST(self):
        length = int(self.headers.get("Content-Length") or 0)
        self._handle(self.rfile.read(length))

    do_PUT = do_POST


class Server(socketserver.ThreadingMixIn, http.server.HTTPServer):
    daemon_threads = True
    allow_reuse_address = True


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("root", nargs="?", default=".")
    parser.add_argument("--record")
    args = parser.parse_args()
    Handler.root = args.root
    Handler.record = args.record
    server = Server(("127.0.0.1", 0), Handler)
    print(server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
