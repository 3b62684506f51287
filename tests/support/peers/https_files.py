#!/usr/bin/python3
"""A web server that serves one folder over HTTPS on 127.0.0.1.

Usage: https_files.py <folder> <cert.pem> <key.pem> [endless name...]
Prints "PORT <n>" once it listens on a free port, then serves until it is killed. A request
for one of the endless names gets a body that never ends: "6.0" lines, with no length.
"""
import functools
import http.server
import ssl
import sys


class Quiet(http.server.SimpleHTTPRequestHandler):
    endless = set()

    def log_message(self, *args):
        pass

    def do_GET(self):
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


def main():
    folder, cert, key = sys.argv[1:4]
    Quiet.endless = set(sys.argv[4:])
    handler = functools.partial(Quiet, directory=folder)
    server = http.server.ThreadingHTTPServer(("127.0.0.1", 0), handler)
    context = ssl.SSLContext(ssl.PROTOCOL_TLS_SERVER)
    context.load_cert_chain(cert, key)
    server.socket = context.wrap_socket(server.socket, server_side=True)
    print("PORT %d" % server.server_address[1], flush=True)
    server.serve_forever()


if __name__ == "__main__":
    main()
