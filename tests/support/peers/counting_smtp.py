#!/usr/bin/python3
"""An SMTP server that accepts everything and only counts, for very large envelopes.

Prints "PORT <n>", then serves connections one after another on 127.0.0.1: every command gets
a 250 (DATA a 354), the message is read and dropped. After each message's final dot it prints
"MAIL <recipients> <bytes>" on stdout, with --names a third field of the recipients' addresses
joined by ",", and with --reply-delay waits that many seconds before its 250. With --hold-file,
a message to an address that file names gets its 250 only once the file is gone.
"""
import argparse
import socket
import sys
import time

NAMES = False
REPLY_DELAY = 0.0
HOLD_FILE = None


def held(names):
    try:
        with open(HOLD_FILE) as f:
            return bool(set(f.read().split()) & set(names))
    except FileNotFoundError:
        return False


def serve(conn):
    reader = conn.makefile("rb", buffering=1 << 16)
    conn.sendall(b"220 counting\r\n")
    recipients = 0
    names = []
    for line in reader:
        verb = line[:4].upper()
        if verb == b"RCPT":
            recipients += 1
            if NAMES or HOLD_FILE:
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
            taken = names
            recipients = 0
            names = []
            if REPLY_DELAY:
                time.sleep(REPLY_DELAY)
            while HOLD_FILE and held(taken):
                time.sleep(0.01)
            conn.sendall(b"250 queued\r\n")
        elif verb == b"QUIT":
            conn.sendall(b"221 bye\r\n")
            return
        else:
            conn.sendall(b"250 ok\r\n")


def main():
    global NAMES, REPLY_DELAY, HOLD_FILE
    p = argparse.ArgumentParser()
    p.add_argument("--names", action="store_true")
    p.add_argument("--reply-delay", type=float, default=0)
    p.add_argument("--hold-file")
    a = p.parse_args()
    NAMES, REPLY_DELAY, HOLD_FILE = a.names, a.reply_delay, a.hold_file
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
