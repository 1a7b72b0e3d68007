"""The Windows builds: their start-up and memory (from the rounds of startup.py) against PE floors
and the Winelib build, their sizes, and the banner through each build's libjpeg decoder."""
import glob
import os
import re

from . import startup
from .fmt import f1, spread, table
from .stats import median, paired, spread_verdict

DECODE_RUNS = 11
DECODE_KEYS = (("decode24_us", "decode, 24-bit"), ("decode8_us", "decode, 8-bit (236 colours)"),
               ("load24_us", "whole picture load, 24-bit"), ("load8_us", "whole picture load, 8-bit"),
               ("first_us", "first decode of a process (as at start-up)"))


def decode_line(text):
    return {k: float(v) for k, v in re.findall(r"(\w+)=([0-9.]+)", text)}


def measure(b):
    builds = [("lib", [b.bin / "decode_banner.exe"], None), ("w64", [b.wine64, b.wbin / "decode_banner.exe"], None)]
    if b.has_wine32:
        builds.append(("w32", ["wine", b.w32bin / "decode_banner.exe"], b.env32()))
    decode = {name: [] for name, _, _ in builds}
    for _ in range(DECODE_RUNS):  # the builds in turn, so that a round's ratios are paired
        for name, command, env in builds:
            decode[name].append(decode_line(b.run(command, env=env)))
    strip = b.work / "module.so"
    b.run(["strip", "-o", strip, b.build / "ProjetoZelbrik.exe.so"])
    imports = re.findall(r"DLL Name: (\S+)", b.run(["x86_64-w64-mingw32-objdump", "-p", b.wprog]))
    return {
        "decode": decode,
        "exe_bytes": os.path.getsize(b.wprog),
        "zip_bytes": os.path.getsize(glob.glob(str(b.win64 / "QuarvineZelbrik-*-win64.zip"))[0]),
        "exe32_bytes": os.path.getsize(b.w32prog),
        "zip32_bytes": os.path.getsize(glob.glob(str(b.win32 / "QuarvineZelbrik-*-win32.zip"))[0]),
        "so_bytes": os.path.getsize(strip),
        "imports": imports,
    }


def render(b, results):
    s, w = results["startup"], results["windows_builds"]
    p = lambda a, c, key="shown_ms": startup.pair(s, a, c, key)
    arch = (f"`wine` reports {b.wine32_arch}" if b.has_wine32 else
            "not measured: `wine` here is the 64-bit loader, with no 32-bit Wine beside it")
    win64 = startup.figures_table(b, s, ["pefloor", "pecontrols", "peprogram"],
                                  ["", "PE floor", "PE floor with the controls", "win64 build"])
    win64_ratios = startup.ratios_table(s, [("win64 to PE floor with the controls", "peprogram", "pecontrols"),
                                            ("win64 to Winelib build", "peprogram", "program")])
    goals = f"""- win64 build within 15 % of the PE floor with the controls: start-up
  {spread_verdict(p('peprogram', 'pecontrols'), 1.15)}; peak memory
  {spread_verdict(p('peprogram', 'pecontrols', 'vmhwm_kb'), 1.15)}.
- win64 build within 5 % of the Winelib build: start-up {spread_verdict(p('peprogram', 'program'), 1.05)};
  peak memory {spread_verdict(p('peprogram', 'program', 'vmhwm_kb'), 1.05)}."""
    if b.has_wine32:
        win32 = f"""The 32-bit build (no goal of its own):

{startup.figures_table(b, s, ["pe32floor", "pe32controls", "pe32program"],
                       ["", "PE32 floor", "PE32 floor with the controls", "win32 build"])}

{startup.ratios_table(s, [("win32 to PE32 floor with the controls", "pe32program", "pe32controls"),
                          ("win32 to win64", "pe32program", "peprogram"),
                          ("win32 to Winelib build", "pe32program", "program")])}

Closes: win64 build {startup.closes(s, "peprogram")}; win32 build {startup.closes(s, "pe32program")}.
"""
    else:
        win32 = f"The 32-bit build: {arch}.\n\nCloses: win64 build {startup.closes(s, 'peprogram')}.\n"

    shell32 = ("" if any(i.lower() == "shell32.dll" for i in w["imports"])
               else "; shell32 is not among them (the exe loads it on first use)")
    d = w["decode"]
    others = [k for k in ("w64", "w32") if k in d]
    rows, decode_goals = [], []
    for key, what in DECODE_KEYS:
        row = [what] + [f1(median(x[key] for x in d[k])) for k in ["lib"] + others]
        ratios = {k: paired([x[key] for x in d[k]], [x[key] for x in d["lib"]]) for k in others}
        row += [spread(ratios[k]) for k in others]
        rows.append(row)
        if key in ("decode24_us", "decode8_us"):
            decode_goals.append(f"{what}: " + ", ".join(
                f"{'win64' if k == 'w64' else 'win32'} {spread_verdict(ratios[k], 1.2)}" for k in others))
    names = {"w64": "win64", "w32": "win32"}
    decode_table = table(["", "Winelib build"] + [f"{names[k]} build" for k in others] +
                         [f"{names[k]} to Winelib" for k in others], rows)
    goal_lines = "\n".join(f"- {g}." for g in decode_goals)
    return f"""## The Windows builds

The Windows builds' exes as they ship (stripped, from the zips' folders), started through Wine in
the same rounds as the programs above, against PE floors: `floor.exe` from the same source,
cross-built with MinGW-w64 like each exe (static, user32 and gdi32 only), and `floor.exe
controls`, the main window's content in plain Win32 as above. The 64-bit build runs through the
64-bit loader (`wine64`), the 32-bit build through `wine`, the 32-bit loader, in the same WoW64
prefix ({arch}). Same method, same wineserver, ratios paired within the rounds as above.

{win64}

{win64_ratios}

{goals}

{win32}
Size: the shipped 64-bit `ProjetoZelbrik.exe` is {w['exe_bytes']:,} bytes stripped
({w['exe_bytes'] / 1024:,.0f} KiB, with the C++ run-time and libjpeg linked in), its zip
{w['zip_bytes']:,} bytes; the 32-bit exe {w['exe32_bytes']:,} bytes, its zip {w['zip32_bytes']:,} bytes; the
Winelib module stripped the same way is {w['so_bytes']:,} bytes. The 64-bit exe imports
{' '.join(w['imports'])}{shell32}.

The banner through each build's libjpeg decoder (bench/decode_banner.cpp, which prints medians of
11 rounds of 50 decodes): the builds run in turn, {DECODE_RUNS} times; medians in µs, and the
paired ratios as above:

{decode_table}

Goal: each Windows build's decode within 1.2 times the Winelib build's:
{goal_lines}
"""
