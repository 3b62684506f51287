#!/usr/bin/python3
"""An SMTP server that accepts everything and only counts, for very large envelopes.

Prints "PORT <n>", then serves connections one after another on 127.0.0.1: every command gets
a 250 (DATA a 354), the message is read and dropped. After each message's final dot it prints
"MAIL <recipients> <bytes>" on stdout, with --names a third field of the recipients' addresses
joined by ",", and with --reply-delay waits that many seconds before its 250.
"""
import argparse
import socket
import sys
import time

NAMES = False
REPLY_DELAY = 0.0


def serve(conn):
    reader = conn.makefile("rb", buffering=1 << 16)
    conn.sendall(b"220 counting\r\n")
    recipients = 0
    names = []
    for line in reader:
        verb = line[:4].upper()
        if verb == b"RCPT":
            recipients += 1
            if NAMES:
                names.append(line[8:].strip().strip(b"<>").decode("utf-8", "replace"))
            conn.sendall(b"250 ok\r\n")
        elif verb == b"DATA":
            conn.sendall(b"354 go\r\n")
            size = 0
            for data in reader:
                if data == b".\r\n":
                    break
                size += len(data)
            else:
                return  # the client went away before the final dot: no message was taken
            if NAMES:
                print("MAIL %d %d %s" % (recipients, size, ",".join(names)), flush=True)
            else:
                print("MAIL %d %d" % (recipients, size), flush=True)
            recipients = 0
            names = []
            if REPLY_DELAY:
                time.sleep(REPLY_DELAY)
            conn.sendall(b"250 queued\r\n")
        elif verb == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        else:
            conn.sendall(b"250 ok\r\n")


def main():
    global NAMES, REPLY_DELAY
    p = argparse.ArgumentParser()
    p.add_argument("--names", action="store_true")
    p.add_argument("--reply-delay", type=float, default=0)
    a = p.parse_args()
    NAMES, REPLY_DELAY = a.names, a.reply_delay
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        conn, _ = listener.accept()
        conn.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        try:
            serve(conn)
        except (ConnectionError, OSError):
            pass
        conn.close()


if __name__ == "__main__":
    sys.exit(main())
