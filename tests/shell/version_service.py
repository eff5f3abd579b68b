#!/usr/bin/python3
"""A version service for the tests, on 127.0.0.1 only.

The first path part picks the answer; every request line goes to the log file
given as argument. The chosen port is printed as the first line."""
import http.server
import sys
import time

LOG = sys.argv[1]


def page(version, extra=""):
    return ('<html><head>\n'
            '<META HTTP-EQUIV="kmr-OrvaneHTML" CONTENT="Orvane HTML">\n'
            '<meta http-equiv="kmr-version" content="%s">\n'
            '<META HTTP-EQUIV="kmr-date" CONTENT="2026-12-01">\n'
            '<META HTTP-EQUIV="kmr-readme" CONTENT="https://example.org/readme.htm">\n'
            '%s</head><body>Orvane HTML</body></html>\n' % (version, extra))


ANSWERS = {
    "newer": (200, page("0.8.1.0", '<META HTTP-EQUIV="kmr-download" CONTENT="http://example.org/get.htm">\n')),
    "newer-unsafe": (200, page("1.0", '<META HTTP-EQUIV="kmr-download" CONTENT="file:///bin/sh">\n').replace(
        "https://example.org/readme.htm", "javascript:alert(1)")),
    "equal": (200, page("0.8")),
    "older": (200, page("0.7.9.9")),
    "noversion": (200, '<html><head><META HTTP-EQUIV="kmr-date" CONTENT="x"></head></html>\n'),
    "nonnumeric": (200, page("0.9beta")),
    "missing": (404, "<html>not here</html>\n"),
    "large": (200, page("9.9") + "x" * (70 * 1024)),
}


class Handler(http.server.BaseHTTPRequestHandler):
    def log_message(self, *args):
        pass

    def do_GET(self):
        with open(LOG, "a") as log:
            log.write(self.path + "\n")
        mode = self.path.strip("/").split("/")[0]
        if mode == "silent":
            time.sleep(20)
            return
        if mode == "redirect":
            self.send_response(302)
            self.send_header("Location", "/newer/cgi-bin/version.pl?cv=1")
            self.send_header("Content-Length", "0")
            self.end_headers()
            return
        status, body = ANSWERS.get(mode, (500, "unknown"))
        data = body.encode()
        self.send_response(status)
        self.send_header("Content-Type", "text/html")
        self.send_header("Content-Length", str(len(data)))
        self.end_headers()
        self.wfile.write(data)


server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), Handler)
server.daemon_threads = True
print(server.server_address[1], flush=True)
server.serve_forever()
