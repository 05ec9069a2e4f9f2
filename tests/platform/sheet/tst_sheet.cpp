/*
 * Exercises the spreadsheet layer end to end. Cells written with WorkbookWriter or writeExport are
 * read back through readSheet, and text is parsed by amountFromText and dateFromText. A corpus of
 * files from several producers must all yield the same statement, and broken, foreign or protected
 * files must be refused with exact messages. XmlScanner is also driven token by token. Every slot
 * that writes a file puts it in m_dir, and readSheet's result is tested for truth before its value
 * or error is used.
 */
#include "platform/sheet/Sheet.h"
#include "platform/sheet/TextValues.h"
#include "platform/sheet/WorkbookWriter.h"
#include "platform/sheet/XmlScanner.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

/// One line of the statement every file of the corpus holds.
struct Line
{
    // Compared with text() of column 1, so it stays a string and keeps leading zeros such as
    // 0012345.
    QString key;
    QString name;
    qint64 installment;
    QDate date;
    // base and paid are the expected number() of columns 12 and 13.
    double base;
    double paid;
};

// The statement lines in sheet order: entry i is expected on row 2 + i, so rows 2 to 4 hold data
// and row 5 must be empty.
const QList<Line> kStatement = {
    {QStringLiteral("0012345"), QStringLiteral("JOSÉ DA SILVA"), 1, QDate(2024, 5, 10), 1234.56, 987.65},
    {QStringLiteral("H-2002"), QStringLiteral("MARIA D'ÁVILA SÃO JOÃO"), 2, QDate(2024, 5, 11), 1500.0, 1200.0},
    {QStringLiteral("7788990011"), QStringLiteral("AÇÃO & CIA LTDA"), 6, QDate(2024, 5, 12), 310.4, 248.32},
};

} // namespace

// QtTest runs each private slot in declaration order, and a slot with a _data twin runs once for
// every row that twin adds.
class TestSheet : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writtenCellsReadBack();
    void exportLayout();
    void amountsByBrazilianRules_data();
    void amountsByBrazilianRules();
    void datesFromText_data();
    void datesFromText();
    void corpusStatementsReadAlike_data();
    void corpusStatementsReadAlike();
    void corpusRefusals_data();
    void corpusRefusals();
    void uncalculatedFormulaIsUnreadable();
    void csvQuotesAndLeadingZeros();
    void brokenContainersAreDamaged_data();
    void brokenContainersAreDamaged();
    void xmlScannerTextAndBrokenDocuments_data();
    void xmlScannerTextAndBrokenDocuments();

private:
    // Every file a test writes goes inside m_dir, so nothing is left behind once the directory
    // goes away.
    QString path(const QString& name) const { return m_dir.filePath(name); }
    // The temporary directory is created with the test object and removed, with all its files,
    // when the object is destroyed.
    QTemporaryDir m_dir;
};

void TestSheet::writtenCellsReadBack()
{
    // The tests run under pt_BR: numbers must still be written with a decimal point.
    const QString file = path(QStringLiteral("cells.xlsx"));
    {
        // The writer sits in its own scope so it is gone before readSheet opens the same file.
        WorkbookWriter w(file);
        w.write(1, 1, QStringLiteral("D'ÁVILA SAÚDE"), true);
        // A whole number past the 32-bit range must read back as plain digits, with no decimal
        // part or exponent.
        w.write(2, 1, 12345678901.0);
        w.write(2, 2, 1234.56);
        w.write(2, 3, QDate(2024, 3, 5));
        // Column 4 is skipped on purpose; the empty-cell checks below rely on that gap inside the
        // data.
        w.write(2, 5, 7);
        // A money-formatted cell must still read back as an ordinary number.
        w.writeMoney(3, 1, 0.5);
        QVERIFY(w.save());
    }
    auto sheet = readSheet(file);
    // error() is only asked for when ok() is false, so a passing read never touches it.
    QVERIFY2(sheet, qPrintable(sheet.ok() ? QString() : sheet.error().text()));
    QCOMPARE(sheet->text(1, 1), QStringLiteral("D'ÁVILA SAÚDE"));
    QCOMPARE(sheet->kind(1, 1), Sheet::Kind::Text);
    QCOMPARE(sheet->text(2, 1), QStringLiteral("12345678901"));
    QCOMPARE(sheet->number(2, 2), 1234.56);
    // text() of a number uses a decimal point even under pt_BR, not the comma.
    QCOMPARE(sheet->text(2, 2), QStringLiteral("1234.56"));
    QCOMPARE(sheet->date(2, 3), std::optional<QDate>(QDate(2024, 3, 5)));
    QCOMPARE(sheet->integer(2, 5), qint64(7));
    QCOMPARE(sheet->number(3, 1), 0.5);
    // Empty cells, inside and outside the data: empty text and 0.
    QVERIFY(sheet->isEmpty(2, 4));
    QCOMPARE(sheet->text(2, 4), QString(QLatin1String("")));
    QCOMPARE(sheet->number(2, 4), 0.0);
    // A cell far outside the written range is empty and has no date; it is not an error.
    QVERIFY(sheet->isEmpty(500, 50));
    QCOMPARE(sheet->date(500, 50), std::optional<QDate>());
}

