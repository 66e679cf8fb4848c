#!/usr/bin/env python3
"""digestsum -a blake3 against b3sum as whole processes on a page-cached file
(1 GiB by default), interleaved: each round runs every contender once, in a
turning order, and each keeps its median wall time. Twice: with every core,
and pinned to one core (taskset; b3sum --num-threads 1). Prints a Markdown
table with the ratios.

    bench/b3.py [--rounds N] [--size BYTES] [--cpu N] [BUILD_DIR]

BUILD_DIR defaults to build/release. Needs b3sum (scripts/install-deps.sh).
"""
import argparse
import os
import shutil
import statistics
import subprocess
import tempfile
import time

parser = argparse.ArgumentParser()
parser.add_argument("build", nargs="?", default="build/release")
parser.add_argument("--rounds", type=int, default=15)
parser.add_argument("--size", type=int, default=1 << 30)
parser.add_argument("--cpu", type=int, default=5)
parser.add_argument("--file", help="an existing file to hash in place of a new one")
options = parser.parse_args()
digestsum = os.path.abspath(os.path.join(options.build, "apps", "digestsum", "digestsum"))
b3sum = shutil.which("b3sum")
if not b3sum:
    raise SystemExit("b3sum is missing: scripts/install-deps.sh installs it")

work = tempfile.mkdtemp(prefix="b3-bench-")
path = options.file or os.path.join(work, "big")
if options.file:
    options.size = os.path.getsize(path)
else:
    with open(path, "wb") as f:
        left = options.size
        while left > 0:
            n = min(left, 1 << 24)
            f.write(os.urandom(n))
            left -= n
    os.sync()  # written back: clean pages, as a file that was only read
with open(path, "rb") as f:  # into the page cache
    while f.read(1 << 24):
        pass

one = ["taskset", "-c", str(options.cpu)]
settings = {
    "every core": {"digestsum": [digestsum, "-a", "blake3", path], "b3sum": [b3sum, path]},
    f"one core (cpu {options.cpu})": {
        "digestsum": one + [digestsum, "-a", "blake3", path],
        "b3sum": one + [b3sum, "--num-threads", "1", path]},
}
# The same digest from both, or the race means nothing.
out = {who: subprocess.run(c, check=True, capture_output=True, text=True).stdout.split()[0].lower()
       for who, c in settings["every core"].items()}
assert len(set(out.values())) == 1, out

cpu = "unknown CPU"
with open("/proc/cpuinfo") as f:
    for line in f:
        if line.startswith("model name"):
            cpu = line.split(":", 1)[1].strip()
            break
print(f"{cpu}, {os.cpu_count()} CPUs; {options.size / 2**20:.0f} MiB page-cached; median of "
      f"{options.rounds} interleaved rounds (after one warm-up)\n")
print("| Setting | digestsum -a blake3 | b3sum | b3sum / digestsum |")
print("|---|---|---|---|")
for setting, commands in settings.items():
    times = {who: [] for who in commands}
    names = list(commands)
    for round_ in range(options.rounds + 1):
        order = names if round_ % 2 == 0 else names[::-1]
        for who in order:
            start = time.perf_counter()
            subprocess.run(commands[who], check=True, stdout=subprocess.DEVNULL)
            if round_ > 0:
                times[who].append(time.perf_counter() - start)
    ours, peer = statistics.median(times["digestsum"]), statistics.median(times["b3sum"])
    gbs = lambda t: f"{t * 1000:.1f} ms ({options.size / t / 1e9:.1f} GB/s)"
    print(f"| {setting} | {gbs(ours)} | {gbs(peer)} | {peer / ours:.2f}x |")
shutil.rmtree(work, ignore_errors=True)
