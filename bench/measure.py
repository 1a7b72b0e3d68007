#!/usr/bin/env python3
"""Measures everything bench/run.sh set up for and writes docs/benchmarks.md.

Each section of the page is one module of bench/qzbench/ (measure and render); this file only
runs them: measuring in MEASURE's order, the page in PAGE's. The figures are also kept in
build-bench/bench-results.json, so that the page's wording can be changed and the page written
again from them without measuring anew:
    python3 bench/measure.py --page-from build-bench/bench-results.json [page]
QZ_BENCH_ONLY=freeze,subtree (module names) measures only those sections and prints their
figures, without writing the page (whose figures all come from one run).
"""
import json
import os
import sys
import types

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from qzbench import (banner, freeze, header, machine, original_copy, registry_work,  # noqa: E402
                     startup, subtree, windows_builds)

# The copy first, while the prefix is as fresh as a user's; the freeze last, as it fills the
# registry with the largest subtrees.
MEASURE = [original_copy, registry_work, banner, subtree, startup, windows_builds, freeze]
PAGE = [header, registry_work, original_copy, subtree, freeze, startup, windows_builds, banner]


def name(module):
    return module.__name__.rsplit(".", 1)[1]


def write_page(b, results, out):
    text = "\n".join(m.render(b, results) for m in PAGE)
    os.makedirs(os.path.dirname(os.path.abspath(out)), exist_ok=True)
    with open(out, "w") as f:
        f.write(text)
    print(f"wrote {out}", file=sys.stderr)


def settings(b):
    """What the rendering needs of the run beside the figures."""
    return {"runs": b.runs, "freeze_large": b.freeze_large, "display_note": b.display_note,
            "wine32_arch": b.wine32_arch, "has_wine32": b.has_wine32}


def main():
    if len(sys.argv) >= 3 and sys.argv[1] == "--page-from":
        with open(sys.argv[2]) as f:
            results = json.load(f)
        b = types.SimpleNamespace(**results["settings"])
        write_page(b, results, sys.argv[3] if len(sys.argv) > 3 else "docs/benchmarks.md")
        return
    b = machine.Bench()
    only = [n for n in os.environ.get("QZ_BENCH_ONLY", "").split(",") if n]
    results = {}
    for module in MEASURE:
        if only and name(module) not in only:
            continue
        print(f"== {header.SECTION_TITLES[name(module)]}", file=sys.stderr)
        with b.load.span(name(module)):
            results[name(module)] = module.measure(b)
    b.load.stop()
    if only:
        json.dump(results, sys.stdout, indent=1)
        print()
        return
    results["header"] = header.measure(b)
    results["load"] = {n: b.load.during(n) for n in b.load.spans}
    results["load"]["all"] = b.load.during()
    results["settings"] = settings(b)
    with open(b.build / "bench-results.json", "w") as f:
        json.dump(results, f, indent=1)
    write_page(b, results, b.out)


if __name__ == "__main__":
    main()
