#!/usr/bin/python3
"""Ours against a reference tool, like for like, in the same run: every measure runs ours and
its reference in fresh processes, alternately, for ROUNDS rounds, both timed the same way (the
whole process from launch, or one cold read inside a fresh process on both sides), and prints
Markdown ready for docs/benchmarks.md: the date, the load, one table with the minimum and median of
each, their ratio (ours / reference; below 1 is better) and the load average during the rounds,
then each row's method in one line. Started by bench/compare.sh, which builds the programs.

    compare.py BUILD_DIR [--busy] [ROUNDS [MEASURE ...]]

--busy runs everything beside `stress-ng --cpu N` (N the number of cores). MEASURE picks some of
smtp, merge, windowsend, base64, recipients, idle, window and syscalls (default: all).
"""
import os
import shutil
import socket
import statistics
import subprocess
import sys
import tempfile
import time

import window_start
from merge_reference import SMTPLIB_MERGE, SMTPLIB_MERGE_EACH

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1])
ARGS = sys.argv[2:]
BUSY = "--busy" in ARGS
ARGS = [a for a in ARGS if a != "--busy"]
ROUNDS = int(ARGS[0]) if ARGS else 5
MEASURES = ARGS[1:]
PY = "/usr/bin/python3"
PLAIN_MESSAGES = 1000
TLS_MESSAGES = 300
MERGE = {0: 1000, 2: 300}  # recipients per run, by the server's delay per command in ms
WINDOW_SEND = {0: 500, 2: 300}  # the same for the window's send
STALL = 3.0  # a round slower than this many times the side's fastest is counted as a stall
IDLE_SECONDS = 30  # real seconds; at 20 x the timers' speed, ten minutes of the scheduler
WORK = tempfile.mkdtemp(prefix="corvimo-compare-")
rows = []
syscall_rows = []
notes = []
FIRST_LOGON = 5000  # new addresses of one message, F5 to the first logon


def bench(name):
    return os.path.join(BUILD, "bench", name)


def wall(cmd, env=None, stdout=subprocess.DEVNULL):
    """Seconds a fresh process takes from launch to exit."""
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=stdout, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start


def wall_peak(cmd, env=None, stdout=subprocess.DEVNULL):
    """Seconds a fresh process takes from launch to exit, and its peak resident size in MB, from
    GNU time: a process started from this one would count Python's own size, which its exec
    keeps as the start of its peak."""
    report = os.path.join(WORK, "peak.txt")
    start = time.perf_counter()
    subprocess.run(["/usr/bin/time", "-f", "%M", "-o", report] + cmd, check=True, stdout=stdout,
                   stderr=subprocess.DEVNULL, env=env)
    seconds = time.perf_counter() - start
    with open(report) as f:
        return seconds, int(f.read().split()[-1]) / 1024.0


def wall_peak_into(cmd, path):
    """wall_peak with the standard output written to a new file at path, removed afterwards."""
    try:
        with open(path, "wb") as out:
            return wall_peak(cmd, stdout=out)
    finally:
        os.remove(path)


def printed(cmd, env=None, count=None):
    """The seconds a fresh process measured inside itself and printed last; with count, the
    number it printed first must be that count."""
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env).stdout.split()
    if count is not None and int(out[0]) != count:
        sys.exit("%s gave %s rows, not %d" % (" ".join(cmd), out[0], count))
    return float(out[-1])


def compare(ours, reference, figures, ref_name, stalls=False):
    """Runs ours and reference alternately, each callable giving one figure or a tuple of them;
    figures names each as (measure, unit, per, method), one table row each."""
    mine, theirs, loads = [], [], []
    for r in range(ROUNDS):
        pair = [(ours, mine), (reference, theirs)]
        for run, into in pair if r % 2 == 0 else reversed(pair):
            value = run()
            into.append(value if isinstance(value, tuple) else (value,))
        loads.append(os.getloadavg()[0])
    for index, (measure, unit, per, method) in enumerate(figures):
        rows.append(dict(measure=measure, ref=ref_name, unit=unit, method=method, loads=loads,
                         stalls=stalls, ours=[v[index] / per for v in mine],
                         theirs=[v[index] / per for v in theirs]))


def fmt(value, unit):
    if unit == "ms":
        return "%.2f ms" % (value * 1e3)
    if unit == "MB":
        return "%.1f MB" % value
    return "%.3f s" % value


