"""How long the program's window goes without answering during an optimization run over a large
NameSpace subtree: bench/freeze_probe.cpp, another process, sends it WM_NULL every millisecond
(SendMessageTimeout) from the click on "Optimize..." to the end of the run; the longest wait for
an answer is the longest time its message loop was blocked."""
import re
import subprocess

from .fmt import f0, f1, table
from .stats import median

SIZES = (10, 10000)
LARGE = 100000
ROUNDS = 3
GOAL_MS = 50


def builds(b):
    out = [("Winelib build", [b.prog], None), ("win64 build", [b.wine64, b.wprog], None)]
    if b.has_wine32:
        out.append(("win32 build", ["wine", b.w32prog], b.env32()))
    return out


def one_run(b, keys, command, env):
    probe = b.bin / "freeze_probe.exe"
    b.run([probe, "--plant", keys])
    program = subprocess.Popen([str(c) for c in command], env=env, stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        done = subprocess.run([str(probe), "--run"], stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                              stdin=subprocess.DEVNULL, text=True, errors="replace", timeout=1800)
        if done.returncode == 0:  # the probe closed it
            program.wait(timeout=120)
    finally:
        if program.poll() is None:
            program.kill()
            program.wait()
    fields = dict(re.findall(r"(\w+)=(\S+)", done.stdout))
    if done.returncode != 0 or "longest_ms" not in fields:
        raise RuntimeError(f"freeze_probe over {keys} keys: {done.stderr.strip() or done.stdout.strip()}")
    return {"longest_ms": float(fields["longest_ms"]), "run_ms": float(fields["run_ms"]),
            "over50": int(fields["over50"]), "probes": int(fields["probes"]), "bar": int(fields["bar"]),
            "subtree": fields["subtree"]}


def measure(b):
    sizes = list(SIZES) + ([LARGE] if b.freeze_large else [])
    r = {}
    for keys in sizes:
        for _ in range(1 if keys == LARGE else ROUNDS):
            for name, command, env in builds(b):  # the builds in turn
                try:
                    run = one_run(b, keys, command, env)
                    r.setdefault(f"{keys}|{name}", []).append(run)
                except (RuntimeError, subprocess.TimeoutExpired) as e:
                    if keys != LARGE:
                        raise
                    # The optional size: what went wrong goes on the page, the rest stands.
                    r.setdefault("errors", []).append(f"{name} over {keys:,} keys: {e}")
    return r


def goal(runs):
    longest = [x["longest_ms"] for x in runs]
    if all(v < GOAL_MS for v in longest):
        return "met"
    if all(v >= GOAL_MS for v in longest):
        return "missed"
    return "met in some runs only"


def render(b, results):
    r = results["freeze"]
    rows = []
    for key, runs in r.items():
        if key == "errors" or not runs:
            continue
        keys, name = key.split("|")
        ends = sorted({f"bar {x['bar']}, subtree {x['subtree']}" for x in runs})
        rows.append([f"{int(keys):,}", name, len(runs), f1(median(x["longest_ms"] for x in runs)),
                     f1(max(x["longest_ms"] for x in runs)), f0(median(x["run_ms"] for x in runs)),
                     f0(median(x["over50"] for x in runs)), "; ".join(ends), goal(runs)])
    errors = "".join(f"\nNot measured: {e}\n" for e in r.get("errors", []))
    large = ("" if b.freeze_large else
             f" The run over {LARGE:,} keys is left out unless `QZ_BENCH_FREEZE_LARGE=1` is set.")
    return f"""## The window during a run

How long the main window goes without answering during an optimization run (all four boxes
ticked) over a NameSpace subtree of the given number of keys: bench/freeze_probe.cpp, another
process, plants the first NameSpace subkey with that many keys and removes the copy of the
original settings (so that the run is a first run and makes the copy, subtree included), clicks
"Optimize..." in the program's window and, until the run ends, sends the window a WM_NULL with
SendMessageTimeout, another as soon as one is answered (1 ms apart). The longest wait for an
answer is the longest time the window's message loop was blocked: meanwhile the window does not
repaint, move or take input. Each build runs in turn, {ROUNDS} times at each size (once at
{LARGE:,} keys).{large}

{table(["keys", "build", "runs", "longest block, median, ms", "longest block, worst, ms",
        "click to the end of the run, median, ms", "answers over 50 ms, median", "at the end", "goal"], rows)}

Goal: every run's longest block under {GOAL_MS} ms, at every size.
{errors}"""
