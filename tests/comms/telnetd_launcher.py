#!/usr/bin/env python3
"""Runs Debian's telnetd for each connection to 127.0.0.1:<port>, the way
inetd would: the accepted socket is the server's standard input and output.
Usage: telnetd_launcher.py PORT TELNETD [ARGS...]. Runs until killed."""
import socket
import subprocess
import sys

listener = socket.socket()
listener.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
listener.bind(("127.0.0.1", int(sys.argv[1])))
listener.listen(5)
while True:
    conn, _ = listener.accept()
    subprocess.Popen(sys.argv[2:], stdin=conn, stdout=conn, stderr=subprocess.DEVNULL, close_fds=True)
    conn.close()