void TestSheet::exportLayout()
{
    const QString file = path(QStringLiteral("export.xlsx"));
    // The layout checked below puts the title on row 1, a blank row 2, the header on row 3 and one
    // row per data line after it.
    QVERIFY(writeExport(file, QStringLiteral("Relatório - Produção"),
                        {QStringLiteral("Vendedor"), QStringLiteral("Valor")},
                        {{QStringLiteral("ANA"), 10.5}, {QStringLiteral("BIA"), 3}}));
    // No leftover file with a .part suffix may remain beside the finished export.
    QVERIFY(!QFile::exists(file + QStringLiteral(".part")));
    auto sheet = readSheet(file);
    QVERIFY(sheet);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("Relatório - Produção"));
    QVERIFY(sheet->isEmpty(2, 1));
    QCOMPARE(sheet->text(3, 1), QStringLiteral("Vendedor"));
    QCOMPARE(sheet->text(3, 2), QStringLiteral("Valor"));
    QCOMPARE(sheet->text(4, 1), QStringLiteral("ANA"));
    QCOMPARE(sheet->number(4, 2), 10.5);
    QCOMPARE(sheet->text(5, 1), QStringLiteral("BIA"));
    // Title, blank row, header and two data rows make five rows.
    QCOMPARE(sheet->rowCount(), 5);
}

void TestSheet::amountsByBrazilianRules_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("amount");
    // "." groups thousands, "," is the decimal separator.
    QTest::newRow("1.234") << "1.234" << true << 1234.0;
    QTest::newRow("1.500") << "1.500" << true << 1500.0;
    QTest::newRow("1.234,56") << "1.234,56" << true << 1234.56;
    QTest::newRow("1,5") << "1,5" << true << 1.5;
    // With only a comma, three digits after it are still decimals: 1,234 is 1.234, while 1.234 is
    // 1234.
    QTest::newRow("1,234") << "1,234" << true << 1.234;
    QTest::newRow("1.234.567,8") << "1.234.567,8" << true << 1234567.8;
    // Both separators: the last one is the decimal.
    QTest::newRow("1,234.56") << "1,234.56" << true << 1234.56;
    QTest::newRow("1,234,567.5") << "1,234,567.5" << true << 1234567.5;
    // A single "." not followed by exactly three digits is decimal.
    QTest::newRow("1234.56") << "1234.56" << true << 1234.56;
    QTest::newRow("0.5") << "0.5" << true << 0.5;
    // Three digits after a single dot still read as decimals when the whole part is 0, so 0.500 is
    // 0.5, not 500.
    QTest::newRow("0.500") << "0.500" << true << 0.5;
    QTest::newRow("12.5") << "12.5" << true << 12.5;
    // Currency, blanks and signs.
    QTest::newRow("R$ 1.500,00") << "R$ 1.500,00" << true << 1500.0;
    QTest::newRow("R$ -5,00") << "R$ -5,00" << true << -5.0;
    QTest::newRow("-R$ 5,00") << "-R$ 5,00" << true << -5.0;
    // A trailing minus and surrounding parentheses both make the amount negative, like a leading
    // sign.
    QTest::newRow("1.234,56-") << "1.234,56-" << true << -1234.56;
    QTest::newRow("(10,00)") << "(10,00)" << true << -10.0;
    QTest::newRow("whole") << " 250 " << true << 250.0;
    // Exponent notation is accepted: 1.5E+3 reads as 1500.
    QTest::newRow("exponent") << "1.5E+3" << true << 1500.0;
    // Not amounts.
    QTest::newRow("empty") << "" << false << 0.0;
    QTest::newRow("R$ alone") << "R$" << false << 0.0;
    QTest::newRow("letters") << "ABC" << false << 0.0;
    // Uneven dot groups are refused rather than read as some number.
    QTest::newRow("bad grouping") << "1.23.4" << false << 0.0;
    QTest::newRow("two commas") << "1,2,3" << false << 0.0;
    QTest::newRow("grouping after decimal") << "1,234.5.6" << false << 0.0;
    // A date-shaped text is not an amount, even though it holds only digits and separators.
    QTest::newRow("date") << "10/05/2024" << false << 0.0;
}

