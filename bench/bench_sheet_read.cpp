// Reading a 20,000-line statement through the sheet layer, as each kind of writer lays it out:
// libxlsxwriter (shared strings), a streaming writer (inline strings, as POI SXSSF or
// xlsxwriter's constant-memory mode write), openpyxl's package (absolute part names, shared
// strings), and a ";" CSV in Windows-1252. Goal: each well under 0.5 s.
// Run: build/bench/bench_sheet_read [lines] [more workbooks to time ...]
// (bench/make_sheet_bench_files.py writes the same statement with the real Python writers.)

#include "BenchSupport.h"
#include "platform/sheet/Sheet.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <zip.h>

#include <algorithm>
#include <ctime>

using namespace arvo;

namespace {

// Pads the key to seven digits, so key(42) is "0000042". The check in timeRead compares the first
// column as text, and a reader that turned it into a number would lose the zeros and fail.
QString key(int i) { return QStringLiteral("%1").arg(i, 7, 10, QLatin1Char('0')); }
// The accented letters make the XML workbooks carry multi-byte UTF-8 and the CSV carry single
// Windows-1252 bytes, so each reader has to decode them.
QString name(int i) { return QStringLiteral("BENEFICIÁRIO NÚMERO %1 DA SILVA").arg(i); }
// Cycles through 997 values from 100.00 (i a multiple of 997) to 1345.00 in steps of 1.25; for
// example base(998) is 101.25. Each value is a multiple of a quarter and so exact in binary, which
// lets timeRead compare the read-back number with != rather than with a tolerance.
double base(int i) { return 100 + (i % 997) * 1.25; }

// Turns a 1-based column number into its letters. Each letter is one digit of a base-26 count with
// no zero digit; zero or a negative number gives an empty string.
QString column(int c)
{
    QString s;
    // Subtracting 1 before the division and the remainder makes 26 give "Z" and 27 give "AA".
    // Trace for 27: (26 % 26) is 0, which prepends 'A'; c becomes 26 / 26 = 1; (0 % 26) prepends
    // 'A' again; c becomes 0 and the loop stops.
    for (; c > 0; c = (c - 1) / 26)
        s.prepend(QChar(u'A' + (c - 1) % 26));
    return s;
}

bool writeZip(const QString& path, const QList<std::pair<QString, QByteArray>>& parts)
{
    int err = 0;
    // ZIP_TRUNCATE empties any file already at the path, so a run never adds to an earlier
    // archive.
    zip_t* z = zip_open(QFile::encodeName(path).constData(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    if (!z)
        return false;
    for (const auto& [part, bytes] : parts) {
        // The last argument 0 means libzip does not free these bytes. It reads them at zip_close,
        // so every QByteArray in parts must stay alive until then.
        zip_source_t* src = zip_source_buffer(z, bytes.constData(), zip_uint64_t(bytes.size()), 0);
        if (!src || zip_file_add(z, part.toUtf8().constData(), src, ZIP_FL_ENC_UTF_8) < 0) {
            zip_source_free(src);
            // zip_discard drops the archive without writing it, so a failed part leaves no
            // half-written workbook behind.
            zip_discard(z);
            return false;
        }
    }
    return zip_close(z) == 0; // the buffers must live until here
}

// The minimal package parts that both writePackage layouts share. Only the "rels" and "xml"
// extensions get a content type. The root relationship points at the workbook by an absolute name
// starting with "/". The workbook names a single sheet "Extrato". The styles add cell format index
// 1, a dd/mm/yyyy date format, which the date cells use through s="1".
const QByteArray kTypes = R"(<?xml version="1.0" encoding="UTF-8"?>
<Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/></Types>)";
const QByteArray kRootRels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="/xl/workbook.xml"/></Relationships>)";
const QByteArray kWorkbook = R"(<?xml version="1.0" encoding="UTF-8"?>
<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><bookViews><workbookView activeTab="0"/></bookViews><sheets><sheet name="Extrato" sheetId="1" r:id="rId1"/></sheets></workbook>)";
const QByteArray kStyles = R"(<?xml version="1.0" encoding="UTF-8"?>
<styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="dd/mm/yyyy"/></numFmts><cellXfs count="2"><xf numFmtId="0"/><xf numFmtId="164" applyNumberFormat="1"/></cellXfs></styleSheet>)";

