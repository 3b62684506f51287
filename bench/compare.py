#!/usr/bin/python3
"""Ours against a reference tool, in the same run: every measure runs ours and its reference
in fresh processes, alternately, for ROUNDS rounds, and prints one Markdown table with the
minimum and median of each, their ratio (ours / reference; below 1 is better) and the load
average during the rounds. Started by bench/compare.sh, which builds the programs first.

    compare.py BUILD_DIR [ROUNDS [MEASURE ...]]

MEASURE picks some of smtp, merge, base64, recipients, idle and window (default: all).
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

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BUILD = os.path.abspath(sys.argv[1])
ROUNDS = int(sys.argv[2]) if len(sys.argv) > 2 else 3
MEASURES = sys.argv[3:]
PY = "/usr/bin/python3"
PLAIN_MESSAGES = 1000
TLS_MESSAGES = 300
IDLE_SECONDS = 30  # real seconds; at 20 x the timers' speed, ten minutes of the scheduler
WORK = tempfile.mkdtemp(prefix="corvimo-compare-")
rows = []


def bench(name):
    return os.path.join(BUILD, "bench", name)


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


def wall(cmd, env=None):
    """Seconds a fresh process takes from start to exit."""
    start = time.perf_counter()
    subprocess.run(cmd, check=True, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL, env=env)
    return time.perf_counter() - start


def printed(cmd, env=None):
    """The seconds a fresh process measured inside itself and printed last."""
    out = subprocess.run(cmd, check=True, capture_output=True, text=True, env=env).stdout
    return float(out.split()[-1])


def compare(measure, ours, reference, unit="s", per=1.0, ours_name="ours", ref_name=""):
    """Runs ours and reference alternately; both are callables returning one figure."""
    mine, theirs, loads = [], [], []
    for r in range(ROUNDS):
        pair = [(ours, mine), (reference, theirs)]
        for run, into in pair if r % 2 == 0 else reversed(pair):
            into.append(run() / per)
        loads.append(os.getloadavg()[0])
    rows.append((measure, ours_name, ref_name, unit, mine, theirs, loads))


def fmt(value, unit):
    if unit == "ms":
        return "%.2f ms" % (value * 1e3)
    if unit == "MB":
        return "%.1f MB" % value
    return "%.3f s" % value


def table():
    print("| measure | ours (min / median) | reference | reference (min / median) "
          "| ratio min / median | load |")
    print("|---|---|---|---|---|---|")
    for measure, ours_name, ref_name, unit, mine, theirs, loads in rows:
        ratio = lambda a, b: "%.2f" % (a / b) if b > 0 else "–"
        ratio_min = ratio(min(mine), min(theirs))
        ratio_med = ratio(statistics.median(mine), statistics.median(theirs))
        print("| %s | %s / %s | %s | %s / %s | %s / %s | %.1f–%.1f |" % (
            measure, fmt(min(mine), unit), fmt(statistics.median(mine), unit), ref_name,
            fmt(min(theirs), unit), fmt(statistics.median(theirs), unit), ratio_min, ratio_med,
            min(loads), max(loads)))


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


def make_ca():
    folder = os.path.join(WORK, "ca")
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
    s.putcmd("quit")
    s.close()
"""