void TestSheet::amountsByBrazilianRules()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, amount);
    // For refused text no value comes back, so the row's expected amount of 0 is only compared
    // further down, through the sheet.
    const auto v = amountFromText(text);
    QCOMPARE(v.has_value(), valid);
    if (valid)
        QCOMPARE(*v, amount);

    // A text cell reads the same way through the sheet; what is no amount reads as 0.
    const QString file = path(QStringLiteral("amount.xlsx"));
    {
        WorkbookWriter w(file);
        w.write(1, 1, text);
        QVERIFY(w.save());
    }
    auto sheet = readSheet(file);
    QVERIFY(sheet);
    // For refused rows this checks that number() of a text cell falls back to 0.0, the value those
    // rows carry.
    QCOMPARE(sheet->number(1, 1), amount);
}

void TestSheet::datesFromText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QDate>("date");
    QTest::newRow("dd/mm/yyyy") << "05/03/2024" << QDate(2024, 3, 5);
    QTest::newRow("with time") << "05/03/2024 08:30" << QDate(2024, 3, 5);
    QTest::newRow("d/m/yyyy with time") << "5/3/2024 08:30:00" << QDate(2024, 3, 5);
    QTest::newRow("iso") << "2024-03-05" << QDate(2024, 3, 5);
    QTest::newRow("iso with time") << "2024-03-05 00:00:00" << QDate(2024, 3, 5);
    QTest::newRow("iso T") << "2024-03-05T10:00:00" << QDate(2024, 3, 5);
    QTest::newRow("yyyy/mm/dd") << "2024/03/05" << QDate(2024, 3, 5);
    // A two-digit year 24 becomes 2024.
    QTest::newRow("two-digit year is this century") << "05/03/24" << QDate(2024, 3, 5);
    // 31 February does not exist, so no date comes back even though the shape matches dd/mm/yyyy.
    QTest::newRow("not a date") << "31/02/2024" << QDate();
    // An amount with dots and a comma must not be taken for a date.
    QTest::newRow("amount") << "1.234,56" << QDate();
}

void TestSheet::datesFromText()
{
    QFETCH(QString, text);
    QFETCH(QDate, date);
    // A missing result is mapped to a null QDate so it compares equal to the rows that expect
    // none.
    QCOMPARE(dateFromText(text).value_or(QDate()), date);
}

