#!/usr/bin/env python3
"""kalvento-cli and the main window side by side with picocom and cat, on the same
pty feed in one run: processor time while waiting, processor time at 38400 baud,
throughput flat out, and peak memory holding 1,000,000 lines.

    compare.py BUILD_FOLDER [RUNS]

Every reader gets a pseudo-terminal of its own as its serial line; kalvento-cli and
picocom also get one as their terminal (standard input), as at a desk. The feed is
lines of 15 characters ended by CR and a last line "End" (the TEMBO-SCAN FN
format, which kalvento receives until "End"). Figures are medians over RUNS.
"""
import os, re, signal, statistics, subprocess, sys, tempfile, threading, time, tty

BUILD = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else "build")
RUNS = int(sys.argv[2]) if len(sys.argv) > 2 else 5
WAIT_S = 10.0
BAUD = 38400
FLAT_LINES = 1_000_000


def line(i):
    return b"%06d %5.1f um" % (i % 1000000, (i % 9000) / 10.0)  # 15 characters


assert len(line(123456)) == 15


class Reader:
    """One reader process on a pty of its own."""

    def __init__(self, name, workdir, event_gaps=False):
        self.name = name
        self.master, self.slave = os.openpty()
        tty.setraw(self.slave)  # cat leaves the line as it finds it: no echo, no CR mapping
        self.device = os.ttyname(self.slave)
        self.out = os.path.join(workdir, name.replace(" ", "_") + ".out")
        self.term_master = self.term_slave = None
        self.ends_itself = name.startswith("kalvento")
        out = open(self.out, "wb")
        stdin = subprocess.DEVNULL
        stderr = subprocess.DEVNULL
        env = dict(os.environ)
        if name in ("kalvento-cli", "picocom"):
            self.term_master, self.term_slave = os.openpty()
            stdin = self.term_slave
            if name == "kalvento-cli":
                stderr = self.term_slave
        if name == "kalvento-cli":
            cmd = [f"{BUILD}/bin/kalvento-cli", "transfer", "tembo-fn", "--device", self.device, "-o", self.out]
            out.close()
            out = subprocess.DEVNULL
        elif name == "kalvento window":
            cmd = [f"{BUILD}/bench/bench_window_reader", self.device] + (["--event-gaps"] if event_gaps else [])
            if not env.get("DISPLAY"):
                env["QT_QPA_PLATFORM"] = "offscreen"
        elif name == "picocom":
            cmd = ["picocom", "-q", "-b", str(BAUD), "-r", "-i", self.device]
        else:
            cmd = ["cat", self.device]
        # GNU time takes the peak memory: the reader is forked from it, not from this
        # script, whose own size a child would inherit as its peak. setsid keeps
        # GNU time out of the reader's process group (picocom signals its group).
        self.peak_file = self.out + ".peak"
        self.proc = subprocess.Popen(["/usr/bin/time", "-f", "%M", "-o", self.peak_file, "setsid", "-f", "-w"] + cmd,
                                     stdin=stdin,
                                     stdout=out, stderr=stderr, env=env, start_new_session=True)
        if out not in (subprocess.DEVNULL,):
            out.close()
        self.pid = self._reader_pid()
        self.rusage = None
        self.stop_drain = False
        if self.term_master is not None:
            threading.Thread(target=self._drain, daemon=True).start()

    def _reader_pid(self):
        """GNU time → setsid → the reader."""
        end = time.monotonic() + 10
        pid = self.proc.pid
        for _ in range(2):
            while True:
                try:
                    with open(f"/proc/{pid}/task/{pid}/children") as f:
                        children = f.read().split()
                    if children:
                        pid = int(children[0])
                        break
                except OSError:
                    pass
                if time.monotonic() > end:
                    raise SystemExit(f"{self.name} did not start")
                time.sleep(0.002)
        return pid

    def peak_mb(self):
        with open(self.peak_file) as f:
            return int(f.read().split()[-1]) / 1024.0

    def _drain(self):
        # what the reader writes to its terminal (status line, picocom's notes)
        while not self.stop_drain:
            try:
                if not os.read(self.term_master, 65536):
                    return
            except OSError:
                return

    def wait_ready(self, timeout=20.0):
        """Until the reader holds its line open, then half a second to settle."""
        end = time.monotonic() + timeout
        real = os.path.realpath(self.device)
        while time.monotonic() < end:
            try:
                for fd in os.listdir(f"/proc/{self.pid}/fd"):
                    try:
                        if os.readlink(f"/proc/{self.pid}/fd/{fd}") == real:
                            time.sleep(0.5)
                            return True
                    except OSError:
                        pass
            except OSError:
                return False
            time.sleep(0.01)
        return False

    def cpu(self):
        """(processor seconds, times scheduled) over all threads."""
        ns = runs = 0
        try:
            for task in os.listdir(f"/proc/{self.pid}/task"):
                with open(f"/proc/{self.pid}/task/{task}/schedstat") as f:
                    fields = f.read().split()
                ns += int(fields[0])
                runs += int(fields[2])
        except OSError:
            pass
        return ns / 1e9, runs

    def end(self, timeout=60.0):
        if not self.ends_itself:
            os.kill(self.pid, signal.SIGTERM)
        end = time.monotonic() + timeout
        while time.monotonic() < end:
            pid, status, usage = os.wait4(self.proc.pid, os.WNOHANG)
            if pid:
                self.rusage = usage
                break
            time.sleep(0.005)
        else:
            os.kill(self.pid, signal.SIGKILL)
            _, _, self.rusage = os.wait4(self.proc.pid, 0)
        self.proc.returncode = 0
        self.stop_drain = True
        for fd in (self.master, self.slave, self.term_master, self.term_slave):
            if fd is not None:
                try:
                    os.close(fd)
                except OSError:
                    pass


