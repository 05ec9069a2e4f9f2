/*
 * Drives the seller commission payment screen through its widgets, found by object name. Its
 * payment-date prompt, report viewer and sheet opener are replaced in Screen by lambdas that
 * record what they receive, so no dialog blocks the test. payfix::build fills each test database,
 * and paymentDebits counts the ledger rows that a recorded payment leaves. The cases cover each
 * output mode with the prompt confirmed or cancelled, a click with only one date, refusals of
 * unknown names or a bad payment date, and the file list filled when the final date field is left.
 */
#include "commissions/screens/UnitFrmPgtoVendedores.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "tests/commissions/PaymentFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

/// The screen with its dialogs replaced: the payment date answered, the reports collected.
struct Screen
{
    // The lambdas capture this, so a copied or moved Screen would still write into the original;
    // it is only used in place.
    Screen(Db& db, const QString& folder) : form(db, QStringLiteral("MARIA"), folder)
    {
        // The screen passes the date it suggests; it is kept in prefill, and answer is returned,
        // so tests edit answer before clicking.
        form.askPaymentDate = [this](const QString& today) {
            prefill = today;
            return answer;
        };
        // Instead of showing the report, its title and page count are recorded in the order the
        // screen produces them.
        form.showReport = [this](const report::Report& r) {
            titles << r.definition().title;
            pages << r.pageCount();
        };
        form.openSheet = [this](const QString& path) { opened = path; };
    }

    // findChild returns null for an unknown name, and callers dereference the result directly, so
    // each name must exist on the form.
    template <typename T>
    T* child(const char* name)
    {
        return form.findChild<T*>(QString::fromLatin1(name));
    }

    void period(const QString& start, const QString& end)
    {
        child<QLineEdit>("meinicial")->setText(start);
        child<QLineEdit>("mefinal")->setText(end);
    }

    TFrmPgtoVendedores form;
    // Default answer: 05/04/2024, confirmed.
    TFrmPgtoVendedores::DateAnswer answer{QStringLiteral("05/04/2024"), true};
    QString prefill;
    QStringList titles;
    QList<int> pages;
    QString opened;
};

// Each recorded payment leaves a conta_produtor row with this historico, so the count shows how
// many payments were written.
int paymentDebits(Db& db)
{
    return db.scalar(QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico = "
                                    "'Pagto de Comissão'"))
        ->toInt();
}

} // namespace

class TestFrmPgtoVendedores : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void modes_data();
    void modes();
    void nothingWithoutBothDates();
    void refusals_data();
    void refusals();
    void leavingFinalDateListsStatementFiles();
};

void TestFrmPgtoVendedores::initTestCase()
{
    // Fixing today makes the suggested payment date 05/04/2024, which modes() checks through
    // prefill.
    DateField::setToday(QDate(2024, 4, 5));
}

void TestFrmPgtoVendedores::modes_data()
{
    QTest::addColumn<bool>("pdf");
    QTest::addColumn<bool>("excel");
    QTest::addColumn<bool>("confirmed");
    QTest::addColumn<QStringList>("reports");
    QTest::addColumn<int>("pdfFiles");
    QTest::addColumn<int>("debits");
    QTest::addColumn<QStringList>("messages");

    const QStringList both{QStringLiteral("Data do Pagamento: 05/04/2024"),
                           QStringLiteral("Pagamento dos Repasses em 05/04/2024")};
    // On screen, both reports are previewed; confirming records two debits, and cancelling records
    // none.
    QTest::newRow("screen, confirmed: preview and record")
        << false << false << true << both << 0 << 2 << QStringList();
    QTest::newRow("screen, cancelled: preview, record nothing")
        << false << false << false << both << 0 << 0 << QStringList();
    // PDF mode writes four files and shows nothing, and it records nothing even when confirmed.
    QTest::newRow("pdf: files only, never records")
        << true << false << true << QStringList() << 4 << 0 << QStringList();
    // Screen with Excel writes the same four files, records, and announces the sheet.
    QTest::newRow("screen and excel: files, record, sheet")
        << false << true << true << QStringList() << 4 << 2
        << QStringList{QStringLiteral("Planilha Gerada!!!")};
}

