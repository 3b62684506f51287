#!/usr/bin/python3
"""Start to a responding File menu of `tavrel`, with a plain and with a rich stored default format.

Every start is a fresh process on a display of its own (Xvfb with openbox), with a copy of a data
folder as ours leaves it after its first start, set up with a default SMTP account: no
start-up question waits for an answer and no first-start defaults are written. A
start is timed from the launch to the File menu showing after Alt+F, nothing taken out (ours
shows its splash for a fixed SPLASH seconds of it), and the CPU time of the process tree at that
moment is read: the program and every process started from it (WebEngine's helpers, our
scheduler), known by their parent process. Every process a start started is ended by its process
id: this one is their subreaper, so that one left behind when the program ends comes to it.

    bench/window_start.py [--rounds N] LABEL=PROGRAM [LABEL=PROGRAM ...]

runs the given builds of ours alternately (say before=OLD after=NEW) and prints the minimum and
median per build and format, and the load average. bench/compare.py sets ours against the bare
WebEngine program (bench/bare/bare_webengine.cpp) with start_ours and start_bare.
"""
import argparse
import atexit
import ctypes
import os
import re
import shutil
import signal
import statistics
import subprocess
import tempfile
import time

SPLASH = 3.0
ACCOUNT = "smtp.example.com\t25\t\tN\t\t\tDesk\tdesk@example.org"


def wait_for(test, limit=60.0):
    end = time.monotonic() + limit
    while time.monotonic() < end:
        value = test()
        if value:
            return value
        time.sleep(0.005)
    raise RuntimeError("timed out")


