#!/usr/bin/python3
"""An SMTP server that accepts everything and only counts, for very large envelopes.

Prints "PORT <n>", then serves connections one after another on 127.0.0.1: every command gets
a 250 (DATA a 354), the message is read and dropped. After each message it prints
"MAIL <recipients> <bytes>" on stdout.
"""
import socket
import sys


def serve(conn):
    reader = conn.makefile("rb", buffering=1 << 16)
    conn.sendall(b"220 counting\r\n")
    recipients = 0
    for line in reader:
        verb = line[:4].upper()
        if verb == b"RCPT":
            recipients += 1
            conn.sendall(b"250 ok\r\n")
        elif verb == b"DATA":
            conn.sendall(b"354 go\r\n")
            size = 0
            for data in reader:
                if data == b".\r\n":
                    break
                size += len(data)
            print("MAIL %d %d" % (recipients, size), flush=True)
            recipients = 0
            conn.sendall(b"250 queued\r\n")
        elif verb == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        else:
            conn.sendall(b"250 ok\r\n")


def main():
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            serve(conn)
        except ConnectionError:
            pass
        conn.close()


if __name__ == "__main__":
    sys.exit(main())
