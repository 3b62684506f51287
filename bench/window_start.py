#!/usr/bin/python3
"""Start to a responding File menu of `tavrel`, with a plain and with a rich stored default format.

Runs each given program in fresh processes on its own Xvfb display with openbox, alternately,
for several rounds, each start with a fresh data folder. A start is timed from the launch to
the File menu showing after Alt+F; the start-up question about the missing SMTP account is
answered No as soon as it shows, and the splash's fixed 3 s are taken out. Prints minimum and
median per program and format, and the load average.

Usage: bench/window_start.py [--rounds N] LABEL=PROGRAM [LABEL=PROGRAM ...]
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

SPLASH = 3.0


def visible(env, name=None):
    args = ["xdotool", "search", "--onlyvisible"]
    args += ["--name", name] if name else ["--class", "tavrel"]
    out = subprocess.run(args, env=env, capture_output=True, text=True).stdout
    return out.split()


def wait_for(test, limit=60.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.005)
    raise RuntimeError("timed out")


def one_start(program, fmt, display):
    folder = tempfile.mkdtemp(prefix="winstart.")
    env = dict(os.environ, DISPLAY=display, XDG_DATA_HOME=folder + "/data",
               XDG_CONFIG_HOME=folder + "/config", XDG_RUNTIME_DIR=folder + "/run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    options = os.path.join(env["XDG_DATA_HOME"], "Zelo", "Korb", "data", "options.dll")
    os.makedirs(os.path.dirname(options))
    with open(options, "w", newline="\r\n") as f:
        f.write("[Other]\nUpgraded=Yes\nUpgradedV50=Yes\nFormat=%s\n" % fmt)
    start = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        box = wait_for(lambda: visible(env, "^Corvimo$"))
        subprocess.run(["xdotool", "windowactivate", "--sync", box[0], "key", "alt+n"], env=env)
        main = wait_for(lambda: visible(env, "^Corvimo - New Message$"))
        subprocess.run(["xdotool", "windowactivate", "--sync", main[0]], env=env)
        shown = len(visible(env))
        subprocess.run(["xdotool", "key", "alt+f"], env=env)
        wait_for(lambda: len(visible(env)) > shown)
        return time.monotonic() - start - SPLASH
    finally:
        proc.kill()
        proc.wait()
        shutil.rmtree(folder, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]
    number = 90 + os.getpid() % 100
    display = ":%d" % number
    xvfb = subprocess.Popen(["Xvfb", display, "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    wm = subprocess.Popen(["openbox"], env=dict(os.environ, DISPLAY=display),
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    time.sleep(1)
    times = {}
    loads = []
    try:
        for _ in range(args.rounds):
            for label, program in programs:
                for fmt in ("Plain", "Rich"):
                    times.setdefault((label, fmt), []).append(one_start(program, fmt, display))
                    loads.append(os.getloadavg()[0])
    finally:
        wm.kill()
        xvfb.kill()
    print("%s, %d rounds, %d cores, load %.1f-%.1f" % (
        time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), args.rounds, os.cpu_count(),
        min(loads), max(loads)))
    for (label, fmt), values in times.items():
        print("%-10s %-5s %.0f ms / %.0f ms" % (label, fmt, 1000 * min(values),
                                                 1000 * statistics.median(values)))


if __name__ == "__main__":
    main()
