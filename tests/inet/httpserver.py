#!/usr/bin/env python3
"""A small scriptable HTTP server for the Internet client tests.

Each route answers byte for byte as scripted below, so the client meets
exactly the responses a test wants: well formed or broken. The route
/echo answers with the exact bytes of the request it received (head and
body), so tests compare request heads byte for byte; so does the root "/",
for URLs without a path. Listens on 127.0.0.1 only.

    httpserver.py PORT [PIDFILE]
"""
import base64
import os
import socket
import socketserver
import sys
import time

CREDENTIALS = b"Basic " + base64.b64encode(b"user:secret")


def head(status, *fields):
    return ("HTTP/1.1 %s\r\n" % status).encode() + b"".join(
        f.encode() + b"\r\n" for f in fields) + b"\r\n"


def pattern(n):
    """n bytes of a recognisable pattern (also what the benchmark fetches)."""
    block = bytes(range(256)) * 256
    out = bytearray()
    while len(out) < n:
        out += block[: n - len(out)]
    return bytes(out)


class Handler(socketserver.BaseRequestHandler):
    def read_request(self):
        data = b""
        while b"\r\n\r\n" not in data:
            chunk = self.request.recv(65536)
            if not chunk:
                return None, None
            data += chunk
            if len(data) > 1 << 20:
                return None, None
        end = data.index(b"\r\n\r\n") + 4
        head_bytes, rest = data[:end], data[end:]
        length = 0
        for line in head_bytes.split(b"\r\n")[1:]:
            name, _, value = line.partition(b":")
            if name.strip().lower() == b"content-length":
                length = int(value.strip())
        while len(rest) < length:
            chunk = self.request.recv(65536)
            if not chunk:
                break
            rest += chunk
        return head_bytes, rest

    def send(self, data):
        self.request.sendall(data)

    def wait_for_close(self, seconds):
        self.request.settimeout(seconds)
        try:
            while self.request.recv(65536):
                pass
        except (socket.timeout, OSError):
            pass

    def handle(self):
        head_bytes, body = self.read_request()
        if head_bytes is None:
            return
        target = head_bytes.split(b"\r\n", 1)[0].split(b" ")[1].decode("latin-1")
        if target.lower().startswith("http://"):
            target = "/" + target[7:].partition("/")[2]
        path, _, query = target.partition("?")
        route = ROUTES.get(path)
        if route is None:
            self.send(head("404 Not Found", "Content-Length: 9") + b"not found")
            return
        route(self, head_bytes, body, query)


def echo(h, head_bytes, body, query):
    received = head_bytes + body
    h.send(head("200 OK", "Content-Length: %d" % len(received)) + received)


def continue_then_ok(h, head_bytes, body, query):
    h.send(b"HTTP/1.1 100 Continue\r\n\r\n")
    h.request.settimeout(10)
    extra = b""
    while len(extra) < 2:
        chunk = h.request.recv(2 - len(extra))
        if not chunk:
            break
        extra += chunk
    received = head_bytes + body + extra
    h.send(head("200 OK", "Content-Length: %d" % len(received)) + received)


def auth(h, head_bytes, body, query):
    lines = head_bytes.split(b"\r\n")
    if b"Authorization: " + CREDENTIALS in lines:
        h.send(head("200 OK", "Content-Length: 7") + b"welcome")
    else:
        h.send(head("401 Unauthorized", 'WWW-Authenticate: Basic realm="test"',
                    "Content-Length: 12") + b"unauthorized")


def fixed(text):
    def route(h, head_bytes, body, query):
        h.send(text)
    return route


def then_close(text):
    def route(h, head_bytes, body, query):
        h.send(text)
        h.request.shutdown(socket.SHUT_WR)
        h.wait_for_close(5)
    return route


def then_hold(text, seconds=30):
    def route(h, head_bytes, body, query):
        h.send(text)
        h.wait_for_close(seconds)
    return route


def silent(h, head_bytes, body, query):
    h.wait_for_close(60)


def slow(h, head_bytes, body, query):
    h.send(head("200 OK", "Content-Length: 6"))
    for c in b"slowly":
        time.sleep(0.4)
        h.send(bytes([c]))


def big(h, head_bytes, body, query):
    n = int(query or "0")
    data = pattern(min(n, 1 << 20))
    h.send(head("200 OK", "Content-Length: %d" % n))
    left = n
    while left:
        piece = data[: min(left, len(data))]
        h.send(piece)
        left -= len(piece)


