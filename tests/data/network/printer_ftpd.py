"""A printer-like FTP server for the network tests, on 127.0.0.1 only.

Prints "PORT <n>" once it listens. Listings are sorted so tests can rely on
their order. With --printer-listing, NLST answers as the printers do: root
names plain, a folder as "/<name>", names inside a folder as "/<folder>/<name>".
"""
import argparse
import os
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.filesystems import AbstractedFS
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer


class SortedFS(AbstractedFS):
    def listdir(self, path):
        return sorted(super().listdir(path))


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--root", required=True)
    parser.add_argument("--user", default="pftp")
    parser.add_argument("--password", required=True)
    parser.add_argument("--banner", default="pyftpdlib ready")
    parser.add_argument("--printer-listing", action="store_true")
    parser.add_argument("--refuse", default="", help="comma-separated names whose DELE fails")
    args = parser.parse_args()

    authorizer = DummyAuthorizer()
    authorizer.add_user(args.user, args.password, args.root, perm="elradfmwMT")
    refused = set(filter(None, args.refuse.split(",")))

    class Handler(FTPHandler):
        def pre_process_command(self, line, cmd, arg):
            # Like most servers, take ls options before the path.
            if cmd == "LIST" and arg.startswith("-"):
                arg = arg.partition(" ")[2]
            return super().pre_process_command(line, cmd, arg)

        def ftp_DELE(self, path):
            if os.path.basename(path) in refused:
                self.respond("550 Refused by the test.")
                return
            return super().ftp_DELE(path)

        def ftp_NLST(self, path):
            if not args.printer_listing:
                return super().ftp_NLST(path)
            try:
                names = self.run_as_current_user(self.fs.listdir, path)
            except OSError as err:
                self.respond("550 %s." % err.strerror)
                return
            virtual = self.fs.fs2ftp(path).rstrip("/")
            lines = []
            for name in names:
                full = os.path.join(path, name)
                if virtual == "":
                    lines.append("/" + name if os.path.isdir(full) else name)
                else:
                    lines.append(virtual + "/" + name)
            data = "".join(line + "\r\n" for line in lines).encode("utf8")
            self.push_dtp_data(data, cmd="NLST")
            return path

    Handler.authorizer = authorizer
    Handler.abstracted_fs = SortedFS
    Handler.banner = args.banner
    Handler.passive_ports = None
    server = FTPServer(("127.0.0.1", 0), Handler)
    print("PORT %d" % server.address[1], flush=True)
    server.serve_forever(handle_exit=True)


if __name__ == "__main__":
    sys.exit(main())
