"""The banner's decoding in-process (Google Benchmark, Winelib build)."""
from . import gbench, startup
from .fmt import f1, pct, ratio, table


def measure(b):
    js = gbench.run(b, b.bin / "bench_banner.exe", "banner")
    return {k: gbench.median_us(js, f"BM_{what}/{bits}")
            for k, what, bits in (("dec24", "DecodeBanner", "24bit"), ("dec8", "DecodeBanner", "8bit"),
                                  ("load24", "LoadBanner", "24bit"), ("load8", "LoadBanner", "8bit"))}


def render(b, results):
    r = results["banner"]
    program_ms = startup.summary(results["startup"], "program")["ms"]
    rows = [
        ["24-bit", f1(r["dec24"]), f1(r["load24"])],
        ["8-bit, 236 colours dithered", f1(r["dec8"]), f1(r["load8"])],
        ["ratio 8-bit to 24-bit", ratio(r["dec8"], r["dec24"]), ratio(r["load8"], r["load24"])],
    ]
    return f"""## Banner decoding

The 393 x 37 banner (11,842 bytes of JFIF), in-process (bench/bench_banner.cpp, medians of 5
repetitions), µs:

{table(["path", "libjpeg decode", "whole picture load (decode, DIB section, palette)"], rows)}

Loading the banner at start-up (24-bit screen) is {pct(r['load24'], program_ms * 1000)} of the
program's median start-up.
"""