void TestSheet::corpusStatementsReadAlike_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("sheetName");
    QTest::addColumn<QStringList>("sheetNames");
    // The workbook has a single sheet, named Extrato.
    const QStringList one{QStringLiteral("Extrato")};
    // Hidden first sheet, a visible decoy, the statement active; formulas, rich text.
    const QStringList three{QStringLiteral("Oculta"), QStringLiteral("Capa"), QStringLiteral("Extrato")};
    // Two sheets with a hidden first one; name() must still be Extrato, the second.
    const QStringList hiddenFirst{QStringLiteral("Oculta"), QStringLiteral("Extrato")};
    QTest::newRow("openpyxl (absolute part names)") << "openpyxl.xlsx" << "Extrato" << one;
    QTest::newRow("xlsxwriter") << "xlsxwriter.xlsx" << "Extrato" << one;
    QTest::newRow("xlsxwriter constant memory (inline strings)")
        << "xlsxwriter-constant-memory.xlsx" << "Extrato" << one;
    QTest::newRow("xlsxwriter formulas, hidden and active sheets")
        << "xlsxwriter-formulas.xlsx" << "Extrato" << three;
    QTest::newRow("POI SXSSF style (inline strings, custom date format)")
        << "poi-sxssf.xlsx" << "Extrato" << one;
    QTest::newRow("cells without references, t=d, t=str, phonetic runs")
        << "bare-cells.xlsx" << "Extrato" << one;
    QTest::newRow("LibreOffice xlsx") << "libreoffice.xlsx" << "Extrato" << three;
    QTest::newRow("LibreOffice xls (formulas, active sheet)") << "libreoffice.xls" << "Extrato" << three;
    QTest::newRow("LibreOffice ods (hidden first sheet)") << "libreoffice.ods" << "Extrato" << hiddenFirst;
    // Text files have no sheet names, so the single sheet takes the file's base name without its
    // extension.
    QTest::newRow("LibreOffice csv with ;") << "libreoffice-semicolon.csv" << "libreoffice-semicolon"
                                           << QStringList{QStringLiteral("libreoffice-semicolon")};
    QTest::newRow("Gnumeric xlsx (inline strings)") << "gnumeric.xlsx" << "Extrato" << three;
    QTest::newRow("Gnumeric xls") << "gnumeric.xls" << "Extrato" << three;
    QTest::newRow("Gnumeric ods (active sheet)") << "gnumeric.ods" << "Extrato" << three;
    QTest::newRow("Python csv, ; and Windows-1252") << "python-csv-cp1252.csv" << "python-csv-cp1252"
                                                   << QStringList{QStringLiteral("python-csv-cp1252")};
    QTest::newRow("tabs, UTF-8 with BOM, ISO dates") << "tabs-utf8-bom.txt" << "tabs-utf8-bom"
                                                    << QStringList{QStringLiteral("tabs-utf8-bom")};
    // The content, not the .xls extension, decides how this file is read.
    QTest::newRow("xlsx named .xls") << "xlsx-named-xls.xls" << "Extrato" << one;
}

void TestSheet::corpusStatementsReadAlike()
{
    QFETCH(QString, file);
    QFETCH(QString, sheetName);
    QFETCH(QStringList, sheetNames);
    // QFINDTESTDATA gives an empty string when the file is not found, and the next check then
    // names the missing file.
    const QString found = QFINDTESTDATA(QStringLiteral("data/") + file);
    QVERIFY2(!found.isEmpty(), qPrintable(file));
    auto sheet = readSheet(found);
    QVERIFY2(sheet, qPrintable(sheet.ok() ? QString() : sheet.error().text()));
    QCOMPARE(sheet->name(), sheetName);
    // sheetNames() lists every sheet, hidden ones included and in workbook order, while name() is
    // the sheet whose cells are read.
    QCOMPARE(sheet->sheetNames(), sheetNames);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("Proposta"));
    QCOMPARE(sheet->text(1, 2), QStringLiteral("Beneficiário"));
    for (int i = 0; i < kStatement.size(); ++i) {
        const Line& l = kStatement[i];
        const int row = 2 + i;
        QCOMPARE(sheet->text(row, 1), l.key);
        QCOMPARE(sheet->text(row, 2), l.name);
        // Columns 8, 10, 12 and 13 hold installment, date, base and paid; of the columns between,
        // only column 4 is checked.
        QCOMPARE(sheet->integer(row, 8), l.installment);
        QCOMPARE(sheet->date(row, 10), std::optional<QDate>(l.date));
        QCOMPARE(sheet->number(row, 12), l.base);
        QCOMPARE(sheet->number(row, 13), l.paid);
        // Column 4 holds the same formatted document number on every line and must keep its dots
        // and dash as text.
        QCOMPARE(sheet->text(row, 4), QStringLiteral("123.456.789-09"));
    }
    // Row 5 follows the three statement lines and must be empty in every format of the corpus.
    QVERIFY(sheet->isEmpty(5, 1));
}

