#!/usr/bin/python3
"""Our send set beside Python's smtplib, each in a fresh process, interleaved, against the same
lean server on loopback (answer_server.py):

  merge  a one-by-one merge to 1,000 recipients with AUTH LOGIN (ours: the send procedure, a
         connection and logon per message as it is built to) against a plain smtplib loop (one
         connection, AUTH once, sendmail per recipient), with a server answering at once and
         one answering each command after 2 ms; whole process from launch, per message.
  bulk   one message to 100,000 recipients at once: the peak resident size of each process.

  bench/send_compare.py [ROUNDS] [merge|bulk ...]      (build first; ROUNDS defaults to 5)
"""
import os
import statistics
import subprocess
import sys
import time

from merge_reference import SMTPLIB_MERGE

HERE = os.path.dirname(os.path.abspath(__file__))
BUILD = os.environ.get("BUILD", os.path.join(HERE, "..", "build"))
PYTHON = "/usr/bin/python3"
MERGE = 1000
BULK = 100000

BULK_SEND = r"""
import smtplib, sys
port, count = int(sys.argv[1]), int(sys.argv[2])
rcpts = ["reader%d@example.org" % i for i in range(count)]
body = ("From: Me <me@example.org>\r\nTo: " + ",\r\n ".join(rcpts) +
        "\r\nSubject: Hello\r\nMIME-Version: 1.0\r\n"
        "Content-Type: text/plain; charset=utf-8\r\n\r\nDear Reader,\r\nthe news.\r\n").encode()
s = smtplib.SMTP("127.0.0.1", port, local_hostname="localhost")
s.ehlo()
s.user, s.password = "user", "secret"
s.auth("LOGIN", s.auth_login, initial_response_ok=False)
s.sendmail("me@example.org", rcpts, body)
s.quit()
"""


class Server:
    def __init__(self, delay_ms):
        self.process = subprocess.Popen(
            [PYTHON, os.path.join(HERE, "answer_server.py"), "--delay", str(delay_ms)],
            stdout=subprocess.PIPE, text=True)
        line = self.process.stdout.readline().split()
        if len(line) != 2 or line[0] != "PORT":
            self.stop()
            sys.exit("the server did not start")
        self.port = line[1]

    def stop(self):
        self.process.kill()
        self.process.wait()


def run(cmd):
    """Wall seconds from launch to exit, and the peak resident size in MB."""
    start = time.perf_counter()
    process = subprocess.Popen(cmd, stdout=subprocess.DEVNULL)
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    process.returncode = os.waitstatus_to_exitcode(status)
    if process.returncode != 0:
        sys.exit("failed (%d): %s" % (process.returncode, " ".join(cmd[:3])))
    return seconds, usage.ru_maxrss / 1024


def ours(mode, port, count):
    return run([os.path.join(BUILD, "bench", "send_run"), mode, port, str(count)])


def theirs(script, port, count):
    return run([PYTHON, "-c", script, port, str(count)])


def line(name, a, b, unit, scale):
    a_min, b_min = min(a) * scale, min(b) * scale
    a_med, b_med = statistics.median(a) * scale, statistics.median(b) * scale
    print("| %s | %.2f / %.2f %s | %.2f / %.2f %s | %.2f / %.2f |" % (
        name, a_min, a_med, unit, b_min, b_med, unit, a_min / b_min, a_med / b_med))


def merge(rounds):
    for delay in (0, 2):
        server = Server(delay)
        a, b = [], []
        for _ in range(rounds):
            a.append(ours("merge", server.port, MERGE)[0])
            b.append(theirs(SMTPLIB_MERGE, server.port, MERGE)[0])
        server.stop()
        line("merge of 1,000, %d ms server (per message)" % delay, a, b, "ms", 1000 / MERGE)


def bulk(rounds):
    server = Server(0)
    a, b = [], []
    for _ in range(rounds):
        a.append(ours("bulk", server.port, BULK)[1])
        b.append(theirs(BULK_SEND, server.port, BULK)[1])
    server.stop()
    line("bulk to 100,000, peak resident size", a, b, "MB", 1)


def main():
    args = sys.argv[1:]
    rounds = int(args.pop(0)) if args and args[0].isdigit() else 5
    measures = args or ["merge", "bulk"]
    print("%s, load %.1f, %d rounds, min / median" % (
        time.strftime("%Y-%m-%d"), os.getloadavg()[0], rounds))
    print("| measure | ours | smtplib | ours / smtplib |")
    print("|---|---|---|---|")
    for measure in measures:
        {"merge": merge, "bulk": bulk}[measure](rounds)


if __name__ == "__main__":
    main()
