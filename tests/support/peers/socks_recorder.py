#!/usr/bin/python3
"""A SOCKS5 proxy that records what each client offers and sends.

Prints "PORT <n>", then for every connection a line
"CONNECTION <methods offered, hex> <user or -> <password or ->" once the client has logged on
(user and password only when the client chose user/password logon), and relays the
connection to the requested host.
"""
import socket
import struct
import sys
import threading


def relay(a, b):
    try:
        while True:
            data = a.recv(65536)
            if not data:
                break
            b.sendall(data)
    except OSError:
        pass
    for s in (a, b):
        try:
            s.shutdown(socket.SHUT_RDWR)
        except OSError:
            pass


def exactly(conn, n):
    data = b""
    while len(data) < n:
        chunk = conn.recv(n - len(data))
        if not chunk:
            raise ConnectionError
        data += chunk
    return data


def handle(conn):
    version, count = exactly(conn, 2)
    methods = exactly(conn, count)
    user = password = "-"
    if 2 in methods:
        conn.sendall(b"\x05\x02")
        exactly(conn, 1)
        user = exactly(conn, exactly(conn, 1)[0]).decode()
        password = exactly(conn, exactly(conn, 1)[0]).decode()
        conn.sendall(b"\x01\x00")
    else:
        conn.sendall(b"\x05\x00")
    print("CONNECTION %s %s %s" % (methods.hex(), user, password), flush=True)
    _, _, _, kind = exactly(conn, 4)
    if kind == 1:
        host = socket.inet_ntoa(exactly(conn, 4))
    elif kind == 3:
        host = exactly(conn, exactly(conn, 1)[0]).decode()
    else:
        host = socket.inet_ntop(socket.AF_INET6, exactly(conn, 16))
    port = struct.unpack("!H", exactly(conn, 2))[0]
    target = socket.create_connection((host, port))
    conn.sendall(b"\x05\x00\x00\x01" + socket.inet_aton("127.0.0.1") + struct.pack("!H", 0))
    threading.Thread(target=relay, args=(target, conn), daemon=True).start()
    relay(conn, target)


def serve(conn):
    try:
        handle(conn)
    except (OSError, ValueError):
        pass
    conn.close()


def main():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


if __name__ == "__main__":
    sys.exit(main())
