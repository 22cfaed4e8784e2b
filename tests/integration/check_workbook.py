#!/usr/bin/python3
"""Reads a workbook with openpyxl, independently of our own reader, and prints what it holds.

    check_workbook.py FILE                       every sheet as JSON (see below)
    check_workbook.py FILE SHEET!CELL=VALUE...   checks cells; exit 1 and a line per mismatch

JSON: a list of sheets in workbook order, each {"name", "rows", "columns", "widths", "cells"};
"widths" maps the letters of columns with a set width to it, "cells" maps a coordinate such as
"B2" to {"value", "format", "bold", "horizontal", "vertical", "border"} ("border": the styles of
the left, right, top and bottom lines); empty cells are left out. Dates are "YYYY-MM-DD" (with
"THH:MM:SS" when they carry a time).
Debian's python3-openpyxl: run with /usr/bin/python3, not with another Python on the PATH.
"""

import datetime
import json
import sys

import openpyxl
from openpyxl.utils import get_column_letter


def plain(value):
    if isinstance(value, datetime.datetime):
        return value.date().isoformat() if value.time() == datetime.time() else value.isoformat()
    if isinstance(value, datetime.date):
        return value.isoformat()
    return value


def dump_sheet(sheet):
    cells = {}
    for row in sheet.iter_rows():
        for cell in row:
            if cell.value is None:
                continue
            cells[cell.coordinate] = {"value": plain(cell.value), "format": cell.number_format,
                                      "bold": bool(cell.font and cell.font.b),
                                      "horizontal": cell.alignment.horizontal, "vertical": cell.alignment.vertical,
                                      "border": [side.style for side in (cell.border.left, cell.border.right,
                                                                         cell.border.top, cell.border.bottom)]}
    widths = {}
    for dimension in sheet.column_dimensions.values():
        if dimension.customWidth and dimension.min:
            for column in range(dimension.min, dimension.max + 1):
                widths[get_column_letter(column)] = dimension.width
    return {"name": sheet.title, "rows": sheet.max_row, "columns": sheet.max_column, "widths": widths,
            "cells": cells}


def check(workbook, expectation):
    where, _, expected = expectation.partition("=")
    sheet_name, _, coordinate = where.rpartition("!")
    if sheet_name not in workbook.sheetnames:
        return f"{where}: no sheet {sheet_name!r}"
    actual = plain(workbook[sheet_name][coordinate].value)
    if str(actual if actual is not None else "") != expected:
        return f"{where}: expected {expected!r}, found {actual!r}"
    return None


def main(argv):
    if len(argv) < 2:
        sys.exit(__doc__)
    workbook = openpyxl.load_workbook(argv[1])
    if len(argv) == 2:
        json.dump([dump_sheet(sheet) for sheet in workbook.worksheets], sys.stdout, ensure_ascii=False, indent=1)
        print()
        return 0
    failures = [f for f in (check(workbook, e) for e in argv[2:]) if f]
    for failure in failures:
        print(failure)
    return 1 if failures else 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
