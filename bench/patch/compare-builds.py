#!/usr/bin/env python3
"""Two builds' benchmarks side by side: runs each benchmark program of a build
before a change and of one after it in turns (the first of a pair alternating),
several times, and prints for every benchmark the median of each build and the
ratio after / before.

Usage: bench/patch/compare-builds.py --before build-old --after build
                                     [--runs 5] [--min-time 0.2]
                                     PROGRAM[=FILTER] ...

PROGRAM is a benchmark program's name under <build>/bench (tav_core_bench, say);
FILTER a --benchmark_filter regular expression. A benchmark's figure is its first
counter of the usual per-unit kinds (ns_per_hop, ns_per_unit, budget_share_%,
blockShare%) when it has one, else its real time. On a loaded machine only
figures measured in the same turns compare.
"""
import argparse
import json
import os
import statistics
import subprocess
import sys

FIGURES = ("ns_per_hop", "ns_per_unit", "budget_share_%", "blockShare%")
# Rate counters inverted to seconds per unit: printed in nanoseconds.
SECONDS_PER_UNIT = ("ns_per_hop", "ns_per_unit")


def run(program, flt, min_time):
    args = [program, "--benchmark_format=json"]
    if flt:
        args.append(f"--benchmark_filter={flt}")
    if min_time:
        args.append(f"--benchmark_min_time={min_time}")
    out = subprocess.run(args, capture_output=True, text=True, timeout=1800, check=True)
    figures = {}
    for b in json.loads(out.stdout)["benchmarks"]:
        if b.get("run_type", "iteration") != "iteration" or b.get("error_occurred"):
            continue
        for name in FIGURES:
            if name in b:
                value = float(b[name]) * (1e9 if name in SECONDS_PER_UNIT else 1.0)
                figures[b["name"]] = (value, name)
                break
        else:
            figures[b["name"]] = (float(b["real_time"]), b.get("time_unit", "ns"))
    return figures


def main():
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--before", required=True)
    parser.add_argument("--after", required=True)
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--min-time", default="")
    parser.add_argument("programs", nargs="+")
    args = parser.parse_args()

    jobs = []
    for spec in args.programs:
        name, _, flt = spec.partition("=")
        pair = [os.path.join(build, "bench", name) for build in (args.before, args.after)]
        for program in pair:
            if not os.access(program, os.X_OK):
                sys.exit(f"{program} is not built")
        jobs.append((name, flt, pair))

    results = {}  # benchmark -> ([before...], [after...], unit)
    for turn in range(args.runs):
        for name, flt, pair in jobs:
            order = (0, 1) if turn % 2 == 0 else (1, 0)
            for side in order:
                for bench, (value, unit) in run(pair[side], flt, args.min_time).items():
                    entry = results.setdefault(f"{name}: {bench}", ([], [], unit))
                    entry[side].append(value)
        print(f"turn {turn + 1} of {args.runs} done", file=sys.stderr)

    width = max(len(k) for k in results) if results else 10
    print(f"{'benchmark':<{width}} {'unit':>14} {'before':>12} {'after':>12} {'after/before':>12}")
    for key, (before, after, unit) in results.items():
        if not before or not after:
            continue
        b, a = statistics.median(before), statistics.median(after)
        print(f"{key:<{width}} {unit:>14} {b:>12.4g} {a:>12.4g} {a / b if b else float('nan'):>12.3f}")


if __name__ == "__main__":
    main()
