"""Start-up and memory of the three builds against floors, from rounds in which every program
starts once, in turn; a ratio is taken between two starts of the same round (paired), so that
both sides of it share the machine's load of that moment."""
import re
import subprocess
from collections import Counter

from .fmt import f0, f1, spread, table
from .stats import Spread, best, median, paired, spread_verdict

FLOOR, PROGRAM = "Zelbrik floor", "Quarvine Zelbrik!"


def kinds(b):
    """(name, window name, command, environment) in a round's order: the two sides of each
    ratio with a goal start one after the other."""
    env32 = b.env32()
    out = [
        ("floor", FLOOR, [b.bin / "floor.exe"], None),
        ("comctl32", FLOOR, [b.bin / "floor.exe", "comctl32"], None),
        ("controls", FLOOR, [b.bin / "floor.exe", "controls"], None),
        ("program", PROGRAM, [b.prog], None),
        # The Windows builds, started through wine as the Winelib build's launcher starts its module.
        ("peprogram", PROGRAM, [b.wine64, b.wprog], None),
        ("pecontrols", FLOOR, [b.wine64, b.wbin / "floor.exe", "controls"], None),
        ("pefloor", FLOOR, [b.wine64, b.wbin / "floor.exe"], None),
    ]
    if b.has_wine32:
        out += [
            ("pe32floor", FLOOR, ["wine", b.w32bin / "floor.exe"], env32),
            ("pe32controls", FLOOR, ["wine", b.w32bin / "floor.exe", "controls"], env32),
            ("pe32program", PROGRAM, ["wine", b.w32prog], env32),
        ]
    return out


def start(b, name, command, env):
    """One start through bench/mapwait: {shown_ms, vmhwm_kb, rssanon_kb, closed}."""
    done = subprocess.run([str(b.bin / "mapwait"), "-n", name, "--", *map(str, command)], env=env,
                          stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, stdin=subprocess.DEVNULL, text=True)
    fields = dict(re.findall(r'(\w+)=("[^"]*"|\S+)', done.stdout))
    number = lambda k: float(fields[k]) if fields.get(k, "none") != "none" else None
    return {"shown_ms": number("shown_ms"), "vmhwm_kb": number("vmhwm_kb"), "rssanon_kb": number("rssanon_kb"),
            "closed": fields.get("closed", "none")}


def measure(b):
    order = kinds(b)
    seen = {k[0]: [] for k in order}
    for i in range(-1, b.runs):  # round -1 warms up and is not counted
        for name, window, command, env in (order if i % 2 == 0 else list(reversed(order))):
            line = start(b, window, command, env)
            if i >= 0:
                seen[name].append(line)
    for name, lines in seen.items():
        if all(line["shown_ms"] is None for line in lines):
            raise RuntimeError(f"no window of {name} seen in {b.runs} rounds")
    return seen


def column(r, name, key):
    return [line[key] for line in r[name]]


def summary(r, name):
    return {"ms": median(column(r, name, "shown_ms")), "best": best(column(r, name, "shown_ms")),
            "hwm": median(column(r, name, "vmhwm_kb")), "anon": median(column(r, name, "rssanon_kb"))}


def pair(r, a, b_, key="shown_ms"):
    return paired(column(r, a, key), column(r, b_, key))


def closes(r, name):
    return ", ".join(f"{k} x{n}" for k, n in sorted(Counter(line["closed"] for line in r[name]).items()))


def figures_table(b, r, names, header):
    s = [summary(r, n) for n in names]
    return table(header, [
        ["start-up to window shown, median, ms"] + [f1(x["ms"]) for x in s],
        [f"start-up, best of {b.runs}, ms"] + [f1(x["best"]) for x in s],
        ["peak memory (VmHWM), median, KiB"] + [f0(x["hwm"]) for x in s],
        ["private memory (RssAnon), median, KiB"] + [f0(x["anon"]) for x in s],
    ])


def ratios_table(r, pairs):
    """pairs: (column title, a, b). Rows: start-up, peak memory, private memory."""
    rows = []
    for what, key in (("start-up", "shown_ms"), ("peak memory", "vmhwm_kb"), ("private memory", "rssanon_kb")):
        rows.append([what] + [spread(pair(r, a, b_, key)) for _, a, b_ in pairs])
    return table([""] + [title for title, _, _ in pairs], rows)


def render(b, results):
    r = results["startup"]
    program_floor = pair(r, "program", "floor")
    program_controls = pair(r, "program", "controls")
    mem_floor = pair(r, "program", "floor", "vmhwm_kb")
    return f"""## Start-up and memory

Start-up is the time from starting the program's launcher to its window being mapped on the X
screen (seen by an X client watching the root window, bench/mapwait.c). The program's window is
mapped only once it is focused and painted (it is shown as a layered window, which reaches the
screen only then), so its figure holds its first paint; `floor.exe controls` shows its window the
same way. The empty floors' windows are mapped before their first paint. The floor is a Winelib
program that shows an empty borderless window of the same size and links user32 and gdi32 only
(bench/floor.cpp); `floor.exe comctl32` also loads the common controls library (the progress
bar's home) before showing it; `floor.exe controls` shows the main window's content made with
plain Win32 calls: the same seven child controls (the progress bar from comctl32, unthemed through
uxtheme) and the same four Tahoma texts, without the class-library layer, the layout or the
banner. Peak memory is VmHWM of the process tree, read one second after the window appears;
private memory is its RssAnon. Each program is then closed as a window manager would
(WM_DELETE_WINDOW).

A round starts every program of this section and of the next once, one after the other, in the
order of the columns (every other round in the reverse order); {b.runs} rounds after one
uncounted warm-up round. Wine's desktop process and services stay up through all of them (a
program of the benchmark's own, bench/idle.cpp, runs throughout), so no start pays for them.

{figures_table(b, r, ["floor", "comctl32", "controls", "program"],
               ["", "floor", "floor + comctl32", "floor with the controls", "program"])}

Paired ratios: each round's start of the one divided by the same round's start of the other; the
median of the {b.runs} ratios, then (in brackets) the middle half of them and all of them:

{ratios_table(r, [("program to floor", "program", "floor"),
                  ("floor + comctl32 to floor", "comctl32", "floor"),
                  ("floor with the controls to floor", "controls", "floor"),
                  ("program to floor with the controls", "program", "controls")])}

A goal is met when three quarters of the paired ratios are within it, missed when three quarters
are beyond it.

- Program within 15 % of the floor: start-up {spread_verdict(program_floor, 1.15)}; peak memory
  {spread_verdict(mem_floor, 1.15)}.
- Program within 10 % of the floor with the controls (what the program's own code adds to a
  window with this content), start-up: {spread_verdict(program_controls, 1.10)}.

Program closes: {closes(r, "program")}.
"""
