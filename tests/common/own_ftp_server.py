"""An FTP server owned by one test: serves a folder to one user on 127.0.0.1,
sending at most RATE bytes a second (0: as fast as it can), so that a test
can stop it in the middle of a download, and so that active transfers, which
the shared test server does not serve reliably to several clients at once,
meet only the sessions of that one test.

    own_ftp_server.py ROOT PORT_FILE USER PASSWORD RATE [READ_RATE]

READ_RATE (bytes a second, 0: no limit) slows down what it receives, so
that a test can stop it in the middle of an upload.
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port_file, user, password, rate = sys.argv[1:6]
    read_rate = int(sys.argv[6]) if len(sys.argv) > 6 else 0
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elradfmwMT")
    handler = FTPHandler
    handler.authorizer = authorizer
    if int(rate) > 0 or read_rate > 0:
        dtp = ThrottledDTPHandler
        dtp.write_limit = int(rate)
        dtp.read_limit = read_rate
        handler.dtp_handler = dtp
    handler.permit_foreign_addresses = True
    server = FTPServer(("127.0.0.1", 0), handler)
    tmp = port_file + ".tmp"
    with open(tmp, "w") as f:
        f.write(str(server.socket.getsockname()[1]))
    os.replace(tmp, port_file)
    server.serve_forever()


if __name__ == "__main__":
    main()
