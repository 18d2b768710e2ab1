#!/usr/bin/env python3
"""The cost of one value hop beside Pure Data's: a chain of 100 add-one operators
(bench/patch BM_ChainOf100AddersPerHop) and Pd's chain of 100 [+ 1] objects, run
in turns in one session, printing ns per hop for each run, the medians and the
ratio ours / Pd.

Usage: bench/patch/chain-vs-pd.py [--runs 5] [--bench build/bench/tav_patch_bench ...]
                                  [--name BENCHMARK]

Several --bench programs (a build before a change and one after, say) run in the same
turns, each with its own column and ratio.

Pd is only the measuring reference, never a dependency of the program: when
`pd` is missing this installs Debian's puredata-core with apt-get (as root), or
stops with a message saying how to.
"""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

CHAIN = 100
PD_ITERATIONS = 200000


def ensure_pd():
    if shutil.which("pd"):
        return
    if os.geteuid() != 0:
        sys.exit("pd is missing: install it with `apt-get install puredata-core` (as root) and run again")
    env = dict(os.environ, DEBIAN_FRONTEND="noninteractive")
    subprocess.run(["apt-get", "install", "-y", "--no-install-recommends", "puredata-core"], check=True, env=env)
    if not shutil.which("pd"):
        sys.exit("puredata-core was installed but `pd` is still not on the PATH")


def write_pd_chain(path, n, iterations):
    """A patch that sends `iterations` integers through n [+ 1] objects, prints the
    elapsed milliseconds and quits."""
    objs = ["loadbang", "t b b b b", "realtime", "until", f"f {iterations}", "f 0"]
    objs += ["+ 1"] * n + ["f", "print elapsed_ms"]
    lines = ["#N canvas 0 0 800 600 10;"]
    lines += [f"#X obj 10 {10 + i * 20} {t};" for i, t in enumerate(objs)]
    quit_ = len(objs)
    lines.append(f"#X msg 10 {10 + quit_ * 20} \\; pd quit;")
    chain0, sink, printer = 6, 6 + n, 7 + n
    con = [(0, 0, 1, 0), (1, 3, 2, 0), (1, 2, 4, 0), (4, 0, 3, 0), (3, 0, 5, 0), (5, 0, chain0, 0)]
    con += [(chain0 + i, 0, chain0 + i + 1, 0) for i in range(n - 1)]
    con += [(chain0 + n - 1, 0, sink, 1), (1, 1, 2, 1), (2, 0, printer, 0), (1, 0, quit_, 0)]
    lines += [f"#X connect {a} {b} {c} {d};" for a, b, c, d in con]
    with open(path, "w") as f:
        f.write("\n".join(lines) + "\n")


def pd_ns_per_hop(patch):
    out = subprocess.run(["pd", "-nogui", "-nosound", "-nomidi", "-stderr", "-open", patch],
                         capture_output=True, text=True, timeout=120)
    match = re.search(r"elapsed_ms:\s*([0-9.]+)", out.stdout + out.stderr)
    if not match:
        sys.exit("pd printed no elapsed time:\n" + out.stdout + out.stderr)
    return float(match.group(1)) * 1e6 / (PD_ITERATIONS * CHAIN)


def our_ns_per_hop(bench, name):
    out = subprocess.run([bench, f"--benchmark_filter=^{name}(/|$)", "--benchmark_format=json"],
                         capture_output=True, text=True, timeout=300, check=True)
    runs = [b for b in json.loads(out.stdout)["benchmarks"] if b.get("run_type", "iteration") == "iteration"]
    if not runs or "ns_per_hop" not in runs[0]:
        sys.exit(f"{bench} reported no ns_per_hop for {name}")
    if runs[0].get("error_occurred"):
        sys.exit(f"{name} failed: {runs[0].get('error_message')}")
    # A rate counter inverted: seconds per hop.
    return float(runs[0]["ns_per_hop"]) * 1e9


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    parser = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    parser.add_argument("--runs", type=int, default=5)
    parser.add_argument("--bench", action="append",
                        help="a benchmark program; repeat it to compare builds in the same turns")
    parser.add_argument("--name", default="BM_ChainOf100AddersPerHop")
    args = parser.parse_args()
    benches = args.bench or [os.path.join(here, "..", "..", "build", "bench", "tav_patch_bench")]

    for bench in benches:
        if not os.access(bench, os.X_OK):
            sys.exit(f"{bench} is not built: cmake --build build --target tav_patch_bench")
    ensure_pd()

    ours = [[] for _ in benches]
    pds = []
    with tempfile.TemporaryDirectory() as folder:
        patch = os.path.join(folder, "chain.pd")
        write_pd_chain(patch, CHAIN, PD_ITERATIONS)
        labels = [f"ours{i + 1}" if len(benches) > 1 else "ours" for i in range(len(benches))]
        if len(benches) > 1:
            for label, bench in zip(labels, benches):
                print(f"{label}: {bench}")
        header = f"{'run':>4}" + "".join(f" {label + ' ns/hop':>12}" for label in labels) + f" {'Pd ns/hop':>10}"
        header += "".join(f" {'ratio' + label[4:]:>7}" for label in labels)
        print(header)

        def row(name, values, pd):
            return (f"{name:>4}" + "".join(f" {v:>12.2f}" for v in values) + f" {pd:>10.2f}" +
                    "".join(f" {v / pd:>7.2f}" for v in values))

        for run in range(1, args.runs + 1):
            for column, bench in zip(ours, benches):
                column.append(our_ns_per_hop(bench, args.name))
            pds.append(pd_ns_per_hop(patch))
            print(row(str(run), [column[-1] for column in ours], pds[-1]))
    print(row("med", [statistics.median(column) for column in ours], statistics.median(pds)))
    # On a busy machine the fastest run of each says more about the code than the middle one.
    print(row("min", [min(column) for column in ours], min(pds)))


if __name__ == "__main__":
    main()