void TestSheet::corpusRefusals_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("message");
    // Messages are matched exactly and name the file by its base name, not its full path.
    QTest::newRow("zero bytes") << "empty.xlsx" << "O arquivo empty.xlsx está danificado e não pôde ser lido.";
    QTest::newRow("truncated xlsx") << "truncated.xlsx"
                                    << "O arquivo truncated.xlsx está danificado e não pôde ser lido.";
    QTest::newRow("truncated xls") << "truncated.xls"
                                   << "O arquivo truncated.xls está danificado e não pôde ser lido.";
    QTest::newRow("truncated ods") << "truncated.ods"
                                   << "O arquivo truncated.ods está danificado e não pôde ser lido.";
    // Content that is no spreadsheet at all gets a different message from a damaged container.
    QTest::newRow("random bytes") << "random.xls" << "O arquivo random.xls não é uma planilha.";
    QTest::newRow("zip without a workbook") << "zip-without-workbook.xlsx"
                                            << "O arquivo zip-without-workbook.xlsx não é uma planilha.";
    QTest::newRow("HTML named .xls") << "page.xls" << "O arquivo page.xls não é uma planilha.";
    // Each of the three container formats has its own password-protected sample, all with the same
    // message.
    QTest::newRow("password xlsx")
        << "password.xlsx"
        << "A planilha password.xlsx está protegida por senha: salve-a sem senha e importe de novo.";
    QTest::newRow("password xls")
        << "password.xls"
        << "A planilha password.xls está protegida por senha: salve-a sem senha e importe de novo.";
    QTest::newRow("password ods")
        << "password.ods"
        << "A planilha password.ods está protegida por senha: salve-a sem senha e importe de novo.";
}

void TestSheet::corpusRefusals()
{
    QFETCH(QString, file);
    QFETCH(QString, message);
    const QString found = QFINDTESTDATA(QStringLiteral("data/") + file);
    QVERIFY2(!found.isEmpty(), qPrintable(file));
    auto sheet = readSheet(found);
    // The result must be false; its error's message field is compared, not the longer text().
    QVERIFY(!sheet);
    QCOMPARE(sheet.error().message, message);
}

void TestSheet::uncalculatedFormulaIsUnreadable()
{
    // openpyxl stores formulas without their results: such a cell is neither empty nor 0.
    auto sheet = readSheet(QFINDTESTDATA("data/openpyxl-uncalculated.xlsx"));
    QVERIFY(sheet);
    // The cell with a stored value in column 12 still reads as a number; only the formula cell in
    // column 13 lacks a result.
    QCOMPARE(sheet->kind(2, 12), Sheet::Kind::Number);
    QCOMPARE(sheet->kind(2, 13), Sheet::Kind::Unreadable);
    QVERIFY(!sheet->isEmpty(2, 13));
}

void TestSheet::csvQuotesAndLeadingZeros()
{
    const QString file = path(QStringLiteral("statement.csv"));
    QFile f(file);
    QVERIFY(f.open(QIODevice::WriteOnly));
    // Records end in CRLF while a quoted field holds a bare LF, doubled quotes and a comma; the
    // last field quotes an amount with a comma as thousands separator.
    f.write("PROPOSTA,NOME,VALOR\r\n000123,\"SILVA, JOSE \"\"ZE\"\"\nSEGUNDA LINHA\",150.75\r\n"
            "000124,,\"1,234.50\"\r\n");
    f.close();
    auto sheet = readSheet(file);
    QVERIFY2(sheet, qPrintable(sheet.ok() ? QString() : sheet.error().text()));
    // A field of digits with leading zeros stays text in a CSV instead of becoming 123.
    QCOMPARE(sheet->text(2, 1), QStringLiteral("000123"));
    QCOMPARE(sheet->kind(2, 1), Sheet::Kind::Text);
    QCOMPARE(sheet->text(2, 2), QStringLiteral("SILVA, JOSE \"ZE\"\nSEGUNDA LINHA"));
    QCOMPARE(sheet->number(2, 3), 150.75);
    QCOMPARE(sheet->text(3, 1), QStringLiteral("000124"));
    // An empty field between two commas is an empty cell.
    QVERIFY(sheet->isEmpty(3, 2));
    // "1,234.50" follows the both-separators rule: the last one, the dot, is the decimal.
    QCOMPARE(sheet->number(3, 3), 1234.5);
    // The quoted newline does not start a new row: header plus two records make three.
    QCOMPARE(sheet->rowCount(), 3);

    // A title line above the header does not hide the ";" separator.
    QFile titled(path(QStringLiteral("titled.csv")));
    QVERIFY(titled.open(QIODevice::WriteOnly));
    // The title line has no separator and holds a byte outside UTF-8; detection must still pick
    // ";" from the lines below, and the title must read back as the accented text compared next.
    titled.write("Extrato de comiss\xf5" "es - maio\r\nPROPOSTA;VALOR\r\n0001;1.234,56\r\n");
    titled.close();
    sheet = readSheet(titled.fileName());
    QVERIFY(sheet);
    QCOMPARE(sheet->text(1, 1), QStringLiteral("Extrato de comissões - maio"));
    QCOMPARE(sheet->text(3, 1), QStringLiteral("0001"));
    // With ";" as the field separator, 1.234,56 reads by the Brazilian rules as 1234.56.
    QCOMPARE(sheet->number(3, 2), 1234.56);
}

