"""Medians, spreads and verdicts."""
import math
import statistics


def median(values):
    values = [v for v in values if v is not None and not math.isnan(v)]
    return statistics.median(values) if values else float("nan")


def best(values):
    values = [v for v in values if v is not None and not math.isnan(v)]
    return min(values) if values else float("nan")


class Spread:
    """The median of some values with their middle half (quartiles) and their whole range."""

    def __init__(self, values):
        self.values = sorted(v for v in values if v is not None and not math.isnan(v))
        n = len(self.values)
        self.median = statistics.median(self.values) if n else float("nan")
        if n >= 2:
            self.q1, _, self.q3 = statistics.quantiles(self.values, n=4, method="inclusive")
        else:
            self.q1 = self.q3 = self.median
        self.low = self.values[0] if n else float("nan")
        self.high = self.values[-1] if n else float("nan")


def paired(a, b):
    """The ratios a[i] / b[i] of measurements taken in the same round, and their spread."""
    return Spread(x / y for x, y in zip(a, b) if x is not None and y not in (None, 0))


def verdict(value, goal):
    """A single figure against an upper bound."""
    if value is None or math.isnan(value):
        return "not measured"
    return "met" if value <= goal else "missed"


def spread_verdict(spread, goal):
    """Met when three quarters of the paired ratios are within the goal, missed when three
    quarters are beyond it, otherwise too close to the goal for this machine to tell: a verdict
    that the next run on a quiet machine gives again."""
    if not spread.values:
        return "not measured"
    if spread.q3 <= goal:
        return "met"
    if spread.q1 > goal:
        return "missed"
    return "too close to tell (the middle half of the pairs spans the goal)"
