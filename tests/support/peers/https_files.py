#!/usr/bin/python3
"""A web server that serves one folder over HTTPS on 127.0.0.1.

Usage: https_files.py <folder> <cert.pem> <key.pem> [endless:<name>|held:<name>...]
Prints "PORT <n>" once it listens on a free port, then serves until it is killed. A request
for an endless name gets a body that never ends: "6.0" lines, with no length. A request for a
held name gets no answer until a line comes on standard input; then the file is served.
"""
import functools
import http.server
import ssl
import sys
import threading


class Quiet(http.server.SimpleHTTPRequestHandler):
    endless = set()
    held = set()
    released = threading.Event()

    def log_message(self, *args):
        pass

    def do_GET(self):
        if self.path.lstrip("/") in self.held:
            self.released.wait()
        if self.path.lstrip("/") not in self.endless:
            return super().do_GET()
        self.send_response(200)
        self.send_header("Content-Type", "text/plain")
        self.end_headers()
        try:
            while True:
                self.wfile.write(b"6.0\r\n" * 4096)
        except OSError:
            pass


def release_on_input():
    sys.stdin.readline()
    Quiet.released.set()


def main():
    folder, cert, key = sys.argv[1:4]
    names = [arg.split(":", 1) for arg in sys.argv[4:]]
    Quiet.endless = {name for kind, name in names if kind == "endless"}
    Quiet.held = {name for kind, name in names if kind == "held"}
    threading.Thread(target=release_on_input, daemon=True).start()
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