def smtp_measures():
    port = free_port()
    root = ["-u", "nobody"] if os.geteuid() == 0 else []  # it refuses to run as root
    sink = Server(["/usr/sbin/smtp-sink"] + root + ["127.0.0.1:%d" % port, "256"], port=port)
    try:
        compare("plain SMTP, %d messages, a connection each (whole process, per message)"
                % PLAIN_MESSAGES,
                lambda: wall([bench("smtp_burst"), "plain", str(port), str(PLAIN_MESSAGES)]),
                lambda: wall(["/usr/sbin/smtp-source", "-s", "1", "-m", str(PLAIN_MESSAGES),
                              "-l", "1200", "-f", "sender@example.org", "-t", "anna@example.org",
                              "127.0.0.1:%d" % port]),
                unit="ms", per=PLAIN_MESSAGES, ref_name="postfix `smtp-source` into `smtp-sink`")
    finally:
        sink.stop()

    ca = make_ca()
    spool = os.path.join(WORK, "spool")
    os.makedirs(spool)
    server = Server([PY, os.path.join(ROOT, "tests/support/peers/smtp_server.py"), "--spool",
                     spool, "--mode", "starttls", "--cert", os.path.join(ca, "server.pem"),
                     "--key", os.path.join(ca, "server.key"), "--user", "user:secret",
                     "--auth-required"], wait_line=True)
    try:
        for where, env in (
                ("CA in `SSL_CERT_FILE`", {"SSL_CERT_FILE": os.path.join(ca, "ca.pem")}),
                ("CA through `SSL_CERT_DIR`", {"SSL_CERT_DIR": os.path.join(ca, "hashed")})):
            full = {k: v for k, v in os.environ.items()
                    if k not in ("SSL_CERT_FILE", "SSL_CERT_DIR")}
            full.update(env)
            compare("STARTTLS + AUTH LOGIN, %d messages, %s (whole process, per message)"
                    % (TLS_MESSAGES, where),
                    lambda: wall([bench("smtp_burst"), "starttls", str(server.port),
                                  str(TLS_MESSAGES)], env=full),
                    lambda: wall([PY, "-c", SMTPLIB_LOOP, str(server.port), "1",
                                  str(TLS_MESSAGES)], env=full),
                    unit="ms", per=TLS_MESSAGES, ref_name="aiosmtpd; Python `smtplib` loop")
    finally:
        server.stop()


def benchmark_seconds(program, name):
    """The mean real time of one Google Benchmark, run alone in a fresh process."""
    out = subprocess.run([bench(program), "--benchmark_filter=^%s(/|$)" % name,
                          "--benchmark_format=json"], check=True, capture_output=True,
                         text=True).stdout
    import json
    runs = [b for b in json.loads(out)["benchmarks"] if b.get("run_type") == "iteration"]
    unit = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}[runs[0]["time_unit"]]
    return statistics.mean(b["real_time"] for b in runs) * unit


def merge_measures():
    compare("one-by-one merge to 1,000 with AUTH LOGIN, aiosmtpd (per message)",
            lambda: benchmark_seconds("send_bench", "BM_OneByOneMerge"),
            lambda: benchmark_seconds("send_bench", "BM_PythonSmtplib"),
            unit="ms", per=1000, ref_name="a plain Python `smtplib` loop")


def base64_measures():
    data = os.path.join(WORK, "random.bin")
    with open(data, "wb") as f:
        f.write(os.urandom(50 * 1024 * 1024))
    encoded = os.path.join(WORK, "random.b64")
    with open(encoded, "wb") as f:
        subprocess.run(["base64", data], stdout=f, check=True)
    compare("Base64 encode, 50 MB (ours in process; coreutils whole process)",
            lambda: benchmark_seconds("base64_bench", "BM_Encode"),
            lambda: wall(["base64", data]), unit="ms", ref_name="coreutils `base64`")
    compare("Base64 decode, 50 MB (ours in process; coreutils whole process)",
            lambda: benchmark_seconds("base64_bench", "BM_Decode"),
            lambda: wall(["base64", "-d", encoded]), unit="ms",
            ref_name="coreutils `base64 -d`")


PYTHON_READER = r"""
import csv, sys, time
def ok(a):
    at = a.find("@")
    return at > 0 and "." in a[at + 1:]
start = time.perf_counter()
rows = []
if sys.argv[1] == "csv":
    with open(sys.argv[2], newline="", encoding="utf-8") as f:
        for name, addr in csv.reader(f):
            if ok(addr.strip()):
                rows.append(name.strip() + " <" + addr.strip() + ">")
else:
    import openpyxl
    book = openpyxl.load_workbook(sys.argv[2], read_only=True)
    for sheet in book.worksheets:
        for a, b in sheet.iter_rows(min_col=1, max_col=2, values_only=True):
            if b is not None and ok(str(b)):
                rows.append(("" if a is None else str(a)) + " <" + str(b) + ">")
assert len(rows) == int(sys.argv[3])
print(time.perf_counter() - start)
"""

