#!/usr/bin/env python3
"""Fault matrix: runs the real updater against a loopback HTTPS server that misbehaves in one way
per row, and checks how the run ends.

usage: fault_matrix.py PROGRAM ROW...     run the rows (each in a fresh folder)
       fault_matrix.py --list             print the row names
       fault_matrix.py --list-signed      print the rows for the program with signing keys
With E2E_KEEP=1 in the environment the folders of the rows are kept for a look afterwards.

Every row checks: the failure text in the last log lines ("HATA: ..." then "Error: ..."), that the
program stays alive with its error dialog open (or exits with the expected code), that every file
that was in the work directory before the run is unchanged or was replaced by the released file
as a whole, that the earlier sessions of the log are kept, and that nothing was written outside
the work directory.
"""
import os
import sys

HERE = os.path.dirname(os.path.abspath(__file__))
sys.path.insert(0, HERE)

from fault_row import SKIPPED, Row, RowFailed, RowSkipped  # noqa: E402
from fault_rows import KNOWN_FAULTS, ROWS  # noqa: E402
from release_rows import RELEASE_ROWS  # noqa: E402
from signature_rows import OFFLINE_OFF_ROWS, SIGNED_ROWS  # noqa: E402
from workdir_rows import WORKDIR_ROWS  # noqa: E402

ROWS.update(WORKDIR_ROWS)
ROWS.update(RELEASE_ROWS)
ROWS.update(OFFLINE_OFF_ROWS)


def main():
    if sys.argv[1:] == ["--list"]:
        print("\n".join(ROWS))
        return 0
    if sys.argv[1:] == ["--list-signed"]:
        print("\n".join(SIGNED_ROWS))
        return 0
    program, names = sys.argv[1], sys.argv[2:]
    failed = skipped = 0
    for name in names:
        row = Row(program, name)
        try:
            (ROWS.get(name) or SIGNED_ROWS.get(name) or KNOWN_FAULTS[name])(row)
            print("PASS", name)
        except RowSkipped as reason:
            skipped += 1
            print("SKIP %s: %s" % (name, reason))
        except RowFailed as failure:
            failed += 1
            print("FAIL %s: %s" % (name, failure))
            print("--- program output\n" + row.output() if row.process else "")
            if os.path.exists(row.log):
                with open(row.log, encoding="utf-8", errors="replace") as f:
                    print("--- updater.log\n" + f.read())
        finally:
            row.close()
    if failed:
        return 1
    return SKIPPED if skipped == len(names) else 0


if __name__ == "__main__":
    sys.exit(main())
