#!/usr/bin/python3
"""Pages for the link check's tests, on 127.0.0.1 only.

/ok 200, /missing 404, /moved 301, /found 302, /slow/<ms>/<name> 200 after a
wait, /garbage an answer that is no HTTP, /hugeheader a status line and a 10 MB
header line, /longreason a 404 whose reason phrase is 100,000 characters,
/nohead/<code>/<name> <code> to HEAD and to GET 200 (404 for the name
"missing") with a body of 8 MB that a status-only GET never reads. A request
for an absolute address is answered as a proxy would. Every
request goes to the log file given as argument as: method, target and the
Proxy-Authorization header ("-" without one). The port is printed first.
With "--tls PEM" after the log it serves HTTPS with that certificate and key."""
import http.server
import sys
import time

LOG = sys.argv[1]
ANSWERS = {"ok": 200, "missing": 404, "moved": 301, "found": 302}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def answer(self):
        with open(LOG, "a") as log:
            log.write("%s %s %s\n" % (self.command, self.path, self.headers.get("Proxy-Authorization", "-")))
        if self.path.startswith("http://"):
            status = 200
        else:
            parts = self.path.strip("/").split("/")
            if parts[0] == "garbage":
                self.close_connection = True
                self.wfile.write(b"\x00\xffgarbage, no status line\r\n\r\n")
                return
            if parts[0] == "hugeheader":
                self.close_connection = True
                self.wfile.write(b"HTTP/1.1 200 OK\r\nX-Big: " + b"a" * (10 * 1024 * 1024) + b"\r\n\r\n")
                return
            if parts[0] == "longreason":
                self.send_response(404, "r" * 100000)
                self.send_header("Content-Length", "0")
                self.end_headers()
                return
            if parts[0] == "nohead":
                if self.command == "HEAD":
                    status = int(parts[1])
                else:
                    self.send_response(404 if parts[-1] == "missing" else 200)
                    self.send_header("Content-Length", str(8 * 1024 * 1024))
                    self.end_headers()
                    try:
                        for _ in range(128):
                            self.wfile.write(b"b" * 65536)
                    except (BrokenPipeError, ConnectionResetError):
                        pass
                    self.close_connection = True
                    return
            elif parts[0] == "slow":
                time.sleep(int(parts[1]) / 1000.0)
                status = 200
            else:
                status = ANSWERS.get(parts[0], 500)
        self.send_response(status)
        if status in (301, 302):
            self.send_header("Location", "/ok")
        self.send_header("Content-Length", "0")
        self.end_headers()

    do_HEAD = answer
    do_GET = answer


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
if len(sys.argv) > 3 and sys.argv[2] == "--tls":
    import ssl
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(sys.argv[3])
    server.socket = context.wrap_socket(server.socket, server_side=True)
print(server.server_address[1], flush=True)
server.serve_forever()