def ratio(a, b):
    return "%.2f" % (a / b) if b > 0 else "–"


def stalls(values):
    return sum(v > STALL * min(values) for v in values)


def stall_note(row):
    mine, theirs = stalls(row["ours"]), stalls(row["theirs"])
    if not (row["stalls"] or mine or theirs):
        return ""
    return "; rounds over %g × the side's fastest (stalls): ours %d, reference %d of %d%s" % (
        STALL, mine, theirs, ROUNDS,
        " (no median ratio against a reference that stalled)" if theirs else "")


def table():
    print("| | measure | ours (min / median) | reference | reference (min / median) "
          "| ratio min / median | load |")
    print("|---|---|---|---|---|---|---|")
    for number, row in enumerate(rows, 1):
        mine, theirs, unit = row["ours"], row["theirs"], row["unit"]
        print("| %d | %s | %s / %s | %s | %s / %s | %s / %s | %.1f–%.1f |" % (
            number, row["measure"], fmt(min(mine), unit), fmt(statistics.median(mine), unit),
            row["ref"], fmt(min(theirs), unit), fmt(statistics.median(theirs), unit),
            ratio(min(mine), min(theirs)),
            "–" if stalls(theirs) else ratio(statistics.median(mine), statistics.median(theirs)),
            min(row["loads"]), max(row["loads"])))
    print()
    for number, row in enumerate(rows, 1):
        print("%d. %s%s." % (number, row["method"], stall_note(row)))


def syscall_table():
    print("System calls per message (`strace -c -f` on the client; a run of %d messages less a "
          "run of one, over %d; the median of three):" % (SYSCALL_MESSAGES + 1, SYSCALL_MESSAGES))
    print()
    print("| | plain, a connection each | STARTTLS + AUTH LOGIN, a connection each "
          "| one-by-one merge (ours a connection each, `smtplib` one) |")
    print("|---|---|---|---|")
    for name, figures in syscall_rows:
        print("| %s | %s |" % (name, " | ".join("%.1f" % f for f in figures)))


class Server:
    """A peer started for the measures and stopped by its own process id."""

    def __init__(self, cmd, wait_line=None, port=None):
        self.process = subprocess.Popen(cmd, stdout=subprocess.PIPE if wait_line else
                                        subprocess.DEVNULL, stderr=subprocess.DEVNULL, text=True)
        self.port = port
        if wait_line:
            line = self.process.stdout.readline()
            self.port = int(line.split()[1])
        else:
            deadline = time.time() + 10
            while time.time() < deadline:
                try:
                    socket.create_connection(("127.0.0.1", port), 1).close()
                    break
                except OSError:
                    time.sleep(0.05)

    def stop(self):
        self.process.kill()
        self.process.wait()

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.stop()


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def reply_server(delay_ms):
    return Server([PY, os.path.join(ROOT, "bench/reply_server.py"), "--delay-ms",
                   str(delay_ms)], wait_line=True)


def test_server(ca):
    spool = tempfile.mkdtemp(dir=WORK)
    return Server([PY, os.path.join(ROOT, "tests/support/peers/smtp_server.py"), "--spool",
                   spool, "--mode", "starttls", "--cert", os.path.join(ca, "server.pem"),
                   "--key", os.path.join(ca, "server.key"), "--user", "user:secret",
                   "--auth-required"], wait_line=True)


def make_ca():
    folder = os.path.join(WORK, "ca")
    if os.path.isdir(folder):
        return folder
    os.makedirs(folder)
    key = ["-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"]
    run = lambda args: subprocess.run(["openssl"] + args, cwd=folder, check=True,
                                      capture_output=True)
    run(["req", "-x509"] + key + ["-keyout", "ca.key", "-out", "ca.pem", "-days", "3", "-subj",
                                  "/CN=Compare CA", "-addext", "basicConstraints=critical,CA:TRUE",
                                  "-addext", "keyUsage=critical,keyCertSign,cRLSign"])
    run(["req"] + key + ["-keyout", "server.key", "-out", "server.csr", "-subj", "/CN=localhost"])
    with open(os.path.join(folder, "ext"), "w") as f:
        f.write("subjectAltName=IP:127.0.0.1,DNS:localhost\n")
    run(["x509", "-req", "-in", "server.csr", "-CA", "ca.pem", "-CAkey", "ca.key",
         "-CAcreateserial", "-out", "server.pem", "-days", "3", "-extfile", "ext"])
    hashed = os.path.join(folder, "hashed")
    os.makedirs(hashed)
    shutil.copy(os.path.join(folder, "ca.pem"), hashed)
    run(["rehash", hashed])
    return folder


