#!/usr/bin/python3
# Writes the 20,000-line statement of bench_sheet_read with the real Python writers, to time them
# too: make_sheet_bench_files.py FOLDER [lines]
# (Debian's python3-openpyxl and python3-xlsxwriter; not needed by the build or the tests.)
import datetime
import os
import sys

import openpyxl
import xlsxwriter

folder = sys.argv[1]
lines = int(sys.argv[2]) if len(sys.argv) > 2 else 20000


def rows():
    for i in range(1, lines + 1):
        base = 100 + (i % 997) * 1.25
        yield (i + 1, "%07d" % i, "BENEFICIÁRIO NÚMERO %d DA SILVA" % i, 1 + i % 6,
               datetime.datetime(2024, 5, 1) + datetime.timedelta(days=i % 28), base, base * 0.8)


book = openpyxl.Workbook(write_only=False)
sheet = book.active
sheet.title = "Extrato"
for r, key, name, parc, date, base, paid in rows():
    for c, v in ((1, key), (2, name), (3, "PLANO OURO"), (8, parc), (10, date), (12, base), (13, paid)):
        sheet.cell(row=r, column=c, value=v)
book.save(os.path.join(folder, "openpyxl.xlsx"))

for name, options in (("xlsxwriter.xlsx", {}), ("xlsxwriter-constant-memory.xlsx", {"constant_memory": True})):
    book = xlsxwriter.Workbook(os.path.join(folder, name), options)
    sheet = book.add_worksheet("Extrato")
    fmt = book.add_format({"num_format": "dd/mm/yyyy"})
    for r, key, nm, parc, date, base, paid in rows():
        sheet.write_string(r - 1, 0, key)
        sheet.write_string(r - 1, 1, nm)
        sheet.write_string(r - 1, 2, "PLANO OURO")
        sheet.write_number(r - 1, 7, parc)
        sheet.write_datetime(r - 1, 9, date, fmt)
        sheet.write_number(r - 1, 11, base)
        sheet.write_number(r - 1, 12, paid)
    book.close()
