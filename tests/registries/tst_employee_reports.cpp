/*
 * Renders two employee reports to PDF and checks their text by running the external pdftotext
 * tool. The loan statement is built from loanRows after two addLoan calls. The resignation notice
 * is built from a hand-made row, with no database. keep copies each PDF into ARVO_SHOT_DIR when
 * that variable is set.
 */
#include "registries/EmployeeRecords.h"
#include "registries/screens/EmployeeReports.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// "-raw" keeps text in content order and "-" sends it to stdout; the process gets at most 30
// seconds. If pdftotext cannot start or fails, the output is empty and every contains check fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-raw"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Keeps a copy for looking at when ARVO_SHOT_DIR is set.
void keep(const QString& pdf, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (dir.isEmpty())
        return;
    QDir().mkpath(dir);
    // QFile::copy does not overwrite an existing file, so an old copy is removed first.
    QFile::remove(dir + u'/' + name);
    QFile::copy(pdf, dir + u'/' + name);
}

} // namespace

class TestEmployeeReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loanStatementShowsTheRunningBalance();
    void resignationNoticeIsOnePageWithThePersonsData();
};

// Amounts use comma decimals and dates dd/MM/yyyy. With -raw, each line's date, amount and running
// balance can be matched as one string, e.g. "05/03/2024 30,00 70,00" for the debit that takes 100
// down to 70.
void TestEmployeeReports::loanStatementShowsTheRunningBalance()
{
    ARVO_TEST_DB(t);
    const Employee joana{7, QStringLiteral("JOANA D'ARC")};
    QVERIFY(addLoan(t.db(), joana, QDate(2024, 3, 1), 100, true, "RH").ok());
    QVERIFY(addLoan(t.db(), joana, QDate(2024, 3, 5), 30, false, "RH").ok());
    QTemporaryDir dir;
    const QString pdf = dir.filePath("extrato.pdf");
    report::Report r(loanStatementReport(joana.name), loanRows(t.db(), joana.code).value());
    QVERIFY(r.writePdf(pdf).ok());
    keep(pdf, "loan_statement.pdf");
    const QString text = pdfText(pdf);
    for (const char* expected : {"EXTRATO EMPRÉSTIMO", "JOANA D'ARC", "Data", "Crédito", "Débito",
                                 "Saldo", "01/03/2024 100,00 100,00", "05/03/2024 30,00 70,00",
                                 "Página"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

// The notice takes name, department and CTPS from the row and puts the company name and start date
// into the letter; pageCount must be 1 before writing. simplified() joins wrapped lines so
// sentences split across lines still match.
void TestEmployeeReports::resignationNoticeIsOnePageWithThePersonsData()
{
    const Row person = report::rowsOf({"nome", "departamento", "ctps"},
                                      {{"JOANA D'ARC", "COMERCIAL", "12345/001"}})[0];
    QTemporaryDir dir;
    const QString pdf = dir.filePath("aviso.pdf");
    report::Report r(resignationNoticeReport(),
                     resignationNoticeLines(person, "VELMOR CORRETORA LTDA", "02/01/2020"));
    QCOMPARE(r.pageCount(), 1);
    QVERIFY(r.writePdf(pdf).ok());
    keep(pdf, "resignation_notice.pdf");
    const QString text = pdfText(pdf).simplified();
    for (const char* expected :
         {"AVISO PREVIO DO EMPREGADO", "VELMOR CORRETORA LTDA", "NESTA", "Prezados Senhores,",
          "o emprego que ocupo nesta empresa desde 02/01/2020. Assim sendo",
          "Atenciosamente", "São Luís, _____ / _____ / ________", "Funcionário(a)",
          "Nome completo do funcionário(a) : JOANA D'ARC", ": COMERCIAL",
          "CTPS / Série : 12345/001", "ciente da empresa:", "ass. empregador"})
        QVERIFY2(text.contains(QString::fromUtf8(expected)), expected);
}

QTEST_MAIN(TestEmployeeReports)
#include "tst_employee_reports.moc"