SMTPLIB_LOOP = r"""
import smtplib, ssl, sys
port, tls, count = int(sys.argv[1]), sys.argv[2] == "1", int(sys.argv[3])
ctx = ssl.create_default_context()
# Each connection offers the session the last one was given, as ours does.
session = None
wrap = ctx.wrap_socket
ctx.wrap_socket = lambda sock, **kw: wrap(sock, session=session, **kw)
resumed = 0
body = (b"From: <sender@example.org>\r\nTo: \"Anna\" <anna@example.org>\r\nSubject: Benchmark\r\n"
        b"MIME-Version: 1.0\r\n\r\n" + b"A short plain message.\r\n" * 20)
for _ in range(count):
    s = smtplib.SMTP("127.0.0.1", port, local_hostname="localhost")  # no DNS look-up per message
    if tls:
        s.starttls(context=ctx)
        s.ehlo()
        s.user, s.password = "user", "secret"  # AUTH LOGIN in three steps, as ours does
        s.auth("LOGIN", s.auth_login, initial_response_ok=False)
    s.sendmail("sender@example.org", ["anna@example.org"], body)
    if tls:
        resumed += s.sock.session_reused
        session = s.sock.session
    s.putcmd("quit")
    s.close()
assert not tls or count < 3 or resumed >= count - 2, "sessions not resumed: %d" % resumed
"""

def tls_env(ca, by_folder):
    env = {k: v for k, v in os.environ.items() if k not in ("SSL_CERT_FILE", "SSL_CERT_DIR")}
    if by_folder:
        env["SSL_CERT_DIR"] = os.path.join(ca, "hashed")
    else:
        env["SSL_CERT_FILE"] = os.path.join(ca, "ca.pem")
    return env


def smtp_measures():
    port = free_port()
    root = ["-u", "nobody"] if os.geteuid() == 0 else []  # it refuses to run as root
    with Server(["/usr/sbin/smtp-sink"] + root + ["127.0.0.1:%d" % port, "256"], port=port):
        compare(lambda: wall([bench("smtp_burst"), "plain", str(port), str(PLAIN_MESSAGES)]),
                lambda: wall(["/usr/sbin/smtp-source", "-s", "1", "-m", str(PLAIN_MESSAGES),
                              "-l", "1200", "-f", "sender@example.org", "-t",
                              "anna@example.org", "127.0.0.1:%d" % port]),
                [("plain SMTP, %d messages, a connection each (per message)" % PLAIN_MESSAGES,
                  "ms", PLAIN_MESSAGES,
                  "Both whole processes from launch to exit, divided by %d; `bench/smtp_burst "
                  "plain` against `smtp-source -s 1 -m %d -l 1200`, into `smtp-sink`"
                  % (PLAIN_MESSAGES, PLAIN_MESSAGES))],
                "postfix `smtp-source` into `smtp-sink`", stalls=True)

    ca = make_ca()
    with test_server(ca) as server:
        for where, by_folder in (("CA in `SSL_CERT_FILE`", False),
                                 ("CA through `SSL_CERT_DIR`", True)):
            env = tls_env(ca, by_folder)
            compare(lambda: wall([bench("smtp_burst"), "starttls", str(server.port),
                                  str(TLS_MESSAGES)], env=env),
                    lambda: wall([PY, "-c", SMTPLIB_LOOP, str(server.port), "1",
                                  str(TLS_MESSAGES)], env=env),
                    [("STARTTLS + AUTH LOGIN, %d messages, a connection each, %s (per message)"
                      % (TLS_MESSAGES, where), "ms", TLS_MESSAGES,
                      "Both whole processes from launch to exit, divided by %d, against the "
                      "test server (aiosmtpd); `bench/smtp_burst starttls` against an `smtplib` "
                      "loop (STARTTLS, EHLO, AUTH LOGIN in three steps, `sendmail`, QUIT); both "
                      "offer each connection the TLS session the last one was given"
                      % TLS_MESSAGES)],
                    "Python `smtplib` loop")


def answering(delay):
    return "each command after %d ms" % delay if delay else "at once"


