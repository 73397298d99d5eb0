#!/usr/bin/env python3
# SPDX-License-Identifier: GPL-3.0-or-later
"""The VST3 module through a host, beside the host alone, in one run.

Usage: bench/plugin/host_figures.py [BUNDLE.vst3] [--rounds N] [--idle S] [--seconds S] [--core C]

Runs a small JUCE host (kit-render.sh, found through $KIT_RENDER or in ../shared/peers of the
repository) on the bundle (default: the Release build's) in turns, every round each mode once in
a rotating order:
  idlehost   the host's own idle loop without any instance: the floor;
  editor     an instance as the plug-in starts (the factory kit): the idle CPU and wake-ups
             without an editor, then with the editor shown (and both while silent blocks are fed
             at real time);
  open       the first instance of a process that loads the module itself (a host that scanned
             earlier) and a second one beside it: wall and CPU ms, RSS growth;
  render     the factory kit playing 1/16 notes at 180 bpm, offline, at 128- and 512-frame
             blocks: the real-time factor, and from the two the fixed cost of a block.
Each run has a fresh user folder and a scratch copy of the factory folder. Prints "key=value"
lines: the medians over the rounds and the ratios to the host alone (medians of the rounds'
ratios), then the table rows.
"""

import argparse
import os
import re
import shutil
import statistics
import subprocess
import sys
import tempfile

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
DEFAULT_BUNDLE = os.path.join(ROOT, "build-rel", "plugin", "tarqlib_artefacts", "Release", "VST3", "Vrom.vst3")


def kit_render():
    path = os.environ.get("KIT_RENDER") or os.path.join(ROOT, "..", "shared", "peers", "kit-render.sh")
    if not os.path.exists(path):
        sys.exit("kit-render.sh not found: set KIT_RENDER to its path")
    return path


def values(text):
    """Every key=value of the output, later ones winning; numbers as floats."""
    out = {}
    for key, value in re.findall(r"([A-Za-z_0-9]+)=([^\s,()]+)", text):
        try:
            out[key] = float(value)
        except ValueError:
            out[key] = value
    return out


def wakeups(text, segment):
    """The wake-ups per second of one span of the editor mode's thread line."""
    m = re.search(segment + r"=\S* wakeups_per_s=([0-9.]+)", text)
    return float(m.group(1)) if m else float("nan")


def busiest(text, segment):
    m = re.search(segment + r"=\S* wakeups_per_s=[0-9.]+\(([^)]*)\)", text)
    return m.group(1) if m else ""


