"""What the measuring needs from the set-up bench/run.sh made: the builds' files, the Wine
commands, a clock for whole processes, and the machine's load while each section ran."""
import contextlib
import os
import subprocess
import threading
import time
from pathlib import Path


class LoadWatch:
    """Samples the 1-minute load average every two seconds, so that the page can say what load
    each section ran under."""

    def __init__(self):
        self.samples = []  # (monotonic time, load)
        self.spans = {}  # section -> (start, end)
        self._stop = threading.Event()
        self._thread = threading.Thread(target=self._sample, daemon=True)
        self._thread.start()

    def _sample(self):
        while True:
            with open("/proc/loadavg") as f:
                self.samples.append((time.monotonic(), float(f.read().split()[0])))
            if self._stop.wait(2.0):
                return

    def stop(self):
        self._stop.set()
        self._thread.join()

    @contextlib.contextmanager
    def span(self, name):
        start = time.monotonic()
        try:
            yield
        finally:
            self.spans[name] = (start, time.monotonic())

    def during(self, name=None):
        """(lowest, highest) 1-minute load average seen in a section (None: the whole run)."""
        start, end = self.spans[name] if name else (0, float("inf"))
        seen = [load for t, load in self.samples if start - 2.0 <= t <= end + 2.0]
        return (min(seen), max(seen)) if seen else (float("nan"), float("nan"))


class Bench:
    def __init__(self):
        env = os.environ
        self.top = Path(env["QZ_BENCH_TOP"])
        self.build = Path(env["QZ_BENCH_BUILD"])
        self.win64 = Path(env["QZ_BENCH_WIN64"])
        self.win32 = Path(env["QZ_BENCH_WIN32"])
        self.work = Path(env["QZ_BENCH_WORK"])
        self.runs = int(env.get("QZ_BENCH_RUNS", "15"))
        self.freeze_large = env.get("QZ_BENCH_FREEZE_LARGE", "") == "1"
        self.out = Path(env.get("QZ_BENCH_OUT", str(self.top / "docs" / "benchmarks.md")))
        self.display_note = env.get("QZ_BENCH_DISPLAY_NOTE", "")
        self.wine64 = env["WINELOADER"]
        self.bin = self.build / "bench"
        self.prog = self.build / "ProjetoZelbrik.exe"
        self.wbin = self.win64 / "bench"
        self.wprog = self.win64 / "package" / "ProjetoZelbrik.exe"  # as it ships: stripped
        self.w32bin = self.win32 / "bench"
        self.w32prog = self.win32 / "package" / "ProjetoZelbrik.exe"
        self.load = LoadWatch()
        self.wine32_arch = self._wine32_arch()
        self.has_wine32 = self.wine32_arch == "x86"

    # `wine` as a user types it: WINELOADER (the 64-bit loader) is not for the 32-bit one.
    def env32(self):
        env = dict(os.environ)
        env.pop("WINELOADER", None)
        return env

    def _wine32_arch(self):
        try:
            return self.run(["wine", "cmd", "/c", "echo %PROCESSOR_ARCHITECTURE%"], env=self.env32(),
                            check=False).strip()
        except OSError:
            return ""

    def run(self, args, env=None, check=True):
        """The command's output (carriage returns dropped); its error output is dropped."""
        done = subprocess.run([str(a) for a in args], env=env, stdout=subprocess.PIPE,
                              stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
        if check and done.returncode != 0:
            raise RuntimeError(f"{' '.join(map(str, args))} failed with exit code {done.returncode}")
        return done.stdout.replace("\r", "")

    def usec(self, args, env=None):
        """Microseconds a whole command takes, its output dropped (a failure is expected of some)."""
        return self.timed(lambda: subprocess.run([str(a) for a in args], env=env, stdout=subprocess.DEVNULL,
                                                 stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL))

    @staticmethod
    def timed(work):
        start = time.perf_counter_ns()
        work()
        return (time.perf_counter_ns() - start) / 1000.0

    def winepath(self, path):
        return self.run(["winepath", "-w", path]).strip()

    def reg(self, *args, check=False):
        return self.run([self.wine64, "reg", *args], check=check)
