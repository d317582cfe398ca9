#!/usr/bin/env python3
"""The news host of the download tests, on 127.0.0.1 only.

  /download/text/tqneng.ini  200, the English news file
  /download/text/tqn.ini     404 (no language)
  /download/text/tqnfre.ini  500
  /files/<name>              200, "body of <name>"
  /short/<name>              200 with a Content-Length larger than the body
  /big/<name>                200, 300000 bytes
  /endless/<name>            200 without a length, a body that goes on
                             until the client gives up (at most 64 MiB)
  /silent/<name>             no answer until the client gives up (at most 60 s)
  /download/text/tqnnws.ini  200, a news file the news check shows
"""
import http.server
import sys

NEWS = b"[News]\r\nLine1=Trevalex news\r\n"


def scheme_a(text):
    """A news value scrambled with scheme "A"."""
    return bytes((b + 75) % 256 for b in text.encode()) + b"A"


SHOWN_NEWS = (b"[MaxCount]\r\nTrevalex3F=" + scheme_a("5") + b"\r\n"
              b"[Messages]\r\nTrevalex3F=" + scheme_a("Fresh news") + b"\r\n")


class Handler(http.server.BaseHTTPRequestHandler):
    protocol_version = "HTTP/1.1"

    def send(self, status, body, length=None):
        self.send_response(status)
        self.send_header("Content-Type", "application/octet-stream")
        self.send_header("Content-Length", str(len(body) if length is None else length))
        self.send_header("Connection", "close")
        self.end_headers()
        self.wfile.write(body)
        self.wfile.flush()
        self.close_connection = True

    def do_GET(self):
        path = self.path
        if path == "/download/text/tqneng.ini":
            self.send(200, NEWS)
        elif path == "/download/text/tqnnws.ini":
            self.send(200, SHOWN_NEWS)
        elif path.startswith("/silent/"):
            self.connection.settimeout(60)
            try:
                self.connection.recv(1)
            except OSError:
                pass
            self.close_connection = True
        elif path.startswith("/endless/"):
            self.send_response(200)
            self.send_header("Connection", "close")
            self.end_headers()
            block = bytes(i % 251 for i in range(65536))
            try:
                for _ in range(1024):
                    self.wfile.write(block)
            except OSError:
                pass
            self.close_connection = True
        elif path == "/download/text/tqnfre.ini":
            self.send(500, b"broken")
        elif path.startswith("/files/"):
            self.send(200, b"body of " + path[7:].encode())
        elif path.startswith("/short/"):
            self.send(200, b"cut short", length=1000)
        elif path.startswith("/big/"):
            self.send(200, bytes(i % 251 for i in range(300000)))
        else:
            self.send(404, b"not here")

    def log_message(self, *args):
        pass


if __name__ == "__main__":
    server = http.server.ThreadingHTTPServer(("127.0.0.1", int(sys.argv[1])), Handler)
    server.serve_forever()