def merge_measures():
    references = (
        (SMTPLIB_MERGE, "a plain Python `smtplib` loop on one connection",
         "one connection, AUTH LOGIN once, `sendmail` per recipient"),
        (SMTPLIB_MERGE_EACH, "a Python `smtplib` loop that connects and logs on per message",
         "a connection, EHLO and AUTH LOGIN per recipient, then `sendmail` and QUIT, as ours"))
    for delay, count in MERGE.items():
        with reply_server(delay) as server:
            port = str(server.port)
            for script, name, shape in references:
                compare(lambda: wall([bench("merge_send"), port, str(count)]),
                        lambda: wall([PY, "-c", script, port, str(count)]),
                        [("one-by-one merge to %s with AUTH LOGIN, server answering %s (per "
                          "message)" % (format(count, ","), answering(delay)), "ms", count,
                          "Both whole processes from launch to exit, divided by %d, against "
                          "`bench/reply_server.py --delay-ms %d`; `bench/merge_send` (the main "
                          "program's send procedure with its journal, which connects and logs "
                          "on for each message) against an `smtplib` loop (%s)"
                          % (count, delay, shape))],
                        name)


def window_send_measures():
    with window_start.Display() as display:
        env = dict(os.environ, DISPLAY=display.name, QT_QPA_PLATFORM="xcb")
        for delay, count in WINDOW_SEND.items():
            with reply_server(delay) as server:
                port = str(server.port)
                compare(lambda: printed([bench("window_send"), port, str(count)], env),
                        lambda: printed([bench("merge_send"), port, str(count), "--timed"]),
                        [("the main window's one-by-one send to %s (F5) with AUTH LOGIN, server "
                          "answering %s (per message)" % (format(count, ","), answering(delay)),
                          "ms", count,
                          "Both the send alone timed inside a fresh process, divided by %d, "
                          "against `bench/reply_server.py --delay-ms %d`: `bench/window_send` "
                          "(the real main window on Xvfb running its own event loop, the "
                          "message put into its boxes, from F5 by a key event to the end of "
                          "the run once its result box counted every message as accepted) "
                          "against `bench/merge_send --timed` (the same message, log and "
                          "journal through the same send procedure with a host that has no "
                          "window, timed around the procedure alone); the window's run also "
                          "builds the message from its boxes, shows its progress and keeps the "
                          "%d new addresses in the input prompts (one write beside the run), "
                          "which the host without a window does not" % (count, delay, count))],
                        "the same send without a window")
        first_logon(env)


def first_logon(env):
    """Seconds from F5 to the server's first AUTH, one message to FIRST_LOGON new addresses."""
    log = os.path.join(WORK, "logons.txt")
    seconds = []
    for _ in range(ROUNDS):
        with Server([PY, os.path.join(ROOT, "bench/reply_server.py"), "--log", log],
                    wait_line=True) as server:
            out = subprocess.run([bench("window_send"), str(server.port), str(FIRST_LOGON),
                                  "bulk"], check=True, capture_output=True, text=True,
                                 env=env).stdout.split()
        with open(log) as f:
            seconds.append(float(f.readline()) - float(out[0]))
        os.remove(log)
    notes.append("F5 to the server's first logon, one message to %s new addresses from the main "
                 "window (`bench/window_send PORT %d bulk`, the logon's time written by "
                 "`bench/reply_server.py --log`), %d fresh processes: %s (min / median)."
                 % (format(FIRST_LOGON, ","), FIRST_LOGON, ROUNDS,
                    " / ".join(fmt(v, "ms") for v in (min(seconds),
                                                      statistics.median(seconds)))))


