#!/usr/bin/env python3
"""Times whole `zuna-cli import` commands on generated statements and measures their peak memory.

Usage: import_commands.py ZUNA_CLI [GEN_STATEMENTS]

Each timed import goes into a fresh user-data folder, so the first start (the classifier's
training included) is part of it, as for a user; the import of a ten-line file tells how much of
that is start-up. Prints the median of three runs and the peak resident memory of the command with
its data worker. Standard library only.
"""

import sys
import tempfile
from pathlib import Path

from command_runs import MIB, generate, generator_from, run_command, timed_runs

# The largest CSV the importer reads, as documented; a larger one is refused unread.
MAX_CSV_FILE_BYTES = 20 * MIB


def run_import(cli, statement, work):
    """One import into a fresh user-data folder."""
    return run_command(cli, tempfile.mkdtemp(prefix="user.", dir=work), ["import", str(statement)])


def timed(cli, label, statement, work, budget):
    return timed_runs("import_commands", label, lambda: run_import(cli, statement, work), budget, width=44)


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
    cli, gen = generator_from(sys.argv, __doc__)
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
