#!/usr/bin/python3
# Writes unihosp.xls, a small legacy (BIFF8) UNIHOSP statement for the .xls reader.
# Needs Debian's python3-xlwt only when the fixture is made again; the tests read the file.
import datetime
import os
import xlwt

book = xlwt.Workbook(encoding="utf-8")
sheet = book.add_sheet("Extrato")
date_style = xlwt.easyxf(num_format_str="DD/MM/YYYY")

sheet.write(0, 0, "UNIHOSP SAÚDE - Extrato de Comissões")
sheet.write(2, 0, "Corretora: VELMOR")
headings = {2: "Contrato", 6: "Parcela", 9: "Data", 14: "Base", 15: "Pago"}
for column, text in headings.items():
    sheet.write(8, column - 1, text)

# key, installment, date (a date cell or a text), base, paid
rows = [
    ("ODC0000012345 JOSE", 1, datetime.date(2024, 5, 10), 1000.0, 800.0),
    ("C-777", 2, "10/05/2024 08:00", 500.5, 400.25),
    ("C-999", 1, datetime.date(2024, 5, 11), 300.0, 240.0),
    ("C-777", 0, "10/05/2024", 10.0, 10.0),
]
for i, (key, parc, date, base, paid) in enumerate(rows):
    r = 9 + i  # statement lines start on row 10
    sheet.write(r, 1, key)
    sheet.write(r, 5, parc)
    if isinstance(date, datetime.date):
        sheet.write(r, 8, date, date_style)
    else:
        sheet.write(r, 8, date)
    sheet.write(r, 13, base)
    sheet.write(r, 14, paid)
sheet.write(9 + len(rows) + 1, 0, "Total")

book.save(os.path.join(os.path.dirname(os.path.abspath(__file__)), "unihosp.xls"))
