#!/usr/bin/env python3
"""Runs the hash and cipher benchmarks on 16 MiB (three repetitions, the median
of each kept) and prints, per algorithm, ours (the compression chosen for this
CPU, and the portable one) beside every peer, each with its ratio to the
fastest peer, as a Markdown table.

    bench/table.py [BUILD_DIR]      (default: build/release)
"""
import json
import os
import re
import subprocess
import sys

build = sys.argv[1] if len(sys.argv) > 1 else "build/release"
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def run(binary, extra):
    out = subprocess.run([os.path.join(build, "bench", binary), "--benchmark_format=json",
                          "--benchmark_min_time=0.3", "--benchmark_repetitions=3",
                          "--benchmark_report_aggregates_only=true"] + extra,
                         check=True, capture_output=True, text=True).stdout
    rows = {}
    for b in json.loads(out)["benchmarks"]:
        if b.get("aggregate_name") != "median":
            continue
        name = re.sub(r"/16777216$", "", b["run_name"])
        algorithm, who = name.split("/", 1)
        rows.setdefault(algorithm, {})[who] = b["bytes_per_second"] / 1e6
    return rows


def php_haval():
    """PHP's HAVAL-256/5 on the same 16 MiB, best of five; None without php."""
    try:
        out = subprocess.run(["php", os.path.join(root, "bench", "haval_php.php"), "5"],
                             check=True, capture_output=True, text=True).stdout
    except (OSError, subprocess.CalledProcessError):
        return None
    m = re.search(r"best ([0-9.]+) MB/s", out)
    return float(m.group(1)) if m else None


rows = run("hash_bench", ["--benchmark_filter=/16777216$"])
rows.update(run("cipher_bench", []))
php = php_haval()
if php is not None:
    rows.setdefault("haval", {})["php"] = php

cpu = "unknown CPU"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
print(f"{cpu}, one core, 16 MiB in memory; MB/s and the ratio to the fastest peer\n")
print("| Algorithm | ours (chosen) | ours (portable) | peers | ours / fastest peer |")
print("|---|---|---|---|---|")
for algorithm, who in rows.items():
    peers = {k: v for k, v in who.items() if not k.startswith("ours")}
    fastest = max(peers.values()) if peers else None

    def cell(v):
        return f"{v:.0f}" + (f" ({v / fastest:.2f}x)" if fastest else "")

    ours = who.get("ours")
    portable = who.get("ours-portable")
    peer_text = ", ".join(f"{k} {cell(v)}" for k, v in sorted(peers.items(), key=lambda kv: -kv[1]))
    ratio = f"{ours / fastest:.2f}x" if fastest and ours else "-"
    print(f"| {algorithm} | {cell(ours) if ours else '-'} | {cell(portable) if portable else '-'} "
          f"| {peer_text} | {ratio} |")
