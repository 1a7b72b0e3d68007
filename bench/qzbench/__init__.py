"""The benchmarks' measuring, figures and page, one module a section of docs/benchmarks.md.

Each section module has measure(bench) -> dict of its figures and render(bench, results) -> its
markdown, where results holds every section's figures by module name. bench/measure.py runs
them in its own order and writes the page."""
