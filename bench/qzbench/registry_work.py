"""Registry work: a tick and the restore set, in-process (Google Benchmark) and as whole
processes against `regedit /s` and `reg`, each a value."""
from . import gbench
from .fmt import f0, f1, pct, ratio, table
from .stats import median, verdict

TICK_US = 500000  # the run's timer


def measure(b):
    js = gbench.run(b, b.bin / "bench_registry.exe", "registry")
    r = {
        "tick_us": gbench.median_us(js, "BM_Tick/real_time"),
        "first_tick_us": gbench.median_us(js, "BM_FirstTick/real_time"),
        "restore_us": gbench.median_us(js, "BM_RestoreSet/real_time"),
        "raw_us": gbench.median_us(js, "BM_RawWrite/real_time"),
        "stisvc_us": gbench.median_us(js, "BM_Procedure/3/real_time"),
        "procedures": [(gbench.label(e), gbench.us(e)) for e in gbench.entries(js, "BM_Procedure/")],
    }
    sets = {}
    for name in ("tick", "restore"):
        reg_file = b.work / f"{name}.reg"
        reg_file.write_text(b.run([b.bin / "bench_registry.exe", "--reg-file", name]))
        commands = [line.split("\t") for line in b.run([b.bin / "bench_registry.exe", "--reg-commands", name]).splitlines()
                    if line]
        sets[name] = (b.winepath(reg_file), commands)
    times = {(s, way): [] for s in sets for way in ("regedit", "reg", "once")}
    for _ in range(b.runs):
        for name, (reg_file, commands) in sets.items():
            times[(name, "regedit")].append(b.usec([b.wine64, "regedit", "/s", reg_file]))
            times[(name, "reg")].append(b.timed(lambda: [b.reg(*c) for c in commands]))
            times[(name, "once")].append(b.usec([b.bin / "bench_registry.exe", "--once", name]))
    for (name, way), values in times.items():
        r[f"{name}_{way}_us"] = median(values)
    r["commands"] = {name: len(commands) for name, (_, commands) in sets.items()}
    # The imports really applied the settings (the comparison is with work actually done).
    b.run([b.bin / "bench_registry.exe", "--once", "restore"])
    b.run([b.wine64, "regedit", "/s", sets["tick"][0]])
    mft = b.reg("query", r"HKLM\SYSTEM\CurrentControlSet\Control\FileSystem", "/v", "NtfsMftZoneReservation")
    if "0x3" not in mft.lower():
        raise RuntimeError("regedit did not apply the tick's settings")
    return r


def render(b, results):
    r = results["registry_work"]
    rows = []
    for name, label in (("tick", "tick"), ("restore", "restore set")):
        inproc = r[f"{name}_us"]
        whole = [r[f"{name}_{w}_us"] for w in ("once", "regedit", "reg")]
        rows.append([f"{label}, µs", f1(inproc)] + [f0(x) for x in whole])
        rows.append([f"{label}, ratio to in-process", "1"] + [ratio(x, inproc) for x in whole])
    procedures = table(["procedure", "µs"], [[f"`{name}`", f1(us)] for name, us in r["procedures"]])
    return f"""## Registry work

A tick with all four boxes ticked calls the seven tweak procedures; the restore set is three
procedures. "In-process" is the program's own registry work (bench/bench_registry.cpp, the median
of 5 repetitions); the other columns apply the same settings as whole processes, each the median
of {b.runs} runs: "own process" starts a Winelib program that does one tick (or one restore) and
exits, then `wine regedit /s` importing a .reg file of them, and one `wine reg add` a value
(`wine reg delete` for a deletion: {r['commands']['tick']} commands for a tick,
{r['commands']['restore']} for the restore set). The .reg file and the commands are written from
the program's own settings table.

{table(["", "in-process", "own process", "regedit /s", "reg, one a value"], rows)}

- A tick's registry work takes {pct(r['tick_us'], TICK_US)} of the 500 ms tick (goal: under 1 %:
  {verdict(r['tick_us'] / TICK_US, 0.01)}).
- The first tick on a machine that still has both NameSpace subkeys (each with a small subtree)
  takes {f1(r['first_tick_us'])} µs, {pct(r['first_tick_us'], TICK_US)} of the tick.
- `DisableStillImageService` takes {f1(r['stisvc_us'])} µs; the same three advapi32 calls made
  directly (RegCreateKeyExA, RegSetValueExA, RegCloseKey) take {f1(r['raw_us'])} µs.

Each procedure on its own (in-process, µs):

{procedures}
"""