TOOLS = ["kalvento-cli", "kalvento window", "picocom", "cat"]


def write_all(fd, data):
    view = memoryview(data)
    while view:
        view = view[os.write(fd, view):]


def parallel_phase(workdir, paced):
    """All readers at once: CPU over WAIT_S with nothing sent, or with a 38400-baud feed."""
    readers = [Reader(n, workdir) for n in TOOLS]
    for r in readers:
        if not r.wait_ready():
            raise SystemExit(f"{r.name} did not open its line")
    time.sleep(1.0)
    before = [r.cpu() for r in readers]
    start = time.monotonic()
    if paced:
        per_line = 16 / (BAUD / 10)  # seconds a line of 16 characters takes on the wire
        i = 0
        while True:
            due = start + i * per_line
            now = time.monotonic()
            if due - start >= WAIT_S:
                break
            if due > now:
                time.sleep(due - now)
            for r in readers:
                write_all(r.master, line(i) + b"\r")
            i += 1
    else:
        time.sleep(WAIT_S)
    elapsed = time.monotonic() - start
    after = [r.cpu() for r in readers]
    for r in readers:
        if r.ends_itself:
            write_all(r.master, b"End\r")
    for r in readers:
        r.end()
    return {r.name: ((a[0] - b[0]) / elapsed * 100.0, (a[1] - b[1]) / elapsed)
            for r, b, a in zip(readers, before, after)}


def flat_out(workdir, name, data):
    """One reader alone: seconds from the first byte sent until it has all, and peak memory."""
    r = Reader(name, workdir, event_gaps=True)
    if not r.wait_ready():
        raise SystemExit(f"{name} did not open its line")
    feeder = threading.Thread(target=write_all, args=(r.master, data), daemon=True)
    start = time.monotonic()
    feeder.start()
    if r.ends_itself:
        while True:
            pid, status, usage = os.wait4(r.proc.pid, os.WNOHANG)
            if pid:
                r.rusage = usage
                r.proc.returncode = 0
                break
            time.sleep(0.002)
        seconds = time.monotonic() - start
        r.stop_drain = True
        gap = re.search(rb"longest gap between events: (\d+) ms", open(r.out, "rb").read()) if name == "kalvento window" else None
        for fd in (r.master, r.slave, r.term_master, r.term_slave):
            if fd is not None:
                os.close(fd)
    else:
        while os.path.getsize(r.out) < len(data):
            time.sleep(0.002)
        seconds = time.monotonic() - start
        r.end()
        gap = None
    feeder.join(5)
    return len(data) / seconds / 1e6, r.peak_mb(), (int(gap.group(1)) if gap else None)


def main():
    results = {n: {"idle": [], "idle_wakes": [], "stream": [], "mbs": [], "mem": [], "gap": []} for n in TOOLS}
    data = b"".join(line(i) + b"\r" for i in range(FLAT_LINES)) + b"End\r"
    with tempfile.TemporaryDirectory() as workdir:
        for run in range(RUNS):
            for name, (pct, wakes) in parallel_phase(workdir, paced=False).items():
                results[name]["idle"].append(pct)
                results[name]["idle_wakes"].append(wakes)
            for name, (pct, _) in parallel_phase(workdir, paced=True).items():
                results[name]["stream"].append(pct)
            for name in TOOLS:
                mbs, mem, gap = flat_out(workdir, name, data)
                results[name]["mbs"].append(mbs)
                results[name]["mem"].append(mem)
                if gap is not None:
                    results[name]["gap"].append(gap)
            print(f"  run {run + 1} of {RUNS} done", file=sys.stderr, flush=True)

    med = lambda xs: statistics.median(xs)
    spread = lambda xs: f"{min(xs):.2f}–{max(xs):.2f}"
    print(f"side by side, median of {RUNS} (spread min–max below each), {os.cpu_count()} cores,"
          f" load {os.getloadavg()[0]:.1f}")
    head = f"  {'':44}" + "".join(f"{n:>17}" for n in TOOLS)
    print(head)
    rows = [
        (f"waiting {WAIT_S:.0f} s, % of a core", "idle", "{:.3f}"),
        ("waiting, wake-ups a second", "idle_wakes", "{:.1f}"),
        (f"{BAUD} baud stream {WAIT_S:.0f} s, % of a core", "stream", "{:.2f}"),
        (f"{FLAT_LINES:,} lines of 15 (16 MB) flat out, MB/s", "mbs", "{:.1f}"),
        ("  peak memory of that run, MB", "mem", "{:.1f}"),
        ("  longest wait of a window event in it, ms", "gap", "{:.0f}"),
    ]
    for label, key, fmt in rows:
        shown = lambda n, f: f(results[n][key]) if results[n][key] else "-"
        print(f"  {label:44}" + "".join(f"{shown(n, lambda xs: fmt.format(med(xs))):>17}" for n in TOOLS))
        print(f"  {'':44}" + "".join(f"{shown(n, spread):>17}" for n in TOOLS))


if __name__ == "__main__":
    main()
