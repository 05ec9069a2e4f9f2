#!/usr/bin/python3
# Writes the Python-made part of the statement corpus (see make-corpus.sh).
import csv
import datetime
import os
import random
import shutil
import zipfile

import openpyxl
import xlsxwriter

from statement import DECOY, FILLER, HEADINGS, LINES, cells

HERE = os.path.dirname(os.path.abspath(__file__))


def out(name):
    return os.path.join(HERE, name)


def with_openpyxl():
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Extrato"
    for r, c, v in cells():
        cell = sheet.cell(row=r, column=c, value=v)
        if isinstance(v, datetime.date):
            cell.number_format = "DD/MM/YYYY"
    book.save(out("openpyxl.xlsx"))


def uncalculated_formulas():
    """openpyxl stores formulas without their results: the paid amounts cannot be read."""
    book = openpyxl.Workbook()
    sheet = book.active
    sheet.title = "Extrato"
    for r, c, v in cells():
        sheet.cell(row=r, column=c, value="=ROUND(L%d*0.8,2)" % r if r > 1 and c == 13 else v)
    book.save(out("openpyxl-uncalculated.xlsx"))


def with_xlsxwriter(name, options):
    book = xlsxwriter.Workbook(out(name), options)
    sheet = book.add_worksheet("Extrato")
    date = book.add_format({"num_format": "dd/mm/yyyy"})
    for r, c, v in cells():
        if isinstance(v, datetime.date):
            sheet.write_datetime(r - 1, c - 1, datetime.datetime.combine(v, datetime.time()), date)
        elif isinstance(v, str):
            sheet.write_string(r - 1, c - 1, v)
        else:
            sheet.write_number(r - 1, c - 1, v)
    book.close()


def formulas_and_sheets():
    """Hidden first sheet, a visible decoy, the statement third and active; paid amounts and
    one key are formulas with their results stored; one name is rich text."""
    book = xlsxwriter.Workbook(out("xlsxwriter-formulas.xlsx"))
    date = book.add_format({"num_format": "dd/mm/yyyy"})
    bold = book.add_format({"bold": True})
    for title in ("Oculta", "Capa"):
        decoy = book.add_worksheet(title)
        for r, c, v in cells(DECOY):
            if isinstance(v, datetime.date):
                decoy.write_datetime(r - 1, c - 1, datetime.datetime.combine(v, datetime.time()), date)
            else:
                decoy.write(r - 1, c - 1, v)
        if title == "Oculta":
            decoy.hide()
    sheet = book.add_worksheet("Extrato")
    for r, c, v in cells():
        if isinstance(v, datetime.date):
            sheet.write_datetime(r - 1, c - 1, datetime.datetime.combine(v, datetime.time()), date)
        elif r > 1 and c == 13:
            sheet.write_formula(r - 1, c - 1, "=ROUND(L%d*0.8,2)" % r, None, v)
        elif r == 3 and c == 2:
            sheet.write_rich_string(r - 1, c - 1, bold, "MARIA ", "D'ÁVILA SÃO JOÃO")
        elif r == 4 and c == 1:
            sheet.write_formula(r - 1, c - 1, '="77889"&"90011"', None, v)
        elif isinstance(v, str):
            sheet.write_string(r - 1, c - 1, v)
        else:
            sheet.write_number(r - 1, c - 1, v)
    sheet.activate()
    book.close()


def package(name, parts):
    with zipfile.ZipFile(out(name), "w", zipfile.ZIP_DEFLATED) as z:
        for part, text in parts:
            z.writestr(part, text)


CONTENT_TYPES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">
<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>
<Default Extension="xml" ContentType="application/xml"/>
<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>
<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>
<Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/>
%s</Types>"""
ROOT_RELS = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>
</Relationships>"""
WORKBOOK = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships">
<sheets><sheet name="Extrato" sheetId="1" r:id="rId3"/></sheets></workbook>"""
STYLES = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">
<numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy;@"/></numFmts>
<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>
<fills count="1"><fill><patternFill patternType="none"/></fill></fills>
<borders count="1"><border/></borders>
<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>
<cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="true"/></cellXfs>
</styleSheet>"""


def esc(text):
    return text.replace("&", "&amp;").replace("<", "&lt;").replace(">", "&gt;")


def column_name(c):
    name = ""
    while c:
        c, rest = divmod(c - 1, 26)
        name = chr(65 + rest) + name
    return name


def serial(d):
    return (d - datetime.date(1899, 12, 30)).days


def poi_sxssf():
    """What a streaming writer such as POI's SXSSF emits: inline strings, dates as numbers with a
    custom date format, references on every cell."""
    rows = {}
    for r, c, v in cells():
        ref = "%s%d" % (column_name(c), r)
        if isinstance(v, datetime.date):
            xml = '<c r="%s" s="1"><v>%d</v></c>' % (ref, serial(v))
        elif isinstance(v, str):
            xml = '<c r="%s" t="inlineStr"><is><t>%s</t></is></c>' % (ref, esc(v))
        else:
            xml = '<c r="%s"><v>%r</v></c>' % (ref, v)
        rows.setdefault(r, []).append((c, xml))
    data = "".join('<row r="%d">%s</row>' % (r, "".join(x for _, x in sorted(cs)))
                   for r, cs in sorted(rows.items()))
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.openxml'
             'formats.org/spreadsheetml/2006/main"><dimension ref="A1"/><sheetData>%s</sheetData>'
             '</worksheet>' % data)
    rels = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/>
