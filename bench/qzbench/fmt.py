"""How figures are written on the page."""
import math


def _bad(x):
    return x is None or (isinstance(x, float) and math.isnan(x))


def f1(x):
    return "n/a" if _bad(x) else f"{x:,.1f}"


def f0(x):
    return "n/a" if _bad(x) else f"{x:,.0f}"


def ratio(a, b):
    if _bad(a) or _bad(b) or b == 0:
        return "n/a"
    r = a / b
    return f"{r:,.0f}" if r >= 100 else f"{r:.2f}"


def r2(x):
    return "n/a" if _bad(x) else f"{x:.2f}"


def pct(a, b):
    return "n/a" if _bad(a) or _bad(b) or b == 0 else f"{100 * a / b:.3f} %"


def spread(s):
    """A paired ratio: its median, the middle half and the whole range of the pairs."""
    if not s.values:
        return "n/a"
    return f"{s.median:.2f} ({s.q1:.2f} to {s.q3:.2f}; all {s.low:.2f} to {s.high:.2f})"


def load(span):
    low, high = span
    if _bad(low):
        return "n/a"
    return f"{low:.1f}" if abs(high - low) < 0.05 else f"{low:.1f} to {high:.1f}"


def table(header, rows):
    """A markdown table: header is a list of cells, rows a list of lists."""
    lines = ["| " + " | ".join(header) + " |", "|" + "---|" * len(header)]
    lines += ["| " + " | ".join(str(c) for c in row) + " |" for row in rows]
    return "\n".join(lines)
