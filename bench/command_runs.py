"""What the command benchmarks share: generated data, one timed whole-process run of `zuna-cli`
and the line that reports three of them. Standard library only."""

import os
import statistics
import subprocess
import sys
import time
from pathlib import Path

RUNS = 3
MIB = 1 << 20


def generator_from(argv, doc):
    """The zuna-cli and gen_statements.py paths from `SCRIPT ZUNA_CLI [GEN_STATEMENTS]`."""
    if len(argv) not in (2, 3):
        sys.exit(doc)
    repo = Path(__file__).resolve().parent.parent
    gen = Path(argv[2]) if len(argv) == 3 else repo.parent / "shared" / "tools" / "gen_statements.py"
    return Path(argv[1]).resolve(), gen


def generate(gen, kind, n, out):
    subprocess.run([sys.executable, str(gen), "--kind", kind, "--n", str(n), "--seed", "1", "--out", str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    return out


def run_command(cli, user_dir, args):
    """Wall and CPU seconds, peak RSS in bytes, exit code and standard error of one command. The
    command reaps its data worker, so the figures count both."""
    start = time.perf_counter()
    process = subprocess.Popen([str(cli), "--user-dir", str(user_dir), *args], stdout=subprocess.DEVNULL,
                               stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    seconds = time.perf_counter() - start
    return (seconds, usage.ru_utime + usage.ru_stime, usage.ru_maxrss * 1024, os.waitstatus_to_exitcode(status),
            stderr.decode(errors="replace"))


def timed_runs(name, label, run_once, budget=None, memory_budget=None, width=50):
    """Runs `run_once` RUNS times, prints the median with CPU time and peak memory against the
    budgets (seconds, MiB) and returns the median."""
    seconds, cpus, peaks = [], [], []
    for _ in range(RUNS):
        wall, cpu, peak, code, err = run_once()
        if code != 0:
            sys.exit(f"{name}: {label}: zuna-cli exited {code}: {err}")
        seconds.append(wall)
        cpus.append(cpu)
        peaks.append(peak)
    median = statistics.median(seconds)
    verdict = "" if budget is None else f"  budget {budget:.1f} s: {'met' if median <= budget else 'MISSED'}"
    if memory_budget is not None:
        verdict += f", {memory_budget} MiB: {'met' if max(peaks) <= memory_budget * MIB else 'MISSED'}"
    runs = ", ".join(f"{s:.2f}" for s in seconds)
    # CPU time tells the work on a busy machine, where the wall time also counts the waiting.
    print(f"{label:<{width}} median {median:6.2f} s (runs {runs}; CPU {statistics.median(cpus):.2f} s)"
          f"  peak RSS {max(peaks) / MIB:4.0f} MiB{verdict}")
    return median
