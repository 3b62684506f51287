#!/usr/bin/python3
"""A minimal SMTP server for bench/compare.py: it takes every logon (AUTH LOGIN or PLAIN) and
every message, keeps nothing, and answers each command after --delay-ms milliseconds (0: at
once), as a submission server across a network would. Listens on 127.0.0.1 at a free port and
prints "PORT <n>" once it accepts connections. Unlike the test server it does no work per
message, so the clients' own costs are what a measure against it shows.

    reply_server.py [--delay-ms MS] [--log FILE]

--log appends the time (seconds since the epoch) of every logon to FILE, a line each.
"""
import argparse
import asyncio
import time

LOG = None


async def session(reader, writer, delay):
    try:
        await converse(reader, writer, delay)
    except ConnectionError:
        pass  # a client may leave after QUIT without waiting for the reply
    writer.close()


async def converse(reader, writer, delay):
    async def reply(text):
        if delay:
            await asyncio.sleep(delay)
        writer.write(text.encode() + b"\r\n")
        await writer.drain()

    await reply("220 localhost ESMTP")
    while True:
        line = await reader.readline()
        if not line:
            break
        verb = line[:4].upper()
        if verb in (b"EHLO", b"HELO"):
            await reply("250-localhost\r\n250-8BITMIME\r\n250-PIPELINING\r\n"
                        "250 AUTH LOGIN PLAIN")
        elif verb == b"AUTH":
            if LOG:
                with open(LOG, "a") as f:
                    f.write("%.6f\n" % time.time())
            words = line.split()
            login = words[1].upper() == b"LOGIN"
            for _ in range(int(login) + (len(words) == 2)):  # the steps still to come
                await reply("334 ")
                await reader.readline()
            await reply("235 2.7.0 Authentication successful")
        elif verb == b"DATA":
            await reply("354 End data with <CR><LF>.<CR><LF>")
            while (await reader.readline()) not in (b".\r\n", b".\n", b""):
                pass
            await reply("250 2.0.0 Message accepted")
        elif verb == b"QUIT":
            await reply("221 Bye")
            break
        else:
            await reply("250 OK")


def main():
    parser = argparse.ArgumentParser()
    global LOG
    parser.add_argument("--delay-ms", type=float, default=0)
    parser.add_argument("--log")
    args = parser.parse_args()
    delay, LOG = args.delay_ms / 1000.0, args.log
    loop = asyncio.new_event_loop()
    server = loop.run_until_complete(asyncio.start_server(
        lambda r, w: session(r, w, delay), "127.0.0.1", 0, limit=1 << 20))
    print("PORT %d" % server.sockets[0].getsockname()[1], flush=True)
    loop.run_forever()


if __name__ == "__main__":
    main()