def base64_measures():
    data = os.path.join(WORK, "random.bin")
    with open(data, "wb") as f:
        f.write(os.urandom(50 * 1024 * 1024))
    encoded = os.path.join(WORK, "random.b64")
    with open(encoded, "wb") as f:
        subprocess.run(["base64", data], stdout=f, check=True)
    # Each side decodes its own text: ours breaks lines with CR LF, which `base64 -d` refuses,
    # and a lone LF is no line end to ours.
    ours_encoded = os.path.join(WORK, "random.crlf.b64")
    with open(ours_encoded, "wb") as f:
        subprocess.run([bench("base64_file"), "encode", data], stdout=f, check=True)
    out = os.path.join(WORK, "decoded.bin")
    subprocess.run([bench("base64_file"), "decode", ours_encoded, out], check=True)
    with open(out, "rb") as decoded, open(data, "rb") as original:
        if decoded.read() != original.read():
            sys.exit("base64_file decode does not give back the original bytes")
    os.remove(out)
    peak = ("peak memory of that process", "MB", 1,
            "The peak resident size of each whole process (`ru_maxrss`)")
    compare(lambda: wall_peak([bench("base64_file"), "encode", data]),
            lambda: wall_peak(["base64", data]),
            [("Base64 encode, a 50 MB file", "ms", 1,
              "Both whole processes from launch to exit, the text to `/dev/null`; "
              "`bench/base64_file encode` (the text API `Base64.EncodeFile`, its whole result "
              "a string) against `base64`"), peak],
            "coreutils `base64`")
    compare(lambda: wall_peak([bench("base64_attach"), data]),
            lambda: wall_peak(["base64", data]),
            [("Base64 encode of a 50 MB file as an attachment is sent", "ms", 1,
              "Both whole processes from launch to exit, the text to `/dev/null`; "
              "`bench/base64_attach` (the message writer's attachment part, streamed in "
              "pieces) against `base64`"), peak],
            "coreutils `base64`")

    def decode_ours():
        try:
            return wall_peak([bench("base64_file"), "decode", ours_encoded, out])
        finally:
            os.remove(out)

    compare(decode_ours, lambda: wall_peak_into(["base64", "-d", encoded], out),
            [("Base64 decode into a 50 MB file", "ms", 1,
              "Both whole processes from launch to exit, each writing a new file from the "
              "text it writes itself (ours with CR LF line ends, `base64`'s with LF); "
              "`bench/base64_file decode` against `base64 -d`"), peak],
            "coreutils `base64 -d`")


PYTHON_READER = r"""
import csv, sys, time
kind, path, expected = sys.argv[1], sys.argv[2], int(sys.argv[3])
if kind == "xlsx":
    import openpyxl
if kind == "xls":
    import xlrd
def ok(a):
    at = a.find("@")
    return at > 0 and "." in a[at + 1:]
start = time.perf_counter()
rows = []
if kind in ("csv", "txt"):
    with open(path, newline="", encoding="utf-8") as f:
        for name, addr in csv.reader(f, delimiter="," if kind == "csv" else "\t"):
            if ok(addr.strip()):
                rows.append(name.strip() + " <" + addr.strip() + ">")
elif kind == "xlsx":
    book = openpyxl.load_workbook(path, read_only=True)
    for sheet in book.worksheets:
        for a, b in sheet.iter_rows(min_col=1, max_col=2, values_only=True):
            if b is not None and ok(str(b)):
                rows.append(("" if a is None else str(a)) + " <" + str(b) + ">")
else:
    book = xlrd.open_workbook(path)
    for sheet in book.sheets():
        for r in range(sheet.nrows):
            a, b = sheet.cell_value(r, 0), sheet.cell_value(r, 1)
            if b and ok(str(b)):
                rows.append(str(a) + " <" + str(b) + ">")
assert len(rows) == expected
print(time.perf_counter() - start)
"""

XLWT_WRITER = r"""
import sys, xlwt
book = xlwt.Workbook()
for s in range(2):
    sheet = book.add_sheet("Part %d" % (s + 1))
    for i in range(50000):
        sheet.write(i, 0, "Person %d" % (s * 50000 + i))
        sheet.write(i, 1, "p%d@example.com" % (s * 50000 + i))
book.save(sys.argv[1])
"""


def recipient_measures():
    files = {}
    for kind, separator in (("csv", ","), ("txt", "\t")):
        files[kind] = os.path.join(WORK, "recipients." + kind)
        with open(files[kind], "w", newline="") as f:
            for i in range(100000):
                f.write("Person %d%sp%d@example.com\r\n" % (i, separator, i))
    files["xlsx"] = os.path.join(WORK, "recipients.xlsx")
    subprocess.run([PY, os.path.join(ROOT, "tests/support/workbooks/workbook.py"), "make-big",
                    files["xlsx"], "100000"], check=True)
    files["xls"] = os.path.join(WORK, "recipients.xls")
    subprocess.run([PY, "-c", XLWT_WRITER, files["xls"]], check=True)
    for kind, what, ref in (("csv", "CSV", "Python `csv`"),
                            ("txt", "TXT (a tab between name and address)",
                             "Python `csv` with a tab delimiter"),
                            ("xlsx", "XLSX", "openpyxl read-only"),
                            ("xls", "XLS (two sheets of 50,000)", "xlrd")):
        compare(lambda: printed([bench("recip_read"), files[kind]], count=100000),
                lambda: printed([PY, "-c", PYTHON_READER, kind, files[kind], "100000"]),
                [("recipient file of 100,000 rows, %s, one cold read" % what, "ms", 1,
                  "Both one read timed inside a fresh process, libraries loaded before the "
                  "clock starts, no warm-up; `bench/recip_read` (the main program's reader%s) "
                  "against %s, each row checked for an address" % (
                      ", which starts the workbook reader program" if kind.startswith("xls")
                      else "",
                      ref))],
                ref)


