# A loopback FTP server for the tests: prints its port, then serves until killed
# or until its stdin closes.
import argparse
import logging
import os
import sys
import threading

from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import DTPHandler, FTPHandler, ThrottledDTPHandler
from pyftpdlib.servers import FTPServer

parser = argparse.ArgumentParser()
parser.add_argument("--root", required=True)
parser.add_argument("--user", default="user")
parser.add_argument("--password", default="secret")
parser.add_argument("--perm", default="elradfmwMT")
parser.add_argument("--drop-after", type=int, default=0,
                    help="close the control connection once a STOR has received this many bytes")
parser.add_argument("--read-limit", type=int, default=0,
                    help="receive at most this many bytes a second")
parser.add_argument("--withhold-reply", action="store_true",
                    help="keep every upload but never answer that it is complete")
args = parser.parse_args()

logging.basicConfig(level=logging.CRITICAL)


class DroppingDTP(ThrottledDTPHandler if args.read_limit else DTPHandler):
    read_limit = args.read_limit

    def handle_read(self):
        super().handle_read()
        if args.drop_after and self.tot_bytes_received >= args.drop_after:
            self.cmd_channel.close()

    handle_read_event = handle_read

    def handle_close(self):
        if args.withhold_reply and self.receive and not self._closed:
            # The whole file is there; the client waits for a reply that never comes.
            self.file_obj.close()
            self.del_channel()
            return
        super().handle_close()


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm=args.perm)
handler = FTPHandler
handler.authorizer = authorizer
handler.dtp_handler = DroppingDTP
handler.permit_foreign_addresses = False
# The test holds our stdin open: when it ends, however it ends, so do we.
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
