# A loopback FTP server for the tests: prints its port, then serves until killed
# or until its stdin closes.
import argparse
import logging
import os
import socket
import struct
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
parser.add_argument("--refuse-passive", action="store_true", help="refuse EPSV and PASV")
parser.add_argument("--refuse-epsv", action="store_true", help="refuse EPSV only")
parser.add_argument("--silent-port", action="store_true",
                    help="accept PORT but never open the connection back")
parser.add_argument("--quota", type=int, default=0,
                    help="refuse an upload with 552 once it has received this many bytes")
parser.add_argument("--abort-after", type=int, default=0,
                    help="answer 426 and close the data connection once a STOR has received this many bytes")
parser.add_argument("--tls", metavar="PEM", help="offer AUTH TLS with this certificate and key")
parser.add_argument("--reset-data-tls", action="store_true",
                    help="reset every data connection at its TLS handshake (with --tls), as pyftpdlib's own TLS data "
                         "handler does to one that comes before STOR, but always")
parser.add_argument("--refuse-prot", action="store_true", help="refuse PROT P (with --tls)")
args = parser.parse_args()

if args.tls:
    from pyftpdlib.handlers import TLS_DTPHandler, TLS_FTPHandler

logging.basicConfig(level=logging.CRITICAL)


DtpBase = TLS_DTPHandler if args.tls else ThrottledDTPHandler if args.read_limit else DTPHandler


class DroppingDTP(DtpBase):
    read_limit = args.read_limit

    def enable_receiving(self, type, cmd):
        # Uploads are stored as they arrived, in either type, so that the tests
        # see the client's bytes.
        super().enable_receiving("i", cmd)

    def handle_read(self):
        super().handle_read()
        self.limits()

    def limits(self):
        if args.quota and self.receive and self.tot_bytes_received >= args.quota and not self._closed:
            self._resp = ("552 Requested file action aborted: quota of %d bytes exceeded." % args.quota,
                          logging.warning)
            self.close()
            return
        if args.abort_after and self.receive and self.tot_bytes_received >= args.abort_after and not self._closed:
            self._resp = ("426 Connection closed; transfer aborted.", logging.warning)
            self.close()
            return
        if args.drop_after and self.tot_bytes_received >= args.drop_after:
            self.cmd_channel.close()

    if args.tls:
        # The TLS mixin reads through the base handler's handle_read, not ours.
        def handle_read_event(self):
            super().handle_read_event()
            if not self._ssl_accepting:
                self.limits()
    else:
        handle_read_event = handle_read

    def readable(self):
        # A client's TLS handshake may come before its STOR; pyftpdlib would
        # take that early data for a closed connection.
        if getattr(self, "_ssl_accepting", False) and not self._initialized:
            return True
        return super().readable()



if args.withhold_reply:
    # Patched where every end of an upload arrives, the TLS one included (its
    # mixin calls the base handler's directly).
    _handle_close = DTPHandler.handle_close

    def _withholding_close(self):
        if self.receive and not self._closed:
            # The whole file is there; the client waits for a reply that never comes.
            self.file_obj.close()
            self.del_channel()
            return
        _handle_close(self)

    DTPHandler.handle_close = _withholding_close


class Handler(TLS_FTPHandler if args.tls else FTPHandler):
    def ftp_EPSV(self, line):
        if args.refuse_passive or args.refuse_epsv:
            self.respond("502 EPSV not allowed here.")
        else:
            super().ftp_EPSV(line)

    def ftp_PORT(self, line):
        if args.silent_port:
            self.respond("200 Active data connection established.")
        else:
            super().ftp_PORT(line)

    def ftp_PROT(self, line):
        if args.refuse_prot:
            self.respond("534 Data protection is not available here.")
        else:
            super().ftp_PROT(line)

    def ftp_PASV(self, line):
        if args.refuse_passive:
            self.respond("502 PASV not allowed here.")
        else:
            super().ftp_PASV(line)


authorizer = DummyAuthorizer()
authorizer.add_user(args.user, args.password, args.root, perm=args.perm)
handler = Handler
if args.tls:
    from OpenSSL import SSL
    context = SSL.Context(SSL.TLS_SERVER_METHOD)
    context.use_certificate_chain_file(args.tls)
    context.use_privatekey_file(args.tls)
    # Clients resume the control connection's session on the data connections.
    context.set_session_id(b"orvane-test")
    handler.ssl_context = context
    handler.certfile = args.tls
handler.authorizer = authorizer
if args.tls and args.reset_data_tls:
    class ResettingDTP(TLS_DTPHandler):
        def handle_read_event(self):
            if self._ssl_accepting:
                # The client's hello gets a reset: no linger, nothing sent.
                self.socket.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                self._ssl_accepting = False
                DTPHandler.close(self)
                return
            super().handle_read_event()

    handler.dtp_handler = ResettingDTP
else:
    handler.dtp_handler = DroppingDTP
handler.permit_foreign_addresses = False
# The test holds our stdin open: when it ends, however it ends, so do we.
threading.Thread(target=lambda: (sys.stdin.read(), os._exit(0)), daemon=True).start()
server = FTPServer(("127.0.0.1", 0), handler)
print(server.address[1], flush=True)
server.serve_forever()
