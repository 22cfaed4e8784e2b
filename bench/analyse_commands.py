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

import shutil
import subprocess
import sys
import tempfile
from pathlib import Path

from command_runs import generate, generator_from, run_command, timed_runs


def prepared_state(cli, work, name, *command):
    """A user-data folder after `init` and then command, if any."""
    user_dir = work / name
    for args in (["init"], list(command)):
        if args:
            subprocess.run([str(cli), "--user-dir", str(user_dir), *args], check=True, stdout=subprocess.DEVNULL)
    return user_dir


def run(cli, state, args, work):
    """One command on a copy of state."""
    user_dir = work / "run"
    shutil.copytree(state, user_dir)
    figures = run_command(cli, user_dir, args)
    shutil.rmtree(user_dir)
    shutil.rmtree(work / "results", ignore_errors=True)  # each export writes a folder of its own
    return figures


def timed(cli, label, state, args, work, budget, memory_budget=None):
    timed_runs("analyse_commands", label, lambda: run(cli, state, args, work), budget, memory_budget)


def main():
    cli, gen = generator_from(sys.argv, __doc__)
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