class Runner:
    def __init__(self, bundle, core):
        self.bundle = bundle
        self.core = core
        self.tool = kit_render()
        self.scratch = tempfile.mkdtemp(prefix="tarq-host-")
        self.desc = os.path.join(self.scratch, "desc.xml")

    def run(self, *args):
        run_dir = tempfile.mkdtemp(dir=self.scratch)
        factory = os.path.join(run_dir, "factory")
        shutil.copytree(os.path.join(ROOT, "data", "factory", "Tarq"), factory)
        user = os.path.join(run_dir, "user")
        os.makedirs(user)
        env = dict(os.environ, TARQ_FACTORY_DIR=factory, TARQ_USER_DIR=user)
        command = [self.tool, self.bundle] + list(args)
        if self.core is not None:
            command = ["taskset", "-c", str(self.core)] + command
        result = subprocess.run(command, env=env, capture_output=True, text=True)
        shutil.rmtree(run_dir, ignore_errors=True)
        if result.returncode != 0:
            sys.exit("failed: %s\n%s%s" % (" ".join(command), result.stdout, result.stderr))
        return result.stdout

    def close(self):
        shutil.rmtree(self.scratch, ignore_errors=True)


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("bundle", nargs="?", default=DEFAULT_BUNDLE)
    parser.add_argument("--rounds", type=int, default=3)
    parser.add_argument("--idle", type=float, default=10.0)
    parser.add_argument("--seconds", type=float, default=30.0)
    parser.add_argument("--core", type=int, default=None)
    a = parser.parse_args()

    r = Runner(os.path.abspath(a.bundle), a.core)
    print(r.run("scan", "--desc", r.desc).strip())
    rate = 44100.0
    series = {}

    def add(key, value):
        series.setdefault(key, []).append(value)

    def idlehost():
        out = r.run("idlehost", "--desc", r.desc, "--idle", str(a.idle))
        v = values(out)
        add("host_pct", v["idle_host_pct"])
        add("host_wakeups", v["wakeups_per_s"])

    def editor():
        out = r.run("editor", "--desc", r.desc, "--idle", str(a.idle))
        v = values(out)
        for key in ("idle_no_editor_pct", "idle_editor_pct", "silent_audio_no_editor_pct", "silent_audio_editor_pct",
                    "editor_create_ms", "show_ms", "first_second_cpu_ms"):
            add(key, v[key])
        for span in ("idle_no_editor", "idle_editor", "silent_audio_no_editor", "silent_audio_editor"):
            add(span + "_wakeups", wakeups(out, span))
            series.setdefault(span + "_woken", []).append(busiest(out, span))

    def open_():
        v = values(r.run("open", "--desc", r.desc))
        for key in ("first_ms", "first_cpu_ms", "first_mb", "first_anon_mb", "second_ms", "second_mb", "after_pump_mb"):
            add(key, v[key])

    def render():
        for block in (128, 512):
            out = r.run("render", "--desc", r.desc, "--block", str(block), "--seconds", str(a.seconds), "--runs", "3")
            runs = [values(line) for line in out.splitlines() if line.startswith("run=")]
            cpu = statistics.median(x["cpu_s"] for x in runs)
            add("x_realtime_%d" % block, a.seconds / cpu)
            add("us_per_block_%d" % block, cpu / (a.seconds * rate / block) * 1e6)
            series.setdefault("steps_heard_%d" % block, []).append(str(runs[-1]["steps_heard"]))

    modes = [idlehost, editor, open_, render]
    for k in range(a.rounds):
        for i in range(len(modes)):
            modes[(i + k) % len(modes)]()

    # The fixed cost of a block: seconds per block = fixed + frames x per-frame, from both sizes.
    for c128, c512 in zip(series["us_per_block_128"], series["us_per_block_512"]):
        add("fixed_us_per_block", (c128 * 512 - c512 * 128) / (512 - 128))

    def med(key):
        return statistics.median(series[key])

    def ratio(key, floor):
        return statistics.median(x / y for x, y in zip(series[key], series[floor]) if y > 0)

    for key in sorted(series):
        if key.endswith("_woken") or key.startswith("steps_heard"):
            print("%s=%s" % (key, " | ".join(series[key])))
            continue
        print("%s=%.3f rounds=%s" % (key, med(key), ",".join("%.3f" % x for x in series[key])))

    print("no_editor_vs_host_cpu=%.2f no_editor_vs_host_wakeups=%.2f editor_vs_host_cpu=%.2f editor_vs_host_wakeups=%.2f"
          % (ratio("idle_no_editor_pct", "host_pct"), ratio("idle_no_editor_wakeups", "host_wakeups"),
             ratio("idle_editor_pct", "host_pct"), ratio("idle_editor_wakeups", "host_wakeups")))
    print()
    print("| idle instance, no editor | host alone %.2f %% of a core, %.0f wake-ups/s | %.2f %%, %.0f wake-ups/s |"
          % (med("host_pct"), med("host_wakeups"), med("idle_no_editor_pct"), med("idle_no_editor_wakeups")))
    print("| idle editor, full kit shown | host alone %.2f %%, %.0f wake-ups/s | %.2f %%, %.0f wake-ups/s |"
          % (med("host_pct"), med("host_wakeups"), med("idle_editor_pct"), med("idle_editor_wakeups")))
    print("| first instance (module loaded by it) | second instance %.1f ms, +%.1f MB | %.1f ms, +%.1f MB (anonymous %.1f MB) |"
          % (med("second_ms"), med("second_mb"), med("first_ms"), med("first_mb"), med("first_anon_mb")))
    print("| factory kit, 1/16 at 180 bpm | - | %.0fx real time at 128, %.0fx at 512; %.2f us fixed per block |"
          % (med("x_realtime_128"), med("x_realtime_512"), med("fixed_us_per_block")))
    r.close()


if __name__ == "__main__":
    main()
