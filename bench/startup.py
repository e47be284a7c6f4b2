#!/usr/bin/env python3
"""Start-up of the editor: from process start to the tree shown, and memory.

Starts the editor on a template of 1,000 items, one of 1,000,000 items (the
benchmarks' shape, written by make_bench_template) and on no file at all, in
one interleaved run: every round starts each case once, in an order that
rotates from round to round, after one discarded warm-up round that fills the
page cache. The editor, started with TALVER_STARTUP_PROBE set, writes one line
to standard error after the first paint of its tree; the time is taken from
just before the process is started to that line. Then the peak (VmHWM) and the
resident memory at that moment (VmRSS) are read from /proc/PID/status. The
spell check's dictionaries open on a thread of their own and may arrive after
the tree: an editor that says so writes a second line once they are open, and
the time, the peak and the resident memory are taken again then, so that the
memory they take is counted too ("spell" columns; for an editor without that
line they opened before the tree was shown, and its figures are those at the
tree). Then the process is ended. Medians over the rounds.

jemalloc keeps freed pages for seconds before it gives them back, so the
resident memory just after start-up would still count a buffer freed long
before. Every start is therefore made twice: once as the editor runs, for the
time, and once with MALLOC_CONF telling jemalloc to return freed pages at once,
for the peak and the settled memory (the memory the editor still uses).

With several --build folders (a build before a change and one after), each
round starts every case of every build, so that both are measured under the
same load.

  bench/startup.py --build build-release [--build other-build] [--rounds 5] [--platform offscreen]
"""

import argparse
import os
import selectors
import signal
import statistics
import subprocess
import sys
import tempfile
import time

LINE = b"talver: tree shown"
SPELL_LINE = b"talver: dictionaries open"
CASES = [("no file", 0), ("1,000 items", 1000), ("1,000,000 items", 1000000)]


def status_kib(pid, field):
    with open(f"/proc/{pid}/status") as status:
        for line in status:
            if line.startswith(field + ":"):
                return int(line.split()[1])
    raise RuntimeError(f"no {field} for {pid}")


def says_spell_line(editor):
    """Whether the editor writes SPELL_LINE (builds from before it never do)."""
    with open(editor, "rb") as program:
        return SPELL_LINE in program.read()


def start_once(editor, path, env, timeout, spell_line):
    """Times to the tree shown and to the dictionaries open, with (peak, resident) KiB at each."""
    args = [editor] + ([path] if path else [])
    started = time.monotonic()
    process = subprocess.Popen(args, env=env, stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    try:
        selector = selectors.DefaultSelector()
        selector.register(process.stderr, selectors.EVENT_READ)
        seen = b""
        figures = {}
        wanted = [LINE] + ([SPELL_LINE] if spell_line else [])
        while len(figures) < len(wanted):
            if not selector.select(max(0.0, started + timeout - time.monotonic())):
                raise RuntimeError(f"no start-up line within {timeout} s: {args}")
            chunk = os.read(process.stderr.fileno(), 4096)
            if not chunk:
                raise RuntimeError(f"the editor ended before its tree was shown: {args}\n{seen.decode(errors='replace')}")
            at = time.monotonic() - started
            seen += chunk
            for line in wanted:
                if line in seen and line not in figures:
                    figures[line] = (at, status_kib(process.pid, "VmHWM"), status_kib(process.pid, "VmRSS"))
        shown = figures[LINE]
        spell = figures.get(SPELL_LINE, shown)
        return shown, spell
    finally:
        process.send_signal(signal.SIGKILL)
        process.wait()
        process.stderr.close()


def main():
    parser = argparse.ArgumentParser(description=__doc__, formatter_class=argparse.RawDescriptionHelpFormatter)
    parser.add_argument("--build", action="append", help="a build folder (its bin/ holds the programs); repeatable")
    parser.add_argument("--rounds", type=int, default=5)
    parser.add_argument("--platform", default="offscreen", help="QT_QPA_PLATFORM for the editor")
    parser.add_argument("--timeout", type=float, default=120.0, help="seconds one start may take at most")
    options = parser.parse_args()

    builds = options.build or ["build-release"]
    maker = os.path.join(builds[0], "bin", "make_bench_template")
    runs = [(build, name) for build in builds for name, _ in CASES]
    with tempfile.TemporaryDirectory(prefix="talver-startup-") as work:
        paths = {}
        for name, items in CASES:
            paths[name] = os.path.join(work, f"{items}.tlv") if items else None
            if items:
                subprocess.run([maker, str(items), paths[name]], check=True)
        timing = dict(os.environ)
        timing["TALVER_STARTUP_PROBE"] = "1"
        timing["QT_QPA_PLATFORM"] = options.platform
        timing["XDG_CONFIG_HOME"] = os.path.join(work, "config")  # never the user's own profile
        memory = dict(timing)
        memory["MALLOC_CONF"] = "dirty_decay_ms:0,muzzy_decay_ms:0"

        results = {run: [] for run in runs}
        spell_lines = {build: says_spell_line(os.path.join(build, "bin", "talver")) for build in builds}
        for round_number in range(options.rounds + 1):
            shift = round_number % len(runs)
            for build, name in runs[shift:] + runs[:shift]:
                editor = os.path.join(build, "bin", "talver")
                spell_line = spell_lines[build]
                (shown, _, _), (spell, _, _) = start_once(editor, paths[name], timing, options.timeout, spell_line)
                (_, peak, settled), (_, spell_peak, spell_settled) = start_once(
                    editor, paths[name], memory, options.timeout, spell_line)
                if round_number > 0:  # round 0 only warms the caches
                    results[(build, name)].append((shown, peak, settled, spell, spell_peak, spell_settled))

    print(f"{options.rounds} rounds, medians; platform {options.platform}; load average "
          f"{os.getloadavg()[0]:.1f}")
    for build in builds:
        print(f"\n{build}")
        print(f"{'case':<18}{'shown ms':>10}{'peak MiB':>10}{'settled MiB':>13}{'peak/settled':>14}"
              f"{'spell ms':>10}{'spell peak':>12}{'spell settled':>15}")
        medians = {}
        for name, _ in CASES:
            figures = results[(build, name)]
            shown = statistics.median(r[0] for r in figures) * 1000
            peak = statistics.median(r[1] for r in figures) / 1024
            settled = statistics.median(r[2] for r in figures) / 1024
            spell = statistics.median(r[3] for r in figures) * 1000
            spell_peak = statistics.median(r[4] for r in figures) / 1024
            spell_settled = statistics.median(r[5] for r in figures) / 1024
            medians[name] = shown
            print(f"{name:<18}{shown:>10.1f}{peak:>10.1f}{settled:>13.1f}{peak / settled:>14.2f}"
                  f"{spell:>10.1f}{spell_peak:>12.1f}{spell_settled:>15.1f}")
            print("    each round (ms):", " ".join(f"{r[0] * 1000:.1f}" for r in figures))
        print(f"start-up ratio 1,000,000 / 1,000 items: {medians[CASES[2][0]] / medians[CASES[1][0]]:.2f}")
    return 0


if __name__ == "__main__":
    sys.exit(main())