void TestSheet::brokenContainersAreDamaged_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    // Each row is a file that starts like a known container but cannot be opened, named with the
    // matching extension.
    QTest::newRow("zip signature only") << "other.xlsx" << QByteArray("PK\x03\x04 not really a zip", 24);
    QTest::newRow("compound file header only")
        << "old.xls" << QByteArray("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1 broken", 15);
}

void TestSheet::brokenContainersAreDamaged()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFile f(path(name));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(content);
    f.close();
    auto sheet = readSheet(path(name));
    QVERIFY(!sheet);
    // Damage is reported with the file name put into the fixed message.
    QCOMPARE(sheet.error().message,
             QStringLiteral("O arquivo %1 está danificado e não pôde ser lido.").arg(name));

    // A path that was never written gives a not-found message; only its beginning is checked.
    auto missing = readSheet(path(QStringLiteral("nowhere.xlsx")));
    QVERIFY(!missing);
    QVERIFY(missing.error().message.startsWith(QStringLiteral("Arquivo não encontrado")));
}

void TestSheet::xmlScannerTextAndBrokenDocuments_data()
{
    QTest::addColumn<QByteArray>("xml");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    // Named and numeric entities, decimal and hexadecimal, are all resolved in the element text.
    QTest::newRow("entities") << QByteArray("<a x=\"1\">A&amp;B &lt;C&gt; &#233;&#xE9; &quot;&apos;</a>")
                              << "A&B <C> éé \"'" << true;
    QTest::newRow("CDATA") << QByteArray("<a><![CDATA[x<y]]></a>") << "x<y" << true;
    QTest::newRow("declaration and comment")
        << QByteArray("<?xml version=\"1.0\"?><!-- nota --><a>t</a>") << "t" << true;
    // elementText() joins the text of nested elements and skips self-closing ones, giving xy.
    QTest::newRow("nested and self-closing") << QByteArray("<a><b/>x<c k='v'>y</c></a>") << "xy" << true;
    QTest::newRow("prefixed names") << QByteArray("<n:a xmlns:n=\"u\"><n:b>z</n:b></n:a>") << "z" << true;
    // Broken rows still yield the text read before the break, and failed() must report the break
    // afterwards.
    QTest::newRow("ends inside a tag") << QByteArray("<a>t<b") << "t" << false;
    QTest::newRow("ends with an element open") << QByteArray("<a><b>t</b>") << "t" << false;
    QTest::newRow("end without a start") << QByteArray("<a>t</a></b>") << "t" << false;
    // A document type declaration is refused outright, so no entity is expanded and no text is
    // read.
    QTest::newRow("document type refused")
        << QByteArray("<!DOCTYPE a [<!ENTITY e \"x\">]><a>&e;</a>") << "" << false;
    // An unquoted attribute value is refused before the element's text can be read.
    QTest::newRow("attribute without quotes") << QByteArray("<a x=1>t</a>") << "" << false;
}

void TestSheet::xmlScannerTextAndBrokenDocuments()
{
    QFETCH(QByteArray, xml);
    QFETCH(QString, text);
    QFETCH(bool, valid);
    XmlScanner scanner(xml);
    QString read;
    // The loop stops on Done or Invalid; failed() is checked once it has ended.
    for (auto t = scanner.next(); t != XmlScanner::Token::Done && t != XmlScanner::Token::Invalid;
         t = scanner.next()) {
        // name() must give the local name, since the prefixed row expects n:a to match "a".
        if (t == XmlScanner::Token::Start && scanner.name() == "a")
            read = scanner.elementText();
    }
    QCOMPARE(read, text);
    QCOMPARE(!scanner.failed(), valid);
}

// Runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(TestSheet)
#include "tst_sheet.moc"
