"""Deleting a large NameSpace subtree: the program's procedure against `wine reg delete /f`."""
from .fmt import f0, f1, ratio, table
from .stats import median, verdict

WIDTH, DEPTH = 100, 99  # children, and grandchildren of each


def measure(b):
    exe = b.bin / "bench_subtree.exe"
    key = b.run([exe, "--key"]).strip()
    reg, absent, program = [], [], []
    keys = 0
    for _ in range(b.runs):
        keys = int(b.run([exe, "--plant", WIDTH, DEPTH]))
        reg.append(b.usec([b.wine64, "reg", "delete", key, "/f"]))
        absent.append(b.usec([b.wine64, "reg", "delete", key, "/f"]))
        b.run([exe, "--plant", WIDTH, DEPTH])
        us, state = b.run([exe, "--delete"]).split()
        if state != "gone":
            raise RuntimeError("the program left part of the subtree")
        program.append(float(us))
    return {"keys": keys, "reg_us": median(reg), "absent_us": median(absent), "program_us": median(program)}


def render(b, results):
    r = results["subtree"]
    reg_work = r["reg_us"] - r["absent_us"]
    prog_per_key, reg_per_key = r["program_us"] / r["keys"], reg_work / r["keys"]
    rows = [
        ["program (`RemoveRemoteNamespaces`)", f0(r["program_us"]), f1(prog_per_key)],
        ["`wine reg delete /f`", f0(r["reg_us"]), f1(reg_per_key)],
        ["ratio program to reg", ratio(r["program_us"], reg_work), ratio(prog_per_key, reg_per_key)],
    ]
    return f"""## Deleting a namespace subtree

"Optimize boot files." deletes the two NameSpace subkeys with everything below them. Here the first
holds {r['keys']:,} keys ({WIDTH} children with {DEPTH} children each), planted afresh for every
run (bench/bench_subtree.cpp). The program's deletion (in-process, the catalogue's own procedure)
is set against `wine reg delete /f` of the same key, whose cost per key is its time less that of
the same command on an absent key (the process's own start-up, {f0(r['absent_us'])} µs). Medians of
{b.runs} runs.

{table(["", "whole subtree, µs", "per key, µs"], rows)}

- Goal: no slower per key than `reg delete`: {verdict(prog_per_key / reg_per_key, 1)}.
"""