class Display:
    """Xvfb on a free display number, with openbox managing it; stopped by their process ids."""

    def __init__(self):
        self.folder = tempfile.mkdtemp(prefix="winstart-display.")
        read, write = os.pipe()
        self.xvfb = subprocess.Popen(
            ["Xvfb", "-displayfd", str(write), "-screen", "0", "1280x1024x24", "-nolisten", "tcp"],
            pass_fds=(write,), stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        os.close(write)
        with os.fdopen(read) as ready:
            self.name = ":" + ready.readline().strip()
        started = os.path.join(self.folder, "openbox-started")
        self.wm = subprocess.Popen(["openbox", "--sm-disable", "--startup", "touch " + started],
                                   env=dict(os.environ, DISPLAY=self.name),
                                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        wait_for(lambda: os.path.exists(started), 20)

    def close(self):
        for process in (self.wm, self.xvfb):
            process.kill()
            process.wait()
        shutil.rmtree(self.folder, ignore_errors=True)

    def __enter__(self):
        return self

    def __exit__(self, *_):
        self.close()


def visible(env, klass, name=None):
    args = ["xdotool", "search", "--onlyvisible"]
    args += ["--name", name] if name else ["--class", klass]
    out = subprocess.run(args, env=env, capture_output=True, text=True).stdout
    return out.split()


def descendants(root):
    """root and every process started from it that still runs, by the parent in
    /proc/PID/stat, which any user may read (our programs are not dumpable: a user cannot read
    their environment)."""
    children = {}
    for pid in filter(str.isdigit, os.listdir("/proc")):
        try:
            with open("/proc/%s/stat" % pid) as f:
                parent = int(f.read().rsplit(")", 1)[1].split()[1])
        except (OSError, IndexError, ValueError):
            continue  # ended meanwhile
        children.setdefault(parent, []).append(int(pid))
    found, todo = set(), [root]
    while todo:
        pid = todo.pop()
        if pid not in found:
            found.add(pid)
            todo.extend(children.get(pid, []))
    return found


def become_subreaper():
    """Processes the measured program started and left behind when it ended come to this one,
    so that every one of them is found and ended."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.prctl(PR_SET_CHILD_SUBREAPER, 1, 0, 0, 0) != 0:
        raise OSError(ctypes.get_errno(), "prctl(PR_SET_CHILD_SUBREAPER)")


PR_SET_CHILD_SUBREAPER = 36


def tree_cpu(pids):
    """CPU seconds of the processes, from each thread's schedstat (nanoseconds, not
    /proc/PID/stat's 10 ms ticks)."""
    total = 0
    for pid in pids:
        try:
            for task in os.listdir("/proc/%d/task" % pid):
                with open("/proc/%d/task/%s/schedstat" % (pid, task)) as f:
                    total += int(f.read().split()[0])
        except OSError:
            pass  # ended meanwhile
    return total / 1e9


def end(pids):
    """Ends the processes by their ids, through a pidfd each, so that an id taken again in the
    meantime is never hit."""
    handles = []
    for pid in pids:
        try:
            handles.append(os.pidfd_open(pid))
        except OSError:
            pass  # ended already
    for handle in handles:
        try:
            signal.pidfd_send_signal(handle, signal.SIGKILL)
        except OSError:
            pass
        finally:
            os.close(handle)


def timed_start(program, title, display, data_from=None, data_to=None):
    """Seconds from the launch of program to its File menu showing after Alt+F, its main
    window being the visible one titled title, and the CPU seconds of its process tree then. The data folder starts as a copy of data_from
    and is kept in data_to, when given."""
    folder = tempfile.mkdtemp(prefix="winstart.")
    data = folder + "/data"
    env = dict(os.environ, DISPLAY=display.name, XDG_DATA_HOME=data,
               XDG_CONFIG_HOME=folder + "/config", XDG_RUNTIME_DIR=folder + "/run")
    os.makedirs(env["XDG_RUNTIME_DIR"], mode=0o700)
    if data_from:
        shutil.copytree(data_from, data)
    klass = os.path.basename(program)
    become_subreaper()
    before = descendants(os.getpid())
    start = time.monotonic()
    proc = subprocess.Popen([program], env=env, stdout=subprocess.DEVNULL,
                            stderr=subprocess.DEVNULL)
    try:
        main = wait_for(lambda: visible(env, klass, "^%s$" % title))
        subprocess.run(["xdotool", "windowactivate", "--sync", main[0]], env=env)
        shown = len(visible(env, klass))
        subprocess.run(["xdotool", "key", "alt+f"], env=env)
        wait_for(lambda: len(visible(env, klass)) > shown)
        seconds = time.monotonic() - start
        return seconds, tree_cpu(descendants(proc.pid))
    finally:
        proc.kill()
        proc.wait()
        # Whatever it started (the scheduler in a session of its own, WebEngine's helpers) now
        # runs, if at all, as a process of this one's.
        for _ in range(100):
            left = descendants(os.getpid()) - before
            if not left:
                break
            end(left)
            for pid in left:
                try:
                    os.waitpid(pid, 0)
                except ChildProcessError:
                    pass  # not ours yet: its parent ends it or leaves it to us
        if data_to:
            shutil.copytree(data, data_to)
        shutil.rmtree(folder, ignore_errors=True)


OURS = "Corvimo - New Message"
_set_up = {}
_set_up_root = tempfile.mkdtemp(prefix="winstart-data.")
atexit.register(shutil.rmtree, _set_up_root, True)


def set_up_data(program, fmt, display):
    """A data folder as ours leaves it after a first start with a default account and the
    stored default format fmt, so that a measured start writes no first-start defaults."""
    if (program, fmt) not in _set_up:
        first = os.path.join(_set_up_root, "%d-first" % len(_set_up))
        folder = os.path.join(first, "Zelo", "Korb", "data")
        os.makedirs(folder)
        with open(os.path.join(folder, "smtp.dll"), "w", newline="\r\n") as f:
            f.write(ACCOUNT + "\n")  # the default account is one of the accounts
        with open(os.path.join(folder, "options.dll"), "w", newline="\r\n") as f:
            f.write("[Other]\nUpgraded=Yes\nUpgradedV50=Yes\n[SMTP Account]\nDefault=%s\n"
                    % ACCOUNT)
        after = os.path.join(_set_up_root, "%d" % len(_set_up))
        timed_start(program, OURS, display, first, after)
        # The first start writes every default, the format too: it is set again.
        options = os.path.join(after, "Zelo", "Korb", "data", "options.dll")
        with open(options, newline="") as f:
            text = f.read()
        with open(options, "w", newline="") as f:
            f.write(re.sub(r"(?m)^Format=.*$", "Format=" + fmt + "\r", text))
        _set_up[(program, fmt)] = after
    return _set_up[(program, fmt)]


def start_ours(program, fmt, display):
    """One start of ours, set up, with the stored default format fmt ("Plain" or "Rich"):
    seconds to the File menu and CPU seconds of its process tree."""
    return timed_start(program, OURS, display, set_up_data(program, fmt, display))


def start_bare(program, display, title="Bare WebEngine"):
    """One start of a bare program (the WebEngine one, or with title "Bare Window" the one
    without WebEngine): seconds and CPU seconds, as start_ours."""
    return timed_start(program, title, display)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()
    programs = [p.split("=", 1) for p in args.programs]
    times = {}
    loads = []
    with Display() as display:
        for _ in range(args.rounds):
            for label, program in programs:
                for fmt in ("Plain", "Rich"):
                    times.setdefault((label, fmt), []).append(
                        start_ours(program, fmt, display)[0])
                    loads.append(os.getloadavg()[0])
    print("%s, %d rounds, %d cores, load %.1f-%.1f" % (
        time.strftime("%Y-%m-%d %H:%M UTC", time.gmtime()), args.rounds, os.cpu_count(),
        min(loads), max(loads)))
    print("(the splash's fixed %.0f s included)" % SPLASH)
    for (label, fmt), values in times.items():
        print("%-10s %-5s %.0f ms / %.0f ms" % (label, fmt, 1000 * min(values),
                                                 1000 * statistics.median(values)))


if __name__ == "__main__":
    main()
