#!/usr/bin/env python3
"""Runs the hash and cipher benchmarks on 16 MiB and prints, per algorithm, ours
(the compression chosen for this CPU, and the portable one) beside every peer,
each with its ratio to the fastest peer, as a Markdown table.

    bench/table.py [--interleaved] [--rounds N] [--only md5,tiger,...] [BUILD_DIR]

By default each benchmark runs on its own in turn (three repetitions, the
median kept). --interleaved runs the contenders of one algorithm one pass each
in turn, round after round (N rounds, 21 by default, after one warm-up round),
PHP's hash extension among them, and keeps each contender's median: on a
shared machine whose clock moves between sequential runs, the ratios within a
round stay fair. Pin it to one core (taskset -c N bench/table.py ...).
BUILD_DIR defaults to build/release.
"""
import argparse
import json
import os
import re
import statistics
import subprocess
import sys

parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default="build/release")
parser.add_argument("--interleaved", action="store_true")
parser.add_argument("--rounds", type=int, default=21)
parser.add_argument("--only", default="", help="comma-separated algorithms (interleaved mode)")
options = parser.parse_args()
build = options.build
root = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
SIZE = 16 << 20
# PHP's names of the digests its hash extension shares with ours.
PHP_NAMES = {"md4": "md4", "md5": "md5", "ripemd128": "ripemd128", "ripemd160": "ripemd160",
             "sha1": "sha1", "sha256": "sha256", "sha384": "sha384", "sha512": "sha512",
             "tiger": "tiger192,3", "haval": "haval256,5", "sha224": "sha224",
             "sha3-224": "sha3-224", "sha3-256": "sha3-256", "sha3-384": "sha3-384",
             "sha3-512": "sha3-512", "gost94": "gost", "gost94-cryptopro": "gost-crypto"}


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


class Server:
    """A benchmark in its interleaved mode (--serve), or PHP's hash extension:
    one request a line, one line of answer."""

    def __init__(self, command):
        self.process = subprocess.Popen(command, stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                                        text=True, bufsize=1)

    def ask(self, line):
        self.process.stdin.write(line + "\n")
        self.process.stdin.flush()
        return self.process.stdout.readline().split()

    def close(self):
        self.process.stdin.close()
        self.process.wait()


def interleaved():
    benches = [Server([os.path.join(build, "bench", b), "--serve"])
               for b in ("hash_bench", "cipher_bench")]
    try:
        php = Server(["php", os.path.join(root, "bench", "php_hash.php")])
    except OSError:
        php = None
    algorithms = [a for a in ["haval", "md4", "md5", "ripemd128", "ripemd160", "sha1", "sha256",
                              "sha384", "sha512", "tiger", "sha224", "sha3-224", "sha3-256",
                              "sha3-384", "sha3-512", "blake2b", "blake2s", "gost94",
                              "gost94-cryptopro", "streebog256", "streebog512", "gost-ofb", "rc4"]
                  if not options.only or a in options.only.split(",")]
    rows = {}
    for algorithm in algorithms:
        seconds = {}
        for round_ in range(options.rounds + 1):
            times = {}
            # PHP first in every other round, so that neither side always follows the other.
            php_first = round_ % 2 == 1
            if php and algorithm in PHP_NAMES and php_first:
                times["php"] = float(php.ask(PHP_NAMES[algorithm])[0])
            for bench in benches:
                answer = bench.ask(algorithm)
                times.update(zip(answer[0::2], map(float, answer[1::2])))
            if php and algorithm in PHP_NAMES and not php_first:
                times["php"] = float(php.ask(PHP_NAMES[algorithm])[0])
            if round_ == 0:
                continue  # warm-up
            for who, t in times.items():
                seconds.setdefault(who, []).append(t)
        rows[algorithm] = {who: SIZE / statistics.median(ts) / 1e6 for who, ts in seconds.items()}
    for server in benches + ([php] if php else []):
        server.close()
    return rows


if options.interleaved:
    rows = interleaved()
    method = (f"interleaved: each algorithm's contenders one pass each per round, the median of "
              f"{options.rounds} rounds")
else:
    rows = run("hash_bench", ["--benchmark_filter=/16777216$"])
    rows.update(run("cipher_bench", []))
    php = php_haval()
    if php is not None:
        rows.setdefault("haval", {})["php"] = php
    method = "each benchmark on its own, the median of three repetitions"

cpu = "unknown CPU"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
print(f"{cpu}, one core, 16 MiB in memory ({method}); MB/s and the ratio to the fastest peer\n")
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
