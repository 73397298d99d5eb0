#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""Our voices beside the peer samplers, in one run.

Usage: bench/sampler/peer_voices.py [--rounds N] [--voices P] [--bench PATH] [--core C]

Each round runs, in a rotating order, the voice benchmark of the Release build
(tarq_sampler_bench: 256 pitched and unpitched voices of a mono sample at 64-frame blocks beside
their plain loops) and the peers' script (voices.sh, found through $VOICES_SH or in
../shared/peers of the repository; one run each of fluidsynth, DrumGizmo and the peers' plain
loop, naive-voice.cpp, at P voices). Prints the medians of every figure in ns per voice-sample and
the medians of the rounds' ratios, ours over each peer (below 1 where ours is faster).
"""

import argparse
import json
import os
import re
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))


def ours(bench, core):
    command = [bench, "--benchmark_filter=(pitched|unpitched)Voices/stereo:0/block:64", "--benchmark_format=json"]
    if core is not None:
        command = ["taskset", "-c", str(core)] + command
    out = subprocess.run(command, capture_output=True, text=True, check=True).stdout
    figures = {}
    for b in json.loads(out)["benchmarks"]:
        kind = "pitched" if b["name"].startswith("pitched") else "unpitched"
        figures[kind] = b["nsPerVoiceSample"]
        figures[kind + "_plain"] = b["plainNsPerVoiceSample"]
    return figures


def peers(script, voices, core):
    command = [script, str(voices)]
    if core is not None:
        command = ["taskset", "-c", str(core)] + command
    result = subprocess.run(command, capture_output=True, text=True, env=dict(os.environ, RUNS="1"))
    figures = {}
    for line in result.stdout.splitlines():
        m = re.match(r"(\S+) P=\d+ ns_per_voice_sample=([0-9.]+)", line)
        if m:
            figures[m.group(1)] = float(m.group(2))
        if "MISMATCH" in line:
            print("peer voice count: " + line, file=sys.stderr)
    if not figures:
        sys.exit("voices.sh gave no figures:\n" + result.stdout + result.stderr)
    return figures


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--voices", type=int, default=256)
    parser.add_argument("--bench", default=os.path.join(ROOT, "build-rel", "bench", "sampler", "tarq_sampler_bench"))
    parser.add_argument("--core", type=int, default=None)
    a = parser.parse_args()
    script = os.environ.get("VOICES_SH") or os.path.join(ROOT, "..", "shared", "peers", "voices.sh")
    if not os.path.exists(script):
        sys.exit("voices.sh not found: set VOICES_SH to its path")

    rounds = []
    for k in range(a.rounds):
        steps = [lambda: ours(a.bench, a.core), lambda: peers(script, a.voices, a.core)]
        if k % 2:
            steps.reverse()
        merged = {}
        for step in steps:
            merged.update(step())
        rounds.append(merged)

    keys = sorted(set().union(*rounds))
    for key in keys:
        print("%s_ns_per_voice_sample=%.3f rounds=%s" % (key, statistics.median(r[key] for r in rounds if key in r),
                                                      ",".join("%.3f" % r[key] for r in rounds if key in r)))

    def ratio(a_key, b_key):
        xs = [r[a_key] / r[b_key] for r in rounds if a_key in r and b_key in r and r[b_key] > 0]
        return statistics.median(xs) if xs else float("nan")

    print("pitched_vs_naive_voice=%.3f pitched_vs_fluidsynth=%.3f pitched_vs_fluidsynth_interp7=%.3f unpitched_vs_drumgizmo=%.3f"
          % (ratio("pitched", "naive-cubic-stereo"), ratio("pitched", "fluidsynth"),
             ratio("pitched", "fluidsynth-interp7"), ratio("unpitched", "drumgizmo")))


if __name__ == "__main__":
    main()