XLRD_READER = r"""
import sys, time, xlrd
def ok(a):
    at = a.find("@")
    return at > 0 and "." in a[at + 1:]
start = time.perf_counter()
rows = []
book = xlrd.open_workbook(sys.argv[1])
for sheet in book.sheets():
    for r in range(sheet.nrows):
        a, b = sheet.cell_value(r, 0), sheet.cell_value(r, 1)
        if b and ok(str(b)):
            rows.append(str(a) + " <" + str(b) + ">")
assert len(rows) == 100000
print(time.perf_counter() - start)
"""

XLWT_WRITER = r"""
import sys, xlwt
book = xlwt.Workbook()
for s in range(2):
    sheet = book.add_sheet("Big %d" % (s + 1))
    for i in range(50000):
        n = s * 50000 + i
        sheet.write(i, 0, "Person %d" % n)
        sheet.write(i, 1, "p%d@example.com" % n)
book.save(sys.argv[1])
"""


def recipient_measures():
    csv_path = os.path.join(WORK, "recipients.csv")
    with open(csv_path, "w", newline="") as f:
        for i in range(100000):
            f.write("Person %d,p%d@example.com\r\n" % (i, i))
    xlsx_path = os.path.join(WORK, "recipients.xlsx")
    subprocess.run([PY, os.path.join(ROOT, "tests/support/workbooks/workbook.py"), "make-big",
                    xlsx_path, "100000"], check=True)
    compare("100,000-row CSV recipient file, read in process",
            lambda: benchmark_seconds("recip_bench", "BM_ReadCsv"),
            lambda: printed([PY, "-c", PYTHON_READER, "csv", csv_path, "100000"]), unit="ms",
            ref_name="Python `csv`, timed in process")
    compare("100,000-row XLSX recipient file, read in process",
            lambda: benchmark_seconds("recip_bench", "BM_ReadXlsx"),
            lambda: printed([PY, "-c", PYTHON_READER, "xlsx", xlsx_path, "100000"]), unit="ms",
            ref_name="openpyxl read-only, timed in process")
    xls_path = os.path.join(WORK, "recipients.xls")
    subprocess.run([PY, "-c", XLWT_WRITER, xls_path], check=True)
    compare("100,000-row XLS recipient file of two sheets, read in process",
            lambda: printed([bench("xls_read"), xls_path]),
            lambda: printed([PY, "-c", XLRD_READER, xls_path]), unit="ms",
            ref_name="xlrd, timed in process")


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
        rows.append(("`tavrels` idle ten minutes (at 20 x speed) with 200 templates: %s" % what,
                     "ours", "a separately built bare `QCoreApplication` with two timers", unit,
                     [r[index] for r in results["ours"]], [r[index] for r in results["bare"]],
                     loads))


def window_measures():
    ours = os.path.join(BUILD, "bin", "tavrel")
    bare = bench("bare_webengine")
    with window_start.Display() as display:
        for fmt in ("Plain", "Rich"):
            compare("start to a responding File menu, %s stored default format (the splash's "
                    "fixed 3 s taken out)" % fmt.lower(),
                    lambda: window_start.start_ours(ours, fmt, display),
                    lambda: window_start.start_bare(bare, display), unit="ms",
                    ref_name="a separately built bare `QMainWindow` with a File menu and one "
                    "`QWebEngineView`")


def main():
    start = time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime())
    measures = {"smtp": smtp_measures, "merge": merge_measures, "base64": base64_measures,
                "recipients": recipient_measures, "idle": idle_measures,
                "window": window_measures}
    unknown = set(MEASURES) - set(measures)
    if unknown:
        sys.exit("unknown measures: %s" % " ".join(sorted(unknown)))
    try:
        for name, run in measures.items():
            if not MEASURES or name in MEASURES:
                run()
    finally:
        shutil.rmtree(WORK, ignore_errors=True)
    print("%s, %d rounds, %d cores, build %s" % (start, ROUNDS, os.cpu_count(), BUILD))
    print()
    table()


main()
