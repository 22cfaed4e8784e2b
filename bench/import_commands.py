#!/usr/bin/env python3
"""Times whole `zuna-cli import` commands on generated statements and measures their peak memory.

Usage: import_commands.py ZUNA_CLI [GEN_STATEMENTS]

Each timed import goes into a fresh user-data folder, so the first start (the classifier's
training included) is part of it, as for a user; the import of a ten-line file tells how much of
that is start-up. Prints the median of three runs and the peak resident memory of the command with
its data worker. Standard library only.
"""

import os
import statistics
import subprocess
import sys
import tempfile
import time
from pathlib import Path

RUNS = 3
MIB = 1 << 20
# The largest CSV the importer reads, as documented; a larger one is refused unread.
MAX_CSV_FILE_BYTES = 20 * MIB


def generate(gen, kind, n, out):
    subprocess.run([sys.executable, str(gen), "--kind", kind, "--n", str(n), "--seed", "1", "--out", str(out)],
                   check=True, stdout=subprocess.DEVNULL)
    return out


def run_import(cli, statement, work):
    """Wall and CPU seconds, peak RSS in bytes (the worker is reaped by the command, so both count it), exit code
    and standard error."""
    user_dir = tempfile.mkdtemp(prefix="user.", dir=work)
    start = time.perf_counter()
    process = subprocess.Popen([str(cli), "--user-dir", user_dir, "import", str(statement)],
                               stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)
    stderr = process.stderr.read()
    _, status, usage = os.wait4(process.pid, 0)
    process.returncode = os.waitstatus_to_exitcode(status)
    seconds = time.perf_counter() - start
    cpu = usage.ru_utime + usage.ru_stime
    return seconds, cpu, usage.ru_maxrss * 1024, process.returncode, stderr.decode(errors="replace")


def timed(cli, label, statement, work, budget):
    seconds, cpus, peaks = [], [], []
    for _ in range(RUNS):
        wall, cpu, peak, code, err = run_import(cli, statement, work)
        if code != 0:
            sys.exit(f"import_commands: {label}: zuna-cli import exited {code}: {err}")
        seconds.append(wall)
        cpus.append(cpu)
        peaks.append(peak)
    median = statistics.median(seconds)
    verdict = "" if budget is None else f"  budget {budget:.1f} s: {'met' if median <= budget else 'MISSED'}"
    runs = ", ".join(f"{s:.2f}" for s in seconds)
    # CPU time tells the work on a busy machine, where the wall time also counts the waiting.
    print(f"{label:<44} median {median:6.2f} s (runs {runs}; CPU {statistics.median(cpus):.2f} s)"
          f"  peak RSS {max(peaks) / MIB:4.0f} MiB{verdict}")
    return median


def peak_memory(cli, label, statement, work, expect_refusal):
    size = statement.stat().st_size
    bound = 2.5 * size + 150 * MIB
    wall, _, peak, code, err = run_import(cli, statement, work)
    refused = code != 0 and "a statement file may have" in err
    if refused != expect_refusal:
        sys.exit(f"import_commands: {label}: expected {'a refusal' if expect_refusal else 'an import'}, "
                 f"exit {code}: {err}")
    outcome = "refused" if refused else "imported"
    verdict = "within" if peak <= bound else "OVER"
    print(f"{label:<44} {size / MIB:6.1f} MiB file, {outcome} in {wall:6.2f} s, peak RSS {peak / MIB:6.0f} MiB;"
          f" bound 2.5 x size + 150 MiB = {bound / MIB:.0f} MiB: {verdict}")


def main():
    if len(sys.argv) not in (2, 3):
        sys.exit(__doc__)
    cli = Path(sys.argv[1]).resolve()
    repo = Path(__file__).resolve().parent.parent
    gen = Path(sys.argv[2]) if len(sys.argv) == 3 else repo.parent / "shared" / "tools" / "gen_statements.py"
    with tempfile.TemporaryDirectory(prefix="zuna-import-bench.") as folder:
        work = Path(folder)
        print("import commands (whole zuna-cli runs, fresh user-data folder each):")
        small = generate(gen, "dkb", 10, work / "dkb10.csv")
        dkb = generate(gen, "dkb", 100_000, work / "dkb100k.csv")
        camt = generate(gen, "camt", 100_000, work / "camt100k.xml")
        startup = timed(cli, "import of a 10-line DKB CSV (start-up)", small, work, None)
        dkb_median = timed(cli, "import of a 100,000-booking DKB CSV", dkb, work, 0.5)
        camt_median = timed(cli, "import of a 100,000-entry camt.052 report", camt, work, 0.8)
        print(f"{'  of which the file (median less start-up)':<44} DKB {dkb_median - startup:.2f} s,"
              f" camt {camt_median - startup:.2f} s")
        for statement in (small, dkb, camt):
            statement.unlink()

        print("import peak memory:")
        # The largest DKB CSV still imported, then one of about 200 MB, refused by its size.
        largest = generate(gen, "dkb", 115_000, work / "dkb_near_limit.csv")
        assert largest.stat().st_size <= MAX_CSV_FILE_BYTES
        peak_memory(cli, "import of the largest DKB CSV accepted", largest, work, expect_refusal=False)
        largest.unlink()
        huge = generate(gen, "dkb", 1_110_000, work / "dkb200mb.csv")
        peak_memory(cli, "import of a 200 MB DKB CSV", huge, work, expect_refusal=True)


if __name__ == "__main__":
    main()