def open_body(h, head_bytes, body, query):
    """N bytes of the pattern without a length, then the server closes."""
    n = int(query or "0")
    h.send(b"HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")
    data = pattern(min(n, 1 << 20))
    left = n
    while left:
        piece = data[: min(left, len(data))]
        h.send(piece)
        left -= len(piece)
    h.request.shutdown(socket.SHUT_WR)
    h.wait_for_close(5)


def endless(h, head_bytes, body, query):
    """A body without a length that goes on until the client gives up
    (at most 256 MiB, so a client that never stops still ends)."""
    data = pattern(1 << 16)
    h.send(b"HTTP/1.0 200 OK\r\nContent-Type: application/octet-stream\r\n\r\n")
    try:
        for _ in range(4096):
            h.send(data)
    except OSError:
        pass


def big_chunked(h, head_bytes, body, query):
    n = int(query or "0")
    data = pattern(min(n, 1 << 20))
    h.send(head("200 OK", "Transfer-Encoding: chunked"))
    left = n
    while left:
        piece = data[: min(left, 65536)]
        h.send(b"%x\r\n" % len(piece) + piece + b"\r\n")
        left -= len(piece)
    h.send(b"0\r\n\r\n")


ROUTES = {
    "/": echo,
    "/echo": echo,
    "/continue": continue_then_ok,
    "/auth": auth,
    "/fixed": fixed(head("200 OK", "Content-Type: text/plain", "Content-Length: 11") + b"hello world"),
    "/chunked": fixed(head("200 OK", "Transfer-Encoding: ChUnKeD") +
                      b"5\r\nhello\r\n1A;name=value\r\nabcdefghijklmnopqrstuvwxyz\r\n"
                      b"0\r\nX-Trailer: yes\r\n\r\n"),
    "/close": then_close(b"HTTP/1.0 200 OK\r\nContent-Type: text/plain\r\n\r\nuntil the server closes"),
    "/zero": then_hold(head("200 OK", "Content-Length: 0")),
    "/missing": fixed(head("404 Not Found", "Content-Length: 12") + b"no such page"),
    "/garbage": then_close(b"SPAM AND EGGS\r\n\r\nrest of it"),
    "/short": then_close(head("200 OK", "Content-Length: 100") + b"only ten.."),
    "/silent": silent,
    "/slow": slow,
    "/folded": fixed(b"HTTP/1.1 200 OK\r\nX-Note: one\r\n\ttwo\r\n"
                     b"Subject: =?iso-8859-1?Q?Caf=E9_au_lait?=\r\nContent-Length: 2\r\n\r\nok"),
    "/nul": fixed(b"HTTP/1.1 200 OK\r\nX-Nul: a\x00b\r\nContent-Length: 2\r\n\r\nok"),
    "/longline": then_close(b"HTTP/1.1 200 OK\r\nX-Long: " + b"x" * 5000 + b"\r\n\r\n"),
    "/badlength": then_close(head("200 OK", "Content-Length: 12abc") + b"hello"),
    "/twolengths": then_close(head("200 OK", "Content-Length: 5", "Content-Length: 11") + b"hello world"),
    "/samelengths": then_close(head("200 OK", "Content-Length: 5", "content-length:  5") + b"hello"),
    "/headcut": then_close(b"HTTP/1.1 200 OK\r\nContent-Le"),
    "/chunk-badsize": then_close(head("200 OK", "Transfer-Encoding: chunked") + b"0x5\r\nhello\r\n0\r\n\r\n"),
    "/chunk-noend": then_close(head("200 OK", "Transfer-Encoding: chunked") + b"5\r\nhelloX\r\n0\r\n\r\n"),
    "/chunk-huge": then_close(head("200 OK", "Transfer-Encoding: chunked") + b"fffffffffff\r\nxx"),
    "/chunk-cut": then_close(head("200 OK", "Transfer-Encoding: chunked") + b"10\r\nonly part"),
    "/big": big,
    "/bigchunked": big_chunked,
    "/open": open_body,
    "/endless": endless,
}


class Server(socketserver.ThreadingTCPServer):
    allow_reuse_address = True
    daemon_threads = True


def main():
    port = int(sys.argv[1])
    if len(sys.argv) > 2:
        with open(sys.argv[2], "w") as f:
            f.write(str(os.getpid()))
    with Server(("127.0.0.1", port), Handler) as server:
        server.serve_forever()


if __name__ == "__main__":
    main()