/// A statement package: inline strings, or shared strings with absolute part names.
bool writePackage(const QString& path, int lines, bool inlineStrings)
{
    QByteArray sheet = R"(<?xml version="1.0" encoding="UTF-8"?>
<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>)";
    // Every text cell appends to this table with no de-duplication, so "PLANO OURO" is stored once
    // per line and the table holds three entries per line. A cell's index is the table's size just
    // after its own entry is appended.
    QStringList strings;
    // Gives back either an inline-string cell, with its text escaped for XML, or a shared-string
    // cell that holds only the index. Which one depends on inlineStrings.
    auto text = [&](int row, int c, const QString& value) {
        const QString ref = column(c) + QString::number(row);
        if (inlineStrings)
            return QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>")
                .arg(ref, value.toHtmlEscaped());
        strings << value;
        return QStringLiteral("<c r=\"%1\" t=\"s\"><v>%2</v></c>").arg(ref).arg(strings.size() - 1);
    };
    // Dates are stored as serial day numbers with style 1, as a spreadsheet writer stores them,
    // not as text.
    const int firstDay = int(serialFromDate(QDate(2024, 5, 1)));
    for (int i = 1; i <= lines; ++i) {
        // Line i goes in row i + 1 and row 1 is left empty, in the same place as the CSV header.
        // timeRead checks its last line at row lines + 1 on that basis.
        const int row = i + 1;
        QString xml = QStringLiteral("<row r=\"%1\">").arg(row);
        xml += text(row, 1, key(i)) + text(row, 2, name(i)) + text(row, 3, QStringLiteral("PLANO OURO"));
        // Columns H, J, L and M are the numbers 8, 10, 12 and 13 that writeWithLibxlsxwriter
        // writes. All formats therefore put the same value in the same cell.
        xml += QStringLiteral("<c r=\"H%1\"><v>%2</v></c>").arg(row).arg(1 + i % 6);
        xml += QStringLiteral("<c r=\"J%1\" s=\"1\"><v>%2</v></c>").arg(row).arg(firstDay + i % 28);
        xml += QStringLiteral("<c r=\"L%1\"><v>%2</v></c><c r=\"M%1\"><v>%3</v></c>")
                   .arg(row)
                   .arg(base(i), 0, 'f', 2)
                   .arg(base(i) * 0.8, 0, 'f', 2);
        sheet += xml.toUtf8() + "</row>";
    }
    sheet += "</sheetData></worksheet>";
    QList<std::pair<QString, QByteArray>> parts{
        {QStringLiteral("[Content_Types].xml"), kTypes},
        {QStringLiteral("_rels/.rels"), kRootRels},
        {QStringLiteral("xl/workbook.xml"), kWorkbook},
        {QStringLiteral("xl/styles.xml"), kStyles},
        {QStringLiteral("xl/worksheets/sheet1.xml"), sheet},
    };
    // The targets are absolute ("/xl/..."), so the reader has to resolve part names that start
    // with "/" rather than names relative to xl/. The inline layout gets no sharedStrings
    // relationship and no sharedStrings part.
    QByteArray rels = R"(<?xml version="1.0" encoding="UTF-8"?>
<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="/xl/worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="/xl/styles.xml"/>)";
    if (!inlineStrings) {
        QByteArray sst = R"(<?xml version="1.0" encoding="UTF-8"?>
<sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">)";
        for (const QString& s : std::as_const(strings))
            sst += "<si><t>" + s.toHtmlEscaped().toUtf8() + "</t></si>";
        sst += "</sst>";
        parts.append({QStringLiteral("xl/sharedStrings.xml"), sst});
        rels += R"(<Relationship Id="rId3" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="/xl/sharedStrings.xml"/>)";
    }
    rels += "</Relationships>";
    parts.append({QStringLiteral("xl/_rels/workbook.xml.rels"), rels});
    return writeZip(path, parts);
}

// Writes the same cells through WorkbookWriter by column number. The date is passed as a QDate, so
// the writer decides how it is stored.
bool writeWithLibxlsxwriter(const QString& path, int lines)
{
    WorkbookWriter w(path, QStringLiteral("Extrato"));
    for (int i = 1; i <= lines; ++i) {
        const int row = i + 1;
        w.write(row, 1, key(i));
        w.write(row, 2, name(i));
        w.write(row, 3, QStringLiteral("PLANO OURO"));
        w.write(row, 8, 1 + i % 6);
        w.write(row, 10, QDate(2024, 5, 1).addDays(i % 28));
        w.write(row, 12, base(i));
        w.write(row, 13, base(i) * 0.8);
    }
    return w.save().ok();
}

