# A loopback FTP server for the tests: prints its port, then serves until killed.
import argparse
import logging
import sys

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="user")
parser.add_argument("--password", default="secret")
parser.add_argument("--perm", default="elradfmwMT")
parser.add_argument("--drop-after", type=int, default=0,
                    help="close the control connection once a STOR has received this many bytes")
args = parser.parse_args()

logging.basicConfig(level=logging.CRITICAL)


class DroppingDTP(DTPHandler):
    def handle_read(self):
        super().handle_read()
        if args.drop_after and self.tot_bytes_received >= args.drop_after:
            self.cmd_channel.close()

    handle_read_event = handle_read


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm=args.perm)
handler = FTPHandler
handler.authorizer = authorizer
handler.dtp_handler = DroppingDTP
handler.permit_foreign_addresses = False
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
