#!/usr/bin/python3
"""SMTP server for tests, on aiosmtpd.

Listens on 127.0.0.1 at a free port, prints "PORT <n>" on stdout once it accepts
connections, and saves every message to SPOOL as NNNN.eml (the data as received) and
NNNN.json (envelope: mail_from, rcpt_tos, auth_user, tls, resumed: a TLS session resumed). The .json file appears last,
so a reader that sees it can read both. Every logon tried, good or bad, adds a line to SPOOL/logons.
SPOOL/recipients holds how many RCPT commands have come, rewritten at most twice a second, so a
test can tell a long envelope that is still arriving from one that stopped.
"""
import argparse
import asyncio
import json
import logging
import os
import ssl
import sys
import time
import warnings

from aiosmtpd.smtp import SMTP, AuthResult, LoginPassword, syntax


class Spool:
    def __init__(self, folder, refused, delay, data_reply, hold, silent_after_data=0,
                 held_for=()):
        self.folder = folder
        self.held_for = {a.lower() for a in held_for}
        self.silent_after_data = silent_after_data
        self.connections = 0
        self.refused = {a.lower() for a in refused}
        self.delay = delay
        self.data_reply = data_reply
        self.hold = hold
        self.count = 0
        self.arrived = 0
        self.recipients = 0
        self.noted = 0.0

    def note_recipient(self):
        self.recipients += 1
        now = time.monotonic()
        if now - self.noted < 0.5:
            return
        self.noted = now
        note = os.path.join(self.folder, "recipients")
        with open(note + ".tmp", "w") as f:
            f.write(str(self.recipients))
        os.replace(note + ".tmp", note)

    async def handle_RCPT(self, server, session, envelope, address, rcpt_options):
        self.note_recipient()
        if address.lower() in self.refused:
            return "550 5.1.1 Recipient refused"
        envelope.rcpt_tos.append(address)
        return "250 OK"

    async def wait_for_release(self):
        # hNNNN.held: the message waits; the test's hNNNN.release lets it go on.
        self.arrived += 1
        mark = os.path.join(self.folder, "h%04d" % self.arrived)
        open(mark + ".held", "w").close()
        while not os.path.exists(mark + ".release"):
            await asyncio.sleep(0.01)

    async def handle_DATA(self, server, session, envelope):
        if self.hold or self.held_for.intersection(a.lower() for a in envelope.rcpt_tos):
            await self.wait_for_release()
        await asyncio.sleep(self.delay)
        if self.data_reply:
            return self.data_reply
        self.count += 1
        base = os.path.join(self.folder, "%04d" % self.count)
        with open(base + ".eml", "wb") as f:
            f.write(envelope.original_content)
        auth = session.auth_data
        tls = server.transport.get_extra_info("ssl_object") or (session.ssl or {}).get("ssl_object")
        meta = {
            "mail_from": envelope.mail_from,
            "rcpt_tos": envelope.rcpt_tos,
            "auth_user": auth.login.decode() if isinstance(auth, LoginPassword) else None,
            "tls": tls is not None or session.ssl is not None,
            "resumed": bool(tls is not None and tls.session_reused),
        }
        with open(base + ".json.tmp", "w") as f:
            json.dump(meta, f)
        os.replace(base + ".json.tmp", base + ".json")
        if self.count == self.silent_after_data:
            await asyncio.Event().wait()
        return "250 Message accepted"


class DroppingSMTP(SMTP):
    """Takes DATA and hangs up before the message has come."""

    async def smtp_DATA(self, arg):
        await self.push("354 End data with <CR><LF>.<CR><LF>")
        self.transport.close()


class HeldReader:
    """Stops reading the message once `after` bytes of it are in, until the test releases it:
    the client's sending stalls in the middle of its data."""

    def __init__(self, reader, after, spool):
        self.reader, self.left, self.spool = reader, after, spool

    async def readuntil(self, separator):
        line = await self.reader.readuntil(separator)
        if self.left > 0:
            self.left -= len(line)
            if self.left <= 0:
                await self.spool.wait_for_release()
        return line

    def __getattr__(self, name):
        return getattr(self.reader, name)


