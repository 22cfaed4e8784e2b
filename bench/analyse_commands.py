#!/usr/bin/env python3
"""Times whole `zuna-cli` analysis, export and classifier commands on generated data and measures
their peak memory.

Usage: analyse_commands.py ZUNA_CLI [GEN_STATEMENTS]

The states the commands start from are made once: an initialised user-data folder, one with a
DKB CSV of 100,000 bookings imported, and one with 500,000 training texts added. Every timed run
starts from a copy of its state, so each run does the same work. Prints the median of three runs,
their CPU time and the peak resident memory of the command with its data worker (which the
command reaps, so both count). Standard library only.
"""

import os
import shutil
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RUNS = 3
MIB = 1 << 20


def generate(gen, kind, n, out):
    subprocess.run([sys.executable, str(gen), "--kind", kind, "--n", str(n), "--seed", "1", "--out", str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    return out


def prepared_state(cli, work, name, *command):
    """A user-data folder after `init` and then command, if any."""
    user_dir = work / name
    for args in (["init"], list(command)):
        if args:
            subprocess.run([str(cli), "--user-dir", str(user_dir), *args], check=True, stdout=subprocess.DEVNULL)
    return user_dir


def run(cli, state, args, work):
    """Wall and CPU seconds, peak RSS in bytes, exit code and standard error of one command on a copy
    of state."""
    user_dir = work / "run"
    shutil.copytree(state, user_dir)
    start = time.perf_counter()
    process = subprocess.Popen([str(cli), "--user-dir", str(user_dir), *args], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    shutil.rmtree(user_dir)
    shutil.rmtree(work / "results", ignore_errors=True)  # each export writes a folder of its own
    return (seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status),
            stderr.decode(errors="replace"))


def timed(cli, label, state, args, work, budget, memory_budget=None):
    seconds, cpus, peaks = [], [], []
    for _ in range(RUNS):
        wall, cpu, peak, code, err = run(cli, state, args, work)
        if code != 0:
            sys.exit(f"analyse_commands: {label}: zuna-cli exited {code}: {err}")
        seconds.append(wall)
        cpus.append(cpu)
        peaks.append(peak)
    median = statistics.median(seconds)
    verdict = f"  budget {budget:.1f} s: {'met' if median <= budget else 'MISSED'}"
    if memory_budget is not None:
        verdict += f", {memory_budget} MiB: {'met' if max(peaks) <= memory_budget * MIB else 'MISSED'}"
    runs = ", ".join(f"{s:.2f}" for s in seconds)
    # CPU time tells the work on a busy machine, where the wall time also counts the waiting.
    print(f"{label:<50} median {median:6.2f} s (runs {runs}; CPU {statistics.median(cpus):.2f} s)"
          f"  peak RSS {max(peaks) / MIB:4.0f} MiB{verdict}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    cli = Path(sys.argv[1]).resolve()
    repo = Path(__file__).resolve().parent.parent
    gen = Path(sys.argv[2]) if len(sys.argv) == 3 else repo.parent / "shared" / "tools" / "gen_statements.py"
    with tempfile.TemporaryDirectory(prefix="zuna-analyse-bench.") as folder:
        work = Path(folder)
        small = generate(gen, "dkb", 10, work / "dkb10.csv")
        dkb = generate(gen, "dkb", 100_000, work / "dkb100k.csv")
        texts = generate(gen, "train", 500_000, work / "train500k.csv")
        initialised = prepared_state(cli, work, "initialised")
        imported = prepared_state(cli, work, "imported", "import", str(dkb))
        trained = prepared_state(cli, work, "trained", "training", "import", str(texts))
        out = work / "results"

        print("analysis, export and classifier commands (whole zuna-cli runs, each on a copy of its state):")
        timed(cli, "import of a 10-line DKB CSV (start-up with training)", initialised, ["import", str(small)], work,
              0.2)
        timed(cli, "analyse of 100,000 bookings, no export", imported, ["analyse", "--out", str(out)], work, 0.7)
        timed(cli, "analyse --export of 100,000 bookings", imported,
              ["analyse", "--export", "dkb100k", "--out", str(out)], work, 3.0, memory_budget=250)
        timed(cli, "classify --machine, trained on 500,000 texts", trained,
              ["classify", "--machine", "Lastschrift REWE Markt Berlin"], work, 0.7)


if __name__ == "__main__":
    main()