def idle_measures():
    home = os.path.join(WORK, "idle")
    templates = os.path.join(home, "data/Zelo/Korb/data/templates")
    os.makedirs(templates)
    for i in range(200):
        with open(os.path.join(templates, "sche_Template %d.dll" % i), "wb") as f:
            f.write(b"Yearly    Feb 29 03:00\r\nMonthly   Last Tue 03:00\r\n"
                    b"Weekly    Wed 03:00 (R: I 30 T 3)\r\nDaily     03:00 (R: I 10 T 5)\r\n")
    faketime = "/usr/lib/x86_64-linux-gnu/faketime/libfaketimeMT.so.1"
    env = dict(os.environ, XDG_DATA_HOME=home + "/data", XDG_CONFIG_HOME=home + "/config",
               XDG_RUNTIME_DIR=home, LD_PRELOAD=faketime, FAKETIME="+0 x20")
    os.chmod(home, 0o700)

    def usage(pid):
        """Peak RSS in MB and CPU time in seconds: the run time in nanoseconds that the
        scheduler accounts to each thread (/proc/PID/task/*/schedstat), not /proc/PID/stat's
        10 ms ticks, of which the bare program takes one or two."""
        with open("/proc/%d/status" % pid) as f:
            hwm = next(int(line.split()[1]) for line in f if line.startswith("VmHWM:"))
        cpu = 0
        for task in os.listdir("/proc/%d/task" % pid):
            with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                cpu += int(f.read().split()[0])
        return hwm / 1024.0, cpu / 1e9

    # A copy of the scheduler under another name, beside copies of its libraries: tests of the
    # main program running on the same machine end every process called tavrels.
    copy = os.path.join(WORK, "bin")
    os.makedirs(copy)
    for name in os.listdir(os.path.join(BUILD, "bin")):
        if ".so" in name or name.endswith(".dll"):
            shutil.copy2(os.path.join(BUILD, "bin", name), copy)
    scheduler = os.path.join(copy, "idle-scheduler")
    shutil.copy2(os.path.join(BUILD, "bin/tavrels"), scheduler)
    results = {}

    def both():
        """Both programs idle side by side over the same seconds."""
        procs = {name: subprocess.Popen(cmd, env=env, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
                 for name, cmd in (("ours", [scheduler]),
                                   ("bare", [bench("bare_timers")]))}
        time.sleep(IDLE_SECONDS)
        for name, p in procs.items():
            if p.poll() is not None:
                sys.exit("%s ended early with %s" % (p.args[0], p.returncode))
            results.setdefault(name, []).append(usage(p.pid))
            p.kill()
            p.wait()

    loads = []
    for _ in range(ROUNDS):
        both()
        loads.append(os.getloadavg()[0])
    for index, (what, unit) in enumerate((("peak RSS", "MB"), ("CPU time", "ms"))):
        rows.append(dict(
            measure="`tavrels` idle ten minutes (at 20 x speed) with 200 templates: %s" % what,
            ref="a separately built bare `QCoreApplication` with two timers", unit=unit,
            loads=loads, stalls=False, ours=[r[index] for r in results["ours"]],
            theirs=[r[index] for r in results["bare"]],
            method="Both programs side by side for %d s under libfaketime at 20 x; %s" % (
                IDLE_SECONDS, "VmHWM of `/proc/PID/status`" if index == 0 else
                "every thread's run time from `/proc/PID/task/*/schedstat`")))


def window_measures():
    ours = os.path.join(BUILD, "bin", "tavrel")
    bare = {"Plain": (bench("bare_window"), "Bare Window",
                      "a separately built bare `QMainWindow` with a File menu and a `QTextEdit`"),
            "Rich": (bench("bare_webengine"), "Bare WebEngine",
                     "a separately built bare `QMainWindow` with a File menu and one "
                     "`QWebEngineView`")}
    with window_start.Display() as display:
        for fmt in ("Plain", "Rich"):
            program, title, ref = bare[fmt]
            compare(lambda: window_start.start_ours(ours, fmt, display),
                    lambda: window_start.start_bare(program, display, title),
                    [("launch to a responding File menu, %s stored default format (ours shows "
                      "its splash for a fixed %g s of it)" % (fmt.lower(), window_start.SPLASH),
                      "ms", 1,
                      "From the launch to the File menu showing after Alt+F on Xvfb with "
                      "openbox, nothing taken out, `bench/window_start.py`"),
                     ("CPU time of the process tree when that File menu opens, %s default"
                      % fmt.lower(), "ms", 1,
                      "The run time of every thread of the program and of every process "
                      "started from it (WebEngine's, our scheduler) when the menu shows, from "
                      "`/proc/PID/task/*/schedstat`")],
                    ref)


SYSCALL_MESSAGES = 200


def syscalls(cmd, env=None):
    """System calls of cmd and every process it starts, from strace -c -f's total line."""
    out = os.path.join(WORK, "strace.txt")
    subprocess.run(["strace", "-c", "-f", "-o", out] + cmd, check=True,
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    with open(out) as f:
        total = [line.split() for line in f if line.rstrip().endswith(" total")][-1]
    return int(total[3])


def per_message(cmd, env=None):
    """System calls per message: cmd(count) over SYSCALL_MESSAGES + 1 messages less over one."""
    runs = [syscalls(cmd(SYSCALL_MESSAGES + 1), env) - syscalls(cmd(1), env) for _ in range(3)]
    return statistics.median(runs) / SYSCALL_MESSAGES


def syscall_measures():
    ca = make_ca()
    env = tls_env(ca, False)
    with reply_server(0) as plain, test_server(ca) as secure:
        p, s = str(plain.port), str(secure.port)
        syscall_rows.append(("ours", (
            per_message(lambda n: [bench("smtp_burst"), "plain", p, str(n)]),
            per_message(lambda n: [bench("smtp_burst"), "starttls", s, str(n)], env),
            per_message(lambda n: [bench("merge_send"), p, str(n)]))))
        syscall_rows.append(("Python `smtplib`", (
            per_message(lambda n: [PY, "-c", SMTPLIB_LOOP, p, "0", str(n)]),
            per_message(lambda n: [PY, "-c", SMTPLIB_LOOP, s, "1", str(n)], env),
            per_message(lambda n: [PY, "-c", SMTPLIB_MERGE, p, str(n)]))))


def main():
    measures = {"smtp": smtp_measures, "merge": merge_measures,
                "windowsend": window_send_measures, "base64": base64_measures,
                "recipients": recipient_measures, "idle": idle_measures,
                "window": window_measures, "syscalls": syscall_measures}
    unknown = set(MEASURES) - set(measures)
    if unknown:
        sys.exit("unknown measures: %s" % " ".join(sorted(unknown)))
    start = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    stress = None
    if BUSY:
        stress = subprocess.Popen(["stress-ng", "--cpu", str(os.cpu_count())],
                                  stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    load_before = os.getloadavg()[0]
    try:
        for name, run in measures.items():
            if not MEASURES or name in MEASURES:
                run()
    finally:
        if stress:
            stress.kill()  # its workers end with it (their parent is gone)
            stress.wait()
        shutil.rmtree(WORK, ignore_errors=True)
        report(start, load_before)


def report(start, load_before):
    """What was measured, also when a later measure failed."""
    print("On %s (to %s), %d rounds, %d cores, %s; load average %.1f at the start, %.1f at the "
          "end; build `%s`:" % (start, time.strftime("%H:%M UTC", time.gmtime()), ROUNDS,
                                 os.cpu_count(),
                                 "beside `stress-ng --cpu %d`" % os.cpu_count() if BUSY
                                 else "no load added", load_before, os.getloadavg()[0],
                                 os.path.relpath(BUILD, ROOT)))
    print()
    if rows:
        table()
        print()
    for note in notes:
        print(note)
        print()
    if syscall_rows:
        syscall_table()

main()
