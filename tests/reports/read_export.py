#!/usr/bin/env python3
"""Reads an export back as a spreadsheet program would and prints it as JSON.

  read_export.py xlsx FILE        every sheet: rows of cells {"v": value, "t": type, "f": number format}
                                  (openpyxl: type "n" number, "s" string, "f" formula, "b" boolean)
  read_export.py csv FILE de|en   {"bom": bool, "rows": [[field, ...], ...]} (Python's csv module)
"""
import csv
import io
import json
import sys


def read_xlsx(path):
    import openpyxl
    book = openpyxl.load_workbook(path)  # formulas stay formulas: data_only is off
    sheets = {}
    for sheet in book.worksheets:
        rows = []
        for row in sheet.iter_rows():
            rows.append([None if c.value is None else
                         {"v": c.value, "t": c.data_type, "f": c.number_format} for c in row])
        sheets[sheet.title] = rows
    return {"sheets": sheets, "order": book.sheetnames}


def read_csv(path, dialect):
    raw = open(path, "rb").read()
    text = raw.decode("utf-8-sig")
    delimiter = ";" if dialect == "de" else ","
    rows = list(csv.reader(io.StringIO(text, newline=""), delimiter=delimiter, quotechar='"', strict=True))
    return {"bom": raw.startswith(b"\xef\xbb\xbf"), "rows": rows}


def main():
    kind, path = sys.argv[1], sys.argv[2]
    result = read_xlsx(path) if kind == "xlsx" else read_csv(path, sys.argv[3])
    sys.stdout.write(json.dumps(result, ensure_ascii=True))


main()