</Relationships>"""
    package("poi-sxssf.xlsx", [("[Content_Types].xml", CONTENT_TYPES % ""), ("_rels/.rels", ROOT_RELS),
                               ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", rels),
                               ("xl/styles.xml", STYLES), ("xl/worksheets/sheet1.xml", sheet)])


def bare_cells():
    """Cells without references, ISO dates (t="d"), a formula text (t="str"), shared strings
    with rich-text runs and a phonetic run, relationship targets that climb ("../")."""
    strings = []
    rows = []
    for r in range(1, 5):
        values = {c: v for rr, c, v in cells() if rr == r}
        xml = []
        for c in range(1, 14):
            v = values.get(c)
            if v is None:
                xml.append("<c/>")
            elif isinstance(v, datetime.date):
                xml.append('<c t="d"><v>%sT00:00:00</v></c>' % v.isoformat())
            elif r == 4 and c == 1:
                xml.append('<c t="str"><f>"77889"&amp;"90011"</f><v>%s</v></c>' % v)
            elif isinstance(v, str):
                strings.append(v)
                xml.append('<c t="s"><v>%d</v></c>' % (len(strings) - 1))
            else:
                xml.append("<c><v>%r</v></c>" % v)
        rows.append("<row>%s</row>" % "".join(xml))
    items = []
    for s in strings:
        if s == "JOSÉ DA SILVA":
            items.append('<si><r><rPr><b/></rPr><t>JOSÉ</t></r><r><t xml:space="preserve"> DA '
                         'SILVA</t></r><rPh sb="0" eb="1"><t>ジョゼ</t></rPh></si>')
        else:
            items.append("<si><t>%s</t></si>" % esc(s))
    sst = ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n<sst xmlns="http://schemas.'
           'openxmlformats.org/spreadsheetml/2006/main" count="%d" uniqueCount="%d">%s</sst>'
           % (len(items), len(items), "".join(items)))
    sheet = ('<?xml version="1.0" encoding="UTF-8"?>\n<worksheet xmlns="http://schemas.openxml'
             'formats.org/spreadsheetml/2006/main"><sheetData>%s</sheetData></worksheet>'
             % "".join(rows))
    rels = """<?xml version="1.0" encoding="UTF-8" standalone="yes"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">
<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="./worksheets/../worksheets/sheet1.xml"/>
<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="../xl/styles.xml"/>
<Relationship Id="rId4" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>
</Relationships>"""
    types = CONTENT_TYPES % ('<Override PartName="/xl/sharedStrings.xml" ContentType="application/'
                             'vnd.openxmlformats-officedocument.spreadsheetml.sharedStrings+xml"/>\n')
    package("bare-cells.xlsx", [("[Content_Types].xml", types), ("_rels/.rels", ROOT_RELS),
                                ("xl/workbook.xml", WORKBOOK), ("xl/_rels/workbook.xml.rels", rels),
                                ("xl/styles.xml", STYLES), ("xl/worksheets/sheet1.xml", sheet),
                                ("xl/sharedStrings.xml", sst)])


def brazilian_amount(v):
    return ("%.2f" % v).replace(".", ",")


def python_csv():
    """Python's csv module, ";" and Windows-1252 as Brazilian exports write them."""
    with open(out("python-csv-cp1252.csv"), "w", newline="", encoding="cp1252") as f:
        w = csv.writer(f, delimiter=";")
        rows = [HEADINGS]
        for key, name, parc, date, base, paid in LINES:
            row = [""] * 13
            row[0], row[1], row[7] = key, name, str(parc)
            row[9] = date.strftime("%d/%m/%Y")
            row[11] = "R$ " + brazilian_amount(base).replace("1234,", "1.234,").replace("1500,", "1.500,")
            row[12] = brazilian_amount(paid)
            for c, v in FILLER.items():
                row[c - 1] = v
            rows.append(row)
        w.writerows(rows)
    # Tabs, UTF-8 with its mark, ISO dates with a time, amounts with a decimal point.
    with open(out("tabs-utf8-bom.txt"), "w", newline="", encoding="utf-8-sig") as f:
        w = csv.writer(f, delimiter="\t", lineterminator="\r\n")
        w.writerow(HEADINGS)
        for i, (key, name, parc, date, base, paid) in enumerate(LINES):
            row = [""] * 13
            row[0], row[1], row[7] = key, name, str(parc)
            for c, v in FILLER.items():
                row[c - 1] = v
            row[9] = date.strftime("%Y/%m/%d") if i == 2 else date.strftime("%Y-%m-%d 00:00:00")
            row[11], row[12] = "%.2f" % base, "%.2f" % paid
            w.writerow(row)


def damaged_files():
    open(out("empty.xlsx"), "wb").close()
    with open(out("xlsxwriter.xlsx"), "rb") as f:
        whole = f.read()
    with open(out("truncated.xlsx"), "wb") as f:
        f.write(whole[: len(whole) // 2])
    rnd = random.Random(18)
    with open(out("random.xls"), "wb") as f:
        f.write(bytes(rnd.randrange(256) for _ in range(3000)))
    with zipfile.ZipFile(out("zip-without-workbook.xlsx"), "w") as z:
        z.writestr("leia-me.txt", "nada aqui")
    with open(out("page.xls"), "w", encoding="utf-8") as f:
        f.write("<html><body><table><tr><td>Proposta</td></tr></table></body></html>\n")
    # Told by content, not by name.
    shutil.copyfile(out("xlsxwriter.xlsx"), out("xlsx-named-xls.xls"))


with_openpyxl()
uncalculated_formulas()
with_xlsxwriter("xlsxwriter.xlsx", {})
with_xlsxwriter("xlsxwriter-constant-memory.xlsx", {"constant_memory": True})
formulas_and_sheets()
poi_sxssf()
bare_cells()
python_csv()
damaged_files()
