"""The copy of the original settings that a run's first tick makes, in-process, against reading
the same keys straight from advapi32 and against regedit's own export of them. Measured first,
while the prefix is as fresh as a user's."""
from . import gbench
from .fmt import f0, f1, pct, ratio, table
from .stats import median, verdict

TICK_US = 500000
NAMESPACE = r"HKEY_LOCAL_MACHINE\SOFTWARE\Microsoft\Windows\CurrentVersion\Explorer\RemoteComputer\NameSpace"
GUIDS = ("{2227A280-3AEA-1069-A2DE-08002B30309D}", "{D6277990-4C6A-11CF-8D87-00AA0060F5BF}")


def first_tick(js, run_name):
    """The repetition whose first tick (copy + procedures) is the median one, in its two parts:
    both parts and their sum come from the same iterations."""
    reps = sorted(gbench.repetitions(js, run_name), key=lambda e: e["copy_us"] + e["procedures_us"])
    mid = reps[len(reps) // 2]
    return {"copy": mid["copy_us"], "procedures": mid["procedures_us"],
            "total": mid["copy_us"] + mid["procedures_us"]}


def measure(b):
    js = gbench.run(b, b.bin / "bench_original_copy.exe", "copy")
    r = {
        "fresh": first_tick(js, "BM_FirstTickFresh/iterations:20/real_time"),
        "large": first_tick(js, "BM_FirstTickLarge/iterations:10/real_time"),
        "tick_fresh_us": gbench.median_us(js, "BM_TickFresh/iterations:20/real_time"),
        "there_fresh_us": gbench.median_us(js, "BM_CopyThereFresh/real_time"),
        "there_large_us": gbench.median_us(js, "BM_CopyThereLarge/real_time"),
        "raw_large_us": gbench.median_us(js, "BM_RawReadLarge/real_time"),
    }
    r["lookup_us"] = median(float(b.run([b.bin / "bench_original_copy.exe", "--first-lookup"]))
                            for _ in range(b.runs))
    b.run([b.bin / "bench_original_copy.exe", "--plant-large"])
    exports = [b.winepath(b.work / f"export{i}.reg") for i in (1, 2)]

    def export():
        for path, guid in zip(exports, GUIDS):
            b.run([b.wine64, "regedit", "/E", path, f"{NAMESPACE}\\{guid}"], check=False)

    r["export_us"] = median(b.timed(export) for _ in range(b.runs))
    keys = 0
    for i in (1, 2):
        text = (b.work / f"export{i}.reg").read_bytes().decode("utf-16-le", errors="replace")
        keys += sum(1 for line in text.splitlines() if line.startswith("["))
    # regedit must read the view the program wrote (the native one), or it exports nothing.
    if keys < 1000:
        raise RuntimeError(f"regedit /E found {keys} of the 1,000 keys planted")
    r["export_keys"] = keys
    return r


def render(b, results):
    r = results["original_copy"]
    fresh, large = r["fresh"], r["large"]
    first_run = fresh["total"] + r["lookup_us"]
    row = lambda what, us: [what, f1(us), pct(us, TICK_US)]
    rows = [
        row("the copy", fresh["copy"]),
        row("then the 7 procedures", fresh["procedures"]),
        row("first tick with the copy: the two above", fresh["total"]),
        row("the 7 procedures alone (the first tick without a copy; other iterations)", r["tick_fresh_us"]),
        row("the folder lookup, first time in a process (loads shell32; comctl32 and uxtheme, loaded "
            "for the window, are loaded before it)", r["lookup_us"]),
        row("first tick of the process's first run: first tick with the copy and the lookup", first_run),
        row("a later run's first tick asking for the copy, which is there", r["there_fresh_us"]),
    ]
    large_rows = [
        row("the copy", large["copy"]),
        row("then the 7 procedures (deleting both subtrees)", large["procedures"]),
        row("first tick with the copy: the two above", large["total"]),
        row("a later run's first tick asking for the copy, which is there", r["there_large_us"]),
        ["floor: the same 1,000 keys read straight from advapi32 (ANSI, nothing written)", f1(r["raw_large_us"]), ""],
        [f"`wine regedit /E` of the same two subtrees ({r['export_keys']:,} keys), two whole processes",
         f0(r["export_us"]), ""],
    ]
    return f"""## The copy of the original settings

Before a run's first procedure, the first tick saves everything a run can change (the copy,
`%APPDATA%\\Quarvine Zelbrik\\original-settings.reg`) unless an earlier run left it: it reads the
eight values and the two NameSpace subtrees, writes the registry script to a temporary file, flushes
it to disk and renames it into place. Measured in-process (bench/bench_original_copy.cpp), as the
run makes it. A first tick is timed in its two parts in the same iterations (20 a repetition, the
fresh prefix's state put back between them by importing the copy with `regedit /s`, not timed);
the figures are those of the repetition, of 5, whose whole first tick is the median one. A later
run's ask finds the copy there and leaves it: its figure is that ask as the program makes it
(SaveOriginalSettings), median of 5 repetitions.

Settings as on a fresh prefix:

{table(["", "µs", "share of the 500 ms tick"], rows)}

NameSpace subtrees of 1,000 keys in all (two values in each key), planted afresh before every
first tick:

{table(["", "µs", "share of the 500 ms tick"], large_rows)}

- The first tick's registry work on a fresh prefix, the copy included, takes
  {pct(fresh['total'], TICK_US)} of the tick, {pct(first_run, TICK_US)} in the process's first run,
  with the folder lookup (goal: under 5 %: {verdict(first_run / TICK_US, 0.05)}).
- The copy of 1,000 keys to the floor that reads them without writing anything:
  {ratio(large['copy'], r['raw_large_us'])}; to regedit's own export of them:
  {ratio(large['copy'], r['export_us'])}.
- A later run's ask for the copy: {pct(r['there_fresh_us'], TICK_US)} of the tick with a fresh
  prefix's copy, {pct(r['there_large_us'], TICK_US)} with the copy of 1,000 keys.
"""
