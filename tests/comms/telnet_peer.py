#!/usr/bin/env python3
"""A scripted telnet peer for the device socket tests, on 127.0.0.1 only.

Script port: every connection gets the same script. The peer greets with
option commands and data, checks the replies, asks for the terminal type,
checks that too, says NEGOTIATED (or BAD and what it got) and then echoes
every byte it receives unchanged.

Control port: one command line per connection, answered with one line.
  DIAL <port>   connect to that port and run the script there; answers
                "OK <local port of that connection>"
  EXTRA <port>  while a dialled connection stands, connect a second one and
                answer CLOSED when the other side closes it within 3 s, else OPEN
  RESET         reset the dialled connections (RST, not FIN); answers OK
Runs until killed; every socket operation has a time limit.
"""
import socket
import struct
import sys
import threading
import time

IAC, SB, SE, WILL, WONT, DO, DONT = 255, 250, 240, 251, 252, 253, 254
GREETING = bytes([IAC, DO, 24, IAC, WILL, 1, IAC, DO, 1]) + b"hi" + bytes([IAC, IAC]) + b"there\r\0\n"
REPLIES = bytes([IAC, WILL, 24, IAC, DO, 1, IAC, WONT, 1])
ASK_TYPE = bytes([IAC, SB, 24, 1, IAC, SE])
TYPE_IS = bytes([IAC, SB, 24, 0]) + b"vt100" + bytes([IAC, SE])

dialled = []
lock = threading.Lock()


def read_exactly(conn, count, limit=5.0):
    conn.settimeout(limit)
    data = b""
    while len(data) < count:
        chunk = conn.recv(count - len(data))
        if not chunk:
            break
        data += chunk
    return data


def run_script(conn, reset=None):
    try:
        conn.sendall(GREETING)
        got = read_exactly(conn, len(REPLIES))
        if got != REPLIES:
            conn.sendall(b"BAD replies " + got.hex().encode() + b"\r\n")
            return
        conn.sendall(ASK_TYPE)
        got = read_exactly(conn, len(TYPE_IS))
        if got != TYPE_IS:
            conn.sendall(b"BAD type " + got.hex().encode() + b"\r\n")
            return
        conn.sendall(b"NEGOTIATED\r\n")
        conn.settimeout(0.1)
        quiet = 0.0
        while quiet < 60:
            if reset is not None and reset.is_set():
                # Abortive close: the other side sees a reset, not an end.
                conn.setsockopt(socket.SOL_SOCKET, socket.SO_LINGER, struct.pack("ii", 1, 0))
                break
            try:
                chunk = conn.recv(65536)
            except socket.timeout:
                quiet += 0.1
                continue
            if not chunk:
                break
            quiet = 0.0
            conn.sendall(chunk)
    except OSError:
        pass
    finally:
        try:
            conn.close()
        except OSError:
            pass


def serve_script(port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(5)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=run_script, args=(conn,), daemon=True).start()


def control(conn):
    try:
        conn.settimeout(10)
        line = b""
        while not line.endswith(b"\n"):
            chunk = conn.recv(100)
            if not chunk:
                return
            line += chunk
        words = line.decode().split()
        if words[0] == "DIAL":
            out = socket.create_connection(("127.0.0.1", int(words[1])), timeout=5)
            local_port = out.getsockname()[1]
            reset = threading.Event()
            with lock:
                dialled.append(reset)
            threading.Thread(target=run_script, args=(out, reset), daemon=True).start()
            conn.sendall(b"OK %d\n" % local_port)
        elif words[0] == "EXTRA":
            extra = socket.create_connection(("127.0.0.1", int(words[1])), timeout=5)
            extra.settimeout(3)
            try:
                closed = extra.recv(100) == b""
            except socket.timeout:
                closed = False
            except OSError:
                closed = True
            extra.close()
            conn.sendall(b"CLOSED\n" if closed else b"OPEN\n")
        elif words[0] == "RESET":
            with lock:
                for reset in dialled:
                    reset.set()
                dialled.clear()
            time.sleep(0.3)
            conn.sendall(b"OK\n")
    except OSError as e:
        try:
            conn.sendall(b"ERR %s\n" % str(e).encode())
        except OSError:
            pass
    finally:
        conn.close()


def serve_control(port):
    listener = socket.socket()
    listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    listener.bind(("127.0.0.1", port))
    listener.listen(5)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=control, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    threading.Thread(target=serve_script, args=(int(sys.argv[1]),), daemon=True).start()
    serve_control(int(sys.argv[2]))