bool writeCsv(const QString& path, int lines)
{
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly))
        return false;
    // This header is row 1, so line i is row i + 1, as in the workbooks. The runs of empty fields
    // put Parcela, Data, Base and Pago in columns 8, 10, 12 and 13. The \xe1 is written as a raw
    // byte because the file is Windows-1252, not UTF-8.
    QByteArray all = "Proposta;Benefici\xe1rio;Plano;;;;;Parcela;;Data;;Base;Pago\r\n";
    for (int i = 1; i <= lines; ++i) {
        // The amounts use a comma as the decimal mark and carry an "R$ " prefix. Because timeRead
        // expects column 12 to read back as base(i), the sheet layer must turn "R$ 101,25" into
        // 101.25. toLatin1 keeps Á and Ú as single bytes.
        all += QStringLiteral("%1;%2;PLANO OURO;;;;;%3;;%4;;R$ %5;%6\r\n")
                   .arg(key(i), name(i))
                   .arg(1 + i % 6)
                   .arg(QDate(2024, 5, 1).addDays(i % 28).toString(QStringLiteral("dd/MM/yyyy")))
                   .arg(QString::number(base(i), 'f', 2).replace(u'.', u','))
                   .arg(QString::number(base(i) * 0.8, 'f', 2).replace(u'.', u','))
                   .toLatin1();
    }
    // Succeeds only when every byte was written; a short write counts as a failure.
    return f.write(all) == all.size();
}

// Processor time of the whole process, all threads included, in milliseconds. It grows only while
// the process runs, so time spent waiting on other load is left out.
qint64 cpuMs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return qint64(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

/// Reads the file three times; the best wall and processor times, with a check that every line
/// came through. The processor time shows the cost on a machine that others load.
void timeRead(QTextStream& out, const QString& label, const QString& path, int lines)
{
    // -1 means no run has been timed yet; the first measured value replaces it.
    qint64 best = -1;
    qint64 bestCpu = -1;
    QString problem;
    for (int run = 0; run < 3; ++run) {
        QElapsedTimer timer;
        timer.start();
        const qint64 cpu = cpuMs();
        auto sheet = readSheet(path);
        const qint64 ms = timer.elapsed();
        // Processor time is recorded even for a failed read, before the failure check breaks out
        // of the loop.
        bestCpu = bestCpu < 0 ? cpuMs() - cpu : std::min(bestCpu, cpuMs() - cpu);
        if (!sheet) {
            problem = sheet.error().text();
            break;
        }
        // Only the last line is checked: its key as text and its base as a number. A wrong row
        // count or an offset row shows up there. With lines at 0 no check is made. A mismatch does
        // not stop the runs, and the message stays set for the report.
        if (lines > 0 && (sheet->text(lines + 1, 1) != key(lines) ||
                          sheet->number(lines + 1, 12) != base(lines)))
            problem = QStringLiteral("the last line did not read back");
        best = best < 0 ? ms : std::min(best, ms);
    }
    out << label << " (" << QFileInfo(path).size() / 1024 << " KB): ";
    if (!problem.isEmpty())
        out << "FAILED: " << problem << "\n";
    else
        out << best << " ms (processor " << bestCpu << " ms)"
            << (best <= 500 ? "" : "  ** over 0.5 s **") << "\n";
    out.flush();
}

} // namespace

int main(int argc, char* argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    // lines comes from the first argument. Any further arguments are timed as extra workbooks with
    // the same last-line check, so they must hold this same statement with the same line count.
    const int lines = bench::argument(argc, argv, 1, 20000);
    // The temporary directory and the four files are removed when dir goes out of scope at the end
    // of main.
    QTemporaryDir dir;
    const QString xlsxwriter = dir.filePath(QStringLiteral("libxlsxwriter.xlsx"));
    const QString inlined = dir.filePath(QStringLiteral("inline.xlsx"));
    const QString absolute = dir.filePath(QStringLiteral("absolute.xlsx"));
    const QString csv = dir.filePath(QStringLiteral("extrato.csv"));
    if (!writeWithLibxlsxwriter(xlsxwriter, lines) || !writePackage(inlined, lines, true) ||
        !writePackage(absolute, lines, false) || !writeCsv(csv, lines)) {
        out << "cannot write the statements\n";
        return 1;
    }
    out << "reading " << lines << " statement lines, best of 3:\n";
    timeRead(out, QStringLiteral("libxlsxwriter, shared strings"), xlsxwriter, lines);
    timeRead(out, QStringLiteral("inline strings (streaming writers)"), inlined, lines);
    timeRead(out, QStringLiteral("openpyxl package: absolute part names"), absolute, lines);
    timeRead(out, QStringLiteral("CSV, \";\", Windows-1252"), csv, lines);
    for (int i = 2; i < argc; ++i)
        timeRead(out, QString::fromLocal8Bit(argv[i]), QString::fromLocal8Bit(argv[i]), lines);
    return 0;
}
