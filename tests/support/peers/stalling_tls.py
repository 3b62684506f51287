#!/usr/bin/python3
"""An SMTP server with TLS from the first byte that stalls in the middle of its TLS records.

usage: stalling_tls.py MODE CERT KEY
Prints "PORT <n>", then serves every connection on 127.0.0.1 in a thread of its own. MODE says
what the greeting does:
  half-record  the first half of the greeting's TLS record, then silence
  late-rest    the first half, the rest 2 s later, then an ordinary dialogue
  no-greeting  the handshake, then silence
  no-handshake no answer to the client's hello
Prints "STALLED" when a connection has begun its silence or its pause. A silence ends after a
minute, when the server closes the connection.
"""
import socket
import ssl
import sys
import threading
import time

REPLIES = {b"EHLO": b"250 hi\r\n", b"HELO": b"250 hi\r\n", b"MAIL": b"250 ok\r\n",
           b"RCPT": b"250 ok\r\n", b"DATA": b"354 go\r\n", b"AUTH": b"334 VXNlcm5hbWU6\r\n",
           b"QUIT": b"221 bye\r\n"}


class Tls:
    """TLS over memory buffers, so that the test decides where each byte of a record goes."""

    def __init__(self, raw, context):
        self.raw = raw
        self.incoming = ssl.MemoryBIO()
        self.outgoing = ssl.MemoryBIO()
        self.tls = context.wrap_bio(self.incoming, self.outgoing, server_side=True)

    def flush(self):
        data = self.outgoing.read()
        if data:
            self.raw.sendall(data)

    def fill(self):
        data = self.raw.recv(65536)
        if not data:
            raise EOFError
        self.incoming.write(data)

    def handshake(self):
        while True:
            try:
                self.tls.do_handshake()
                self.flush()
                return
            except ssl.SSLWantReadError:
                self.flush()
                self.fill()

    def record(self, text):
        self.tls.write(text)
        return self.outgoing.read()

    def send(self, text):
        self.raw.sendall(self.record(text))

    def lines(self):
        pending = b""
        while True:
            while b"\n" not in pending:
                try:
                    pending += self.tls.read(65536)
                except ssl.SSLWantReadError:
                    self.flush()
                    self.fill()
            line, pending = pending.split(b"\n", 1)
            yield line + b"\n"


def silence(raw):
    """Until the client hangs up; after a minute the server does, so that a client that spins
    instead of waiting ends too and shows what it cost."""
    print("STALLED", flush=True)
    raw.settimeout(60)
    try:
        while raw.recv(65536):
            pass
    except socket.timeout:
        pass


def dialogue(tls):
    in_data = False
    logon = 0
    for line in tls.lines():
        if in_data:
            if line == b".\r\n":
                in_data = False
                tls.send(b"250 queued\r\n")
            continue
        if logon:
            logon -= 1
            tls.send(b"334 UGFzc3dvcmQ6\r\n" if logon else b"235 welcome\r\n")
            continue
        verb = line[:4].upper()
        tls.send(REPLIES.get(verb, b"500 what\r\n"))
        in_data = verb == b"DATA"
        logon = 2 if verb == b"AUTH" else 0
        if verb == b"QUIT":
            return


def serve(raw, mode, context):
    try:
        raw.setsockopt(socket.IPPROTO_TCP, socket.TCP_NODELAY, 1)
        if mode == "no-handshake":
            return silence(raw)
        tls = Tls(raw, context)
        tls.handshake()
        if mode == "no-greeting":
            return silence(raw)
        greeting = tls.record(b"220 stalling.example ESMTP\r\n")
        half = len(greeting) // 2
        raw.sendall(greeting[:half])
        if mode == "half-record":
            return silence(raw)
        print("STALLED", flush=True)
        time.sleep(2)
        raw.sendall(greeting[half:])
        dialogue(tls)
    except (OSError, EOFError, ssl.SSLError):
        pass
    finally:
        raw.close()


def main():
    mode, cert, key = sys.argv[1:4]
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    listener = socket.socket()
    listener.bind(("127.0.0.1", 0))
    listener.listen(8)
    print("PORT %d" % listener.getsockname()[1], flush=True)
    while True:
        raw, _ = listener.accept()
        threading.Thread(target=serve, args=(raw, mode, context), daemon=True).start()


if __name__ == "__main__":
    main()
