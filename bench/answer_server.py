#!/usr/bin/python3
"""The SMTP server of the send benchmarks, on aiosmtpd: AUTH LOGIN with any name and password,
every message accepted and dropped (no spool: the server's disk is not what is measured), and
with --delay each answer sent that many milliseconds late, as a submission server a round trip
away would. Prints "PORT <n>" once it listens on 127.0.0.1, and runs until killed.
"""
import argparse
import asyncio
import logging
import sys
import warnings

from aiosmtpd.smtp import SMTP, AuthResult


class Drop:
    async def handle_DATA(self, server, session, envelope):
        return "250 2.0.0 OK"


class LateSMTP(SMTP):
    delay = 0.0

    async def push(self, status):
        if self.delay:
            await asyncio.sleep(self.delay)
        await super().push(status)


def accept(server, session, envelope, mechanism, auth_data):
    return AuthResult(success=True, handled=False)


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--delay", type=float, default=0, help="milliseconds before each answer")
    a = p.parse_args()
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    warnings.simplefilter("ignore")
    LateSMTP.delay = a.delay / 1000.0
    handler = Drop()

    def factory():
        return LateSMTP(handler, hostname="localhost", data_size_limit=0,
                        auth_require_tls=False, authenticator=accept)

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(factory, "127.0.0.1", 0))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