void TestFrmPgtoVendedores::modes()
{
    QFETCH(bool, pdf);
    QFETCH(bool, excel);
    QFETCH(bool, confirmed);
    QFETCH(QStringList, reports);
    QFETCH(int, pdfFiles);
    QFETCH(int, debits);
    QFETCH(QStringList, messages);

    ARVO_TEST_DB(t);
    payfix::build(t.db());
    QTemporaryDir dir;
    const QString folder = dir.filePath(QStringLiteral("comissoes_vendedores"));
    test::MessageRecorder recorder;
    Screen s(t.db(), folder);
    s.answer.confirmed = confirmed;
    s.period(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    s.child<QRadioButton>(pdf ? "rbPDF" : "rbtela")->setChecked(true);
    s.child<QCheckBox>("chExcel")->setChecked(excel);
    s.child<QPushButton>("btrelatorio")->click();

    QCOMPARE(recorder.texts(), messages);
    QCOMPARE(s.prefill, QStringLiteral("05/04/2024"));
    QCOMPARE(s.titles, reports);
    // Only files ending in upper-case .PDF in the output folder are counted.
    QCOMPARE(int(QDir(folder).entryList({QStringLiteral("*.PDF")}, QDir::Files).size()), pdfFiles);
    QCOMPARE(paymentDebits(t.db()), debits);
    if (excel) {
        QCOMPARE(s.opened, s.form.lastSheet());
        // The sheet's name carries the payment date 05/04/2024 as 20240405.
        QCOMPARE(QFileInfo(s.opened).fileName(), QStringLiteral("Pagamento dos Repasses 20240405.xlsx"));
    }

    // A screenshot is taken only for the confirmed on-screen row and only when ARVO_SHOTS names a
    // folder.
    if (!qEnvironmentVariableIsEmpty("ARVO_SHOTS") && !pdf && !excel && confirmed) {
        s.form.resize(760, 520);
        s.form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s.form));
        s.form.grab().save(qEnvironmentVariable("ARVO_SHOTS") + QStringLiteral("/form.png"));
    }
}

// Only the start date is set, so the click must do nothing at all: no prompt, no report and no
// message.
void TestFrmPgtoVendedores::nothingWithoutBothDates()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    test::MessageRecorder recorder;
    Screen s(t.db(), QDir::tempPath());
    s.child<QLineEdit>("meinicial")->setText(QStringLiteral("01/03/2024"));
    s.child<QPushButton>("btrelatorio")->click();
    QVERIFY(s.prefill.isEmpty());
    QVERIFY(s.titles.isEmpty());
    QVERIFY(recorder.texts().isEmpty());
}

void TestFrmPgtoVendedores::refusals_data()
{
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<QString>("administrator");
    QTest::addColumn<QString>("paymentDate");
    QTest::addColumn<QString>("message");
    // Each row triggers one refusal: an insurer or administrator name not on file, or 31/04/2024,
    // which is not a real date.
    QTest::newRow("insurer") << "CIA X" << "" << "05/04/2024" << "Seguradora não Cadastrada!";
    QTest::newRow("administrator") << "" << "ADM X" << "05/04/2024"
                                   << "Administradora não Cadastrada!";
    QTest::newRow("payment date") << "" << "" << "31/04/2024" << "Data Inválida!";
}

void TestFrmPgtoVendedores::refusals()
{
    QFETCH(QString, insurer);
    QFETCH(QString, administrator);
    QFETCH(QString, paymentDate);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    test::MessageRecorder recorder;
    Screen s(t.db(), QDir::tempPath());
    // The refused payment date is what the prompt answers.
    s.answer.text = paymentDate;
    s.period(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    s.child<QComboBox>("cbseguradora")->setCurrentText(insurer);
    s.child<QComboBox>("cbadministradora")->setCurrentText(administrator);
    s.child<QPushButton>("btrelatorio")->click();
    // Exactly one warning, captioned Atenção, and neither a report nor a debit afterwards.
    QCOMPARE(recorder.texts(), QStringList{message});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QVERIFY(s.titles.isEmpty());
    QCOMPARE(paymentDebits(t.db()), 0);
}

void TestFrmPgtoVendedores::leavingFinalDateListsStatementFiles()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    // Producer 21's ledger rows get a source file name, so that name can show up in the file list.
    payfix::exec(t.db(), QStringLiteral("UPDATE conta_produtor SET docorigem = 'marco.xlsx' WHERE "
                                        "repasse = 21"));
    test::MessageRecorder recorder;
    Screen s(t.db(), QDir::tempPath());
    s.period(QStringLiteral("01/03/2024"), QStringLiteral("31/03/2024"));
    // Called directly, as leaving the final date field would, to fill cbdocorigem from the period.
    s.form.mefinalExit();
    auto* files = s.child<QComboBox>("cbdocorigem");
    // Two entries: the first one, plus the single file name set above.
    QCOMPARE(files->count(), 2);
    QCOMPARE(files->itemText(1), QStringLiteral("marco.xlsx"));

    // A chosen file and insurer narrow the run; the summary's title names the insurer.
    files->setCurrentIndex(1);
    s.child<QComboBox>("cbseguradora")->setCurrentText(QStringLiteral("CIA B"));
    s.child<QPushButton>("btrelatorio")->click();
    QCOMPARE(s.titles.value(1),
             QStringLiteral("Pagamento dos Repasses em 05/04/2024 - Filial: CIA B"));
    // The chosen file limits the run to producer 21, so one payment and one debit result.
    QCOMPARE(s.form.lastRun().payments.size(), qsizetype(1));
    QCOMPARE(s.form.lastRun().payments[0].producer, 21);
    QCOMPARE(paymentDebits(t.db()), 1);
}

QTEST_MAIN(TestFrmPgtoVendedores)
#include "tst_frm_pgto_vendedores.moc"
