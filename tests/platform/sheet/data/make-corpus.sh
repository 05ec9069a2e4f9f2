#!/usr/bin/env bash
# Writes the statement corpus the sheet tests read: the same three-line statement from each
# writer a brokerage receives files from, plus damaged and password-protected files.
# Needs (only to make the files again; the tests read the committed files):
#   apt-get install python3-openpyxl python3-xlsxwriter libreoffice-calc-nogui gnumeric python3-uno
set -euo pipefail
export PYTHONDONTWRITEBYTECODE=1
cd "$(dirname "$0")"
export HOME="$(mktemp -d)" # LibreOffice's profile, thrown away
trap 'rm -rf "$HOME"' EXIT

/usr/bin/python3 make_corpus.py

# ";" separators, text quoted, UTF-8; the plain statement (CSV holds one sheet).
soffice --headless --convert-to csv:"Text - txt - csv (StarCalc)":59,34,76,1 --outdir "$HOME/lo" xlsxwriter.xlsx >/dev/null
cp "$HOME/lo/xlsxwriter.csv" libreoffice-semicolon.csv

# Gnumeric writes inline strings in .xlsx.
ssconvert --export-type=Gnumeric_Excel:xlsx2 xlsxwriter-formulas.xlsx gnumeric.xlsx 2>/dev/null
ssconvert --export-type=Gnumeric_Excel:excel_biff8 xlsxwriter-formulas.xlsx gnumeric.xls 2>/dev/null
# Gnumeric's .ods names the active sheet in settings.xml.
ssconvert --export-type=Gnumeric_OpenCalc:odf xlsxwriter-formulas.xlsx gnumeric.ods 2>/dev/null

# LibreOffice's .xlsx, .xls and .ods (formulas recalculated, hidden and active sheets kept) and
# the password-protected copies, saved through its UNO bridge.
pipe="corpus$$"
soffice --headless --invisible --norestore --accept="pipe,name=$pipe;urp;" &
office=$!
timeout 120 /usr/bin/python3 make_office.py "$pipe" || { kill "$office"; exit 1; }
wait "$office" || true

# Damaged legacy and OpenDocument files: cut in half.
head -c $(( $(stat -c %s libreoffice.xls) / 2 )) libreoffice.xls > truncated.xls
head -c $(( $(stat -c %s libreoffice.ods) / 2 )) libreoffice.ods > truncated.ods
