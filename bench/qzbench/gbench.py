"""Google Benchmark programs and their JSON output."""
import json

UNIT_TO_US = {"ns": 0.001, "us": 1.0, "ms": 1000.0, "s": 1e6}


def run(bench, exe, name, repetitions=5):
    """Runs a Google Benchmark program with repetitions; its JSON, every repetition kept."""
    out = bench.work / f"{name}.json"
    bench.run([exe, f"--benchmark_repetitions={repetitions}", "--benchmark_out_format=json",
               f"--benchmark_out={out}"])
    with open(out) as f:
        return json.load(f)


def us(entry, key="real_time"):
    return entry[key] * UNIT_TO_US[entry.get("time_unit", "ns")]


def median_us(js, run_name):
    """The median over the repetitions of a benchmark's real time, µs."""
    for e in js["benchmarks"]:
        if e["run_name"] == run_name and e.get("aggregate_name") == "median":
            return us(e)
    raise KeyError(f"no median of {run_name} in the benchmark output")


def entries(js, prefix):
    """The median entries of every benchmark whose name starts with prefix."""
    return [e for e in js["benchmarks"] if e["run_name"].startswith(prefix) and e.get("aggregate_name") == "median"]


def repetitions(js, run_name):
    """Each repetition's own entry (counters included), in order."""
    return [e for e in js["benchmarks"] if e["run_name"] == run_name and e.get("run_type") == "iteration"]


def label(entry):
    return entry.get("label", "")
