# The three-line statement every fixture of the corpus holds (a HUMANA statement, new layout:
# 1 key, 2 name, 8 installment, 10 date, 12 base, 13 paid; headings on row 1).
import datetime

HEADINGS = ["Proposta", "Beneficiário", "Plano", "CPF", "Vigência", "Operadora", "Tipo",
            "Parcela", "Competência", "Data Pagto", "Situação", "Valor Base", "Valor Pago"]

LINES = [
    ("0012345", "JOSÉ DA SILVA", 1, datetime.date(2024, 5, 10), 1234.56, 987.65),
    ("H-2002", "MARIA D'ÁVILA SÃO JOÃO", 2, datetime.date(2024, 5, 11), 1500.0, 1200.0),
    ("7788990011", "AÇÃO & CIA LTDA", 6, datetime.date(2024, 5, 12), 310.4, 248.32),
]

# Filler columns, so that the statement is not only the columns the layout reads.
FILLER = {3: "PLANO OURO", 4: "123.456.789-09", 5: "01/2024", 6: "HUMANA", 7: "PF",
          9: "05/2024", 11: "PAGO"}

# What a sheet read at the wrong place would show: other keys and amounts.
DECOY = [("9999999", "NÃO É ESTE", 9, datetime.date(2020, 1, 1), 1.0, 1.0)]


def cells(lines=LINES):
    """(row, column, value) of the headings and lines, rows and columns from 1."""
    out = [(1, c + 1, h) for c, h in enumerate(HEADINGS)]
    for i, (key, name, parc, date, base, paid) in enumerate(lines):
        r = 2 + i
        out += [(r, 1, key), (r, 2, name), (r, 8, parc), (r, 10, date), (r, 12, base), (r, 13, paid)]
        out += [(r, c, v) for c, v in FILLER.items()]
    return out
