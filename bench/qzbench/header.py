"""The page's head: when, on what, and under what load the figures were measured."""
import datetime
import os
import platform
import subprocess

from .fmt import load, table

SECTION_TITLES = {
    "original_copy": "the copy of the original settings",
    "registry_work": "registry work",
    "banner": "banner decoding, in-process",
    "subtree": "deleting a namespace subtree",
    "startup": "start-up and memory rounds (all builds)",
    "windows_builds": "the banner through each build, sizes",
    "freeze": "the window during a run",
}


def _first_line(command):
    try:
        return subprocess.run(command, stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True).stdout.strip()
    except OSError:
        return "unknown"


def measure(b):
    """Taken at the end of the run."""
    cpu = "unknown"
    with open("/proc/cpuinfo") as f:
        for line in f:
            if line.startswith("model name"):
                cpu = line.split(":", 1)[1].strip()
                break
    with open("/proc/meminfo") as f:
        mem_kb = int(f.readline().split()[1])
    with open("/etc/os-release") as f:
        os_name = dict(l.rstrip("\n").split("=", 1) for l in f if "=" in l).get("PRETTY_NAME", "").strip('"')
    return {
        "date": datetime.datetime.now(datetime.timezone.utc).strftime("%Y-%m-%d %H:%M UTC"),
        "cpu": cpu, "threads": os.cpu_count(), "mem_gb": round(mem_kb / 1048576), "os": os_name,
        "kernel": platform.release(), "wine": _first_line(["wine", "--version"]),
        "display": b.display_note, "runs": b.runs,
    }


def render(b, results):
    h, spans = results["header"], results["load"]
    rows = [[SECTION_TITLES.get(name, name), load(span)] for name, span in spans.items() if name != "all"]
    return f"""# Benchmarks

Written by `bash bench/run.sh` on {h['date']}: {h['cpu']}, {h['threads']} threads, {h['mem_gb']} GB RAM,
{h['os']}, kernel {h['kernel']}, {h['wine']};
{h['display']}. Every figure on this page comes from that run. A throwaway Wine
prefix with a warm wineserver (`wineserver -p`) and Wine's desktop kept up, as on a desktop where
Wine is already in use. In-process figures are real time (most of the
work happens in the wineserver, another process); whole-process figures are medians of
{h['runs']} runs unless said otherwise.

The machine's load while it ran (1-minute load average, lowest to highest seen in each section;
{h['threads']} threads): {load(spans['all'])} over the whole run. Times on a loaded machine are longer
and spread wider than on a quiet one; the paired ratios share the load of their moment.

{table(["section", "load average"], rows)}

Notes that are not from this run (a profile of the start-up and what came of it) are kept apart,
with their date, in [bench/notes-2026-12-19.md](../bench/notes-2026-12-19.md).
"""