def holding_in_data(base, after, spool):
    class HoldingSMTP(base):
        @syntax("DATA")
        async def smtp_DATA(self, arg):
            reader = self._reader
            self._reader = HeldReader(reader, after, spool)
            try:
                await super().smtp_DATA(arg)
            finally:
                self._reader = reader
    return HoldingSMTP


def silent_connection(base, number, spool):
    """The connection of that number is never greeted nor answered; a file silentNNNN says it
    has begun."""
    class SilentSMTP(base):
        async def _handle_client(self):
            spool.connections += 1
            if spool.connections == number:
                open(os.path.join(spool.folder, "silent%04d" % number), "w").close()
                await asyncio.Event().wait()
            await super()._handle_client()
    return SilentSMTP


def authenticator(users, auth_reply, folder):
    def check(server, session, envelope, mechanism, auth_data):
        with open(os.path.join(folder, "logons"), "a") as logons:
            logons.write(mechanism + "\n")
        if not isinstance(auth_data, LoginPassword):
            return AuthResult(success=False, handled=False)
        if auth_reply:
            return AuthResult(success=False, handled=False, message=auth_reply)
        ok = users.get(auth_data.login.decode()) == auth_data.password.decode()
        return AuthResult(success=ok, handled=False, auth_data=auth_data if ok else None)
    return check


def main():
    p = argparse.ArgumentParser()
    p.add_argument("--spool", required=True)
    p.add_argument("--mode", choices=["plain", "starttls", "tls"], default="plain")
    p.add_argument("--cert")
    p.add_argument("--key")
    p.add_argument("--user", action="append", default=[], help="name:password")
    p.add_argument("--auth-required", action="store_true")
    p.add_argument("--refuse", action="append", default=[], help="RCPT address to refuse")
    p.add_argument("--data-delay", type=float, default=0, help="seconds before a DATA reply")
    p.add_argument("--data-reply", help="the reply to every message's data instead of 250")
    p.add_argument("--auth-reply", help="the reply to every logon instead of 235 or 535")
    p.add_argument("--drop-in-data", action="store_true", help="hang up after the 354")
    p.add_argument("--hold", action="store_true",
                   help="answer each message's data only once the test releases it")
    p.add_argument("--hold-for", action="append", default=[],
                   help="answer the data of a message to this RCPT address only once released")
    p.add_argument("--hold-in-data", type=int, default=0, metavar="BYTES",
                   help="stop reading each message after BYTES of it until the test releases it")
    p.add_argument("--silent-connection", type=int, default=0, metavar="N",
                   help="never greet nor answer the N-th connection")
    p.add_argument("--silent-after-data", type=int, default=0, metavar="N",
                   help="save the N-th message, then never answer it")
    a = p.parse_args()
    logging.getLogger("mail.log").setLevel(logging.ERROR)
    warnings.simplefilter("ignore")

    context = None
    if a.mode != "plain":
        context = ssl.create_default_context(ssl.Purpose.CLIENT_AUTH)
        context.load_cert_chain(a.cert, a.key)
    users = dict(u.split(":", 1) for u in a.user)
    spool = Spool(a.spool, a.refuse, a.data_delay, a.data_reply, a.hold, a.silent_after_data,
                  a.hold_for)

    kind = DroppingSMTP if a.drop_in_data else SMTP
    if a.hold_in_data:
        kind = holding_in_data(kind, a.hold_in_data, spool)
    if a.silent_connection:
        kind = silent_connection(kind, a.silent_connection, spool)

    def factory():
        return kind(
            spool,
            hostname="localhost",
            data_size_limit=256 * 1024 * 1024,
            tls_context=context if a.mode == "starttls" else None,
            require_starttls=a.mode == "starttls",
            auth_required=a.auth_required,
            auth_require_tls=a.mode == "starttls",
            authenticator=authenticator(users, a.auth_reply, a.spool) if users else None,
        )

    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(loop.create_server(
        factory, "127.0.0.1", 0, ssl=context if a.mode == "tls" else None))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    sys.exit(main())
