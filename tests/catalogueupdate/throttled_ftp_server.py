"""An FTP server owned by one test: serves a folder to one user on 127.0.0.1,
sending at most RATE bytes a second, so that a test can stop it in the middle
of a download.

    throttled_ftp_server.py ROOT PORT_FILE USER PASSWORD RATE
"""
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer


def main():
    root, port_file, user, password, rate = sys.argv[1:6]
    authorizer = DummyAuthorizer()
    authorizer.add_user(user, password, root, perm="elr")
    dtp = ThrottledDTPHandler
    dtp.write_limit = int(rate)
    handler = FTPHandler
    handler.authorizer = authorizer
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
