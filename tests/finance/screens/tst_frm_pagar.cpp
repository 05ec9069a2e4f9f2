/*
 * Screen tests for the payables form, each run on a fresh database. fill inserts two users with
 * different finance levels, an account, a chart code, a creditor and three bills whose due dates
 * are set from the database's CURDATE, and returns the bills' codes. The tests drive the form the
 * way a user would: consult, open a row by its code, settle, and authorise with F5. They check
 * labels, grid colours and fonts, recorded messages and the rows the form writes. The last test
 * settles a bill directly through settlePayable and renders two PDF reports, which it reads back
 * with pdftotext.
 */
#include "core/screens/ScreenKit.h"
#include "finance/PayablesQuery.h"
#include "finance/screens/CostCentrePanel.h"
#include "finance/screens/PayablesReport.h"
#include "finance/screens/UnitFrmPagar.h"
#include "platform/report/Report.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QProcess>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

// Directory for screenshots and PDFs: ARVO_SHOTS when set, otherwise the system temp directory;
// initTestCase creates it.
const QString kShots = qEnvironmentVariable("ARVO_SHOTS", QDir::tempPath());

// Runs pdftotext with -layout, writing to stdout, and waits up to 30 seconds. If the tool cannot
// run, the text is empty and every contains check on it fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

void run(Db& db, const QString& sql, const Params& params = {})
{
    if (auto done = db.exec(sql, params); !done)
        qFatal("%s", qPrintable(done.error().text()));
}

// Reads the first column as a 64-bit integer and ends the process on a query error.
qint64 number(Db& db, const QString& sql)
{
    auto v = db.scalar(sql);
    if (!v)
        qFatal("%s", qPrintable(v.error().text()));
    return v->toLongLong();
}

/// Users ANA (finance 3) and CHEFE (finance 5), account 00001, chart code 21101, creditor 5 and
/// three bills: 1000.00 ten days overdue (3 % a month, 2 % fine), 500.00 falling due and a
/// recurring 850.00 due 15/01/2024.
struct Fixture
{
    // Codes returned by lastInsertId for the overdue bill, the falling-due bill and the recurring
    // bill.
    qint64 overdue = 0;
    qint64 due = 0;
    qint64 recurring = 0;
};

Fixture fill(Db& db)
{
    for (const char* sql :
         {"INSERT INTO usuarios (nome, senha, financeiro) VALUES ('ANA', 'x', '3'), "
          "('CHEFE', 'x', '5')",
          "INSERT INTO contascorrente (conta, descricao) VALUES ('00001', 'BANCO DO BRASIL')",
          "INSERT INTO planocontas (codigo, descricao, chave) VALUES ('21101', 'DESPESAS GERAIS', "
          "'2.1.1.01   DESPESAS GERAIS')",
          "INSERT INTO fornecedores (codigo, tipo, nome) VALUES (5, 'J', 'LUZ E FORÇA SA')"})
        run(db, QString::fromUtf8(sql));
    // Every bill shares creditor 5, the issue date 02/01/2024, 3 % interest and a 2 % fine; only
    // recurrence, document, due date and amount vary.
    const QString insert = QStringLiteral(
        "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, percjuros, "
        "multa) VALUES (5, :fixa, 'NF', :doc, '2024-01-02', :vencto, :valor, 3, 2)");
    auto add = [&](const char* fixa, const char* doc, const QVariant& vencto, double valor) {
        run(db, insert,
            {{QStringLiteral("fixa"), QString::fromLatin1(fixa)},
             {QStringLiteral("doc"), QString::fromLatin1(doc)},
             {QStringLiteral("vencto"), vencto},
             {QStringLiteral("valor"), valor}});
        return db.lastInsertId().value();
    };
    // Due dates are taken from the server's date, so the first bill is ten days overdue and the
    // second five days ahead by the database's own clock.
    const QDate today = db.scalar(QStringLiteral("SELECT CURDATE()"))->toDate();
    Fixture f;
    f.overdue = add("N", "NF10", today.addDays(-10), 1000);
    f.due = add("N", "NF20", today.addDays(5), 500);
    f.recurring = add("S", "ALUGUEL", QDate(2024, 1, 15), 850);
    return f;
}

template <typename T>
T* child(QWidget& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

// Finds the grid row whose consulted cod matches, selects it and double-clicks it to load the bill
// into the form. Fails the test when the code is not among the consulted rows.
void openCod(TFrmPagar& screen, qint64 cod)
{
    const Rows& rows = screen.consulted().rows;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(QStringLiteral("cod")).toLongLong() == cod) {
            screen.grid()->setCurrentIndex(screen.grid()->model()->index(i, 0));
            screen.DBGrid1DblClick();
            return;
        }
    QFAIL("row not consulted");
}

// Focus goes to the grid first so that the F5 key event reaches it.
void pressF5(TFrmPagar& screen)
{
    screen.grid()->setFocus();
    QTest::keyClick(screen.grid(), Qt::Key_F5);
}

} // namespace

class TestFrmPagar : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase() { QDir().mkpath(kShots); }
    void consultChargesColoursAndAuthorisation();
    void settlementCostCentresAndNextMonth();
    void reportsOfDocumentsAndPayments();
};

void TestFrmPagar::consultChargesColoursAndAuthorisation()
{
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    // The recurring bill is removed so that only the 1000.00 overdue bill and the 500.00
    // falling-due bill remain; the two-row check below relies on this.
    run(t.db(), QStringLiteral("DELETE FROM docpagar WHERE cod = :c"),
        {{QStringLiteral("c"), f.recurring}});
    MessageRecorder messages;
    TFrmPagar screen(t.db(), QStringLiteral("ANA"), {});
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Financeiro - Contas a Pagar"));
    QVERIFY(screen.width() <= 1366 && screen.height() <= 768);
    child<QRadioButton>(screen, "rb1")->setChecked(true);
    screen.btconsultarClick();
    // Only the 1000.00 bill is overdue, and the label shows 1.030,00, which is 30.00 above its
    // face value.
    QCOMPARE(child<QLabel>(screen, "lbvencidos")->text(), QStringLiteral("1.030,00"));
    child<QRadioButton>(screen, "rbgeral")->setChecked(true);
    screen.btconsultarClick();
    QCOMPARE(screen.consulted().rows.size(), 2);
    QAbstractItemModel* model = screen.grid()->model();
    const QDate today = screen.consulted().today;
    // Each row's foreground must be red when its due date is before the date the consult used, and
    // black otherwise.
    for (int i = 0; i < model->rowCount(); ++i) {
        const Row& r = screen.consulted().rows[i];
        const QColor expected = r.value(QStringLiteral("vencto")).toDate() < today
                                    ? QColor(Qt::red)
                                    : QColor(Qt::black);
        QCOMPARE(model->data(model->index(i, 0), Qt::ForegroundRole).value<QColor>(), expected);
    }

    // Level 3 may not authorise.
    screen.grid()->setCurrentIndex(model->index(0, 0));
    pressF5(screen);
    // The level-3 user is refused, and no bill becomes authorised.
    QCOMPARE(messages.lastText(), QStringLiteral("Contate o Administrador"));
    QCOMPARE(messages.lastCaption(), QStringLiteral("Operação não Autorizada"));
    QCOMPARE(number(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE Autorizado = 'S'")), 0);

    // A second form, opened by the level-5 user, authorises the first consulted row, which the
    // grid then shows in bold.
    TFrmPagar chief(t.db(), QStringLiteral("CHEFE"), {});
    chief.show();
    QVERIFY(QTest::qWaitForWindowActive(&chief));
    chief.btconsultarClick();
    chief.grid()->setCurrentIndex(chief.grid()->model()->index(0, 0));
    const qint64 first = chief.consulted().rows[0].value(QStringLiteral("cod")).toLongLong();
    messages.clear();
    pressF5(chief);
    QCOMPARE(messages.lastCaption(), QStringLiteral("Autorização de Pagamento"));
    QCOMPARE(number(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE Autorizado = 'S' "
                                           "AND AutorizadoPor = 'CHEFE' AND cod = ") +
                                QString::number(first)),
             1);
    QVERIFY(chief.grid()->model()->data(chief.grid()->model()->index(0, 0), Qt::FontRole)
                .value<QFont>()
                .bold());
    child<QTabWidget>(chief, "PageControl1")->setCurrentIndex(1);
    QVERIFY(chief.grab().save(kShots + QStringLiteral("/frm_pagar_consulta.png")));
}

void TestFrmPagar::settlementCostCentresAndNextMonth()
{
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    MessageRecorder messages;
    TFrmPagar screen(t.db(), QStringLiteral("ANA"), {});
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.btconsultarClick();
    openCod(screen, f.due);
    screen.btbaixarClick();
    // After btbaixarClick the form reports mode 3 and presets the paid amount to the bill's
    // 500,00.
    QCOMPARE(screen.mode(), 3);
    QCOMPARE(edit(screen, "edvalorpago")->text(), QStringLiteral("500,00"));
    // Leaving the interest field twice counts the interest once.
    edit(screen, "EdJuros")->setText(QStringLiteral("20,00"));
    leave(edit(screen, "EdJuros"), edit(screen, "EdDesconto"));
    leave(edit(screen, "EdJuros"), edit(screen, "EdDesconto"));
    // 500,00 plus the 20,00 interest counted once gives 520,00.
    QCOMPARE(edit(screen, "edvalorpago")->text(), QStringLiteral("520,00"));
    child<QComboBox>(screen, "cbconta")->setCurrentText(QStringLiteral("BANCO DO BRASIL"));
    edit(screen, "edplanoconta")->setText(QStringLiteral("21101"));
    edit(screen, "mepagto")->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    messages.clear();
    screen.btconfirmarClick(); // Confirma Baixa? Yes; Centro de Custo: Yes
    // Two questions are recorded, the settlement confirmation and then the cost-centre question,
    // after which the cost-centre panel is visible.
    QCOMPARE(messages.texts(), (QStringList{"Confirma Baixa?", "Deseja Inserir Registros?"}));
    QCOMPARE(messages.lastCaption(), QStringLiteral("Centro de Custo"));
    QVERIFY(screen.costCentres()->isVisible());
    // The settlement writes one ledger debit of 500 with the creditor's name in the history, and
    // stores 520 paid with 20 interest on the bill.
    QCOMPARE(number(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE tipo = 'D' AND "
                                           "debito = 500 AND historico = 'Vlr ref pagto LUZ E FORÇA SA'")),
             1);
    QCOMPARE(number(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE valorpago = 520 "
                                           "AND juros = 20")),
             1);
    child<QTabWidget>(screen, "PageControl1")->setCurrentIndex(0);
    QVERIFY(screen.grab().save(kShots + QStringLiteral("/frm_pagar_dados_gerais.png")));

    // The recurring bill: after its settlement the next month waits for "Gravar".
    openCod(screen, f.recurring);
    screen.btbaixarClick();
    child<QComboBox>(screen, "cbconta")->setCurrentText(QStringLiteral("BANCO DO BRASIL"));
    edit(screen, "edplanoconta")->setText(QStringLiteral("21101"));
    edit(screen, "mepagto")->setText(QStringLiteral("15/01/2024"));
    // Queued answers: Yes to the settlement confirmation, then No to the next question.
    messages.answerNext(MsgAnswer::Yes);
    messages.answerNext(MsgAnswer::No);
    screen.btconfirmarClick();
    // Settling the recurring bill leaves the form in mode 1 with next month's bill prefilled:
    // 15/01/2024 plus 30 days gives the 14/02/2024 due date.
    QCOMPARE(screen.mode(), 1);
    QCOMPARE(edit(screen, "mevencto")->text(), QStringLiteral("14/02/2024"));
    QCOMPARE(edit(screen, "EdDocumento")->text(), QStringLiteral("ALUGUEL"));
    // There are still three bills, because the next one is stored only when btgravarClick runs.
    QCOMPARE(number(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar")), 3);
    screen.btgravarClick();
    QCOMPARE(number(t.db(), QStringLiteral("SELECT COUNT(*) FROM docpagar WHERE doc = 'ALUGUEL' AND "
                                           "vencto = '2024-02-14' AND pgto IS NULL AND fixa = 'S'")),
             1);
}

void TestFrmPagar::reportsOfDocumentsAndPayments()
{
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    // Settles the recurring 850.00 bill directly with 10.00 interest, a payment of 860.00 in
    // January 2024.
    PayableSettlement s;
    s.cod = f.recurring;
    s.conta = QStringLiteral("00001");
    s.planoconta = QStringLiteral("21101");
    s.pgto = QDate(2024, 1, 15);
    s.valorpago = 860;
    s.juros = 10;
    QVERIFY(settlePayable(t.db(), s, QStringLiteral("ANA")));

    PayablesReportRequest documents;
    // The open bills are now the 1000.00 and 500.00 ones, which gives the 1.500,00 grand total.
    documents.filter.option = PayableOption::Open;
    auto open = consultPayables(t.db(), documents.filter);
    QVERIFY(open);
    const QString docsPdf = kShots + QStringLiteral("/pagar_documentos.pdf");
    QVERIFY(report::Report(payablesReport(documents), open->rows).writePdf(docsPdf));
    const QString docsText = pdfText(docsPdf);
    QVERIFY(docsText.contains(QStringLiteral("Relatório Documentos à Pagar")));
    QVERIFY(docsText.contains(QStringLiteral("Observação")));
    QVERIFY(docsText.contains(QStringLiteral("Total Geral . . . : 1.500,00")));
    QVERIFY(docsText.contains(QStringLiteral("VELMOR FINANCEIRO")));

    PayablesReportRequest payments;
    // Filtering by payment date within January 2024 leaves only the settled recurring bill, whose
    // 860,00 appears in the report.
    payments.filter.paidFrom = QDate(2024, 1, 1);
    payments.filter.paidTo = QDate(2024, 1, 31);
    auto paid = consultPayables(t.db(), payments.filter);
    QVERIFY(paid);
    QCOMPARE(paid->rows.size(), 1);
    const QString payPdf = kShots + QStringLiteral("/pagar_pagamentos.pdf");
    QVERIFY(report::Report(payablesReport(payments), paid->rows).writePdf(payPdf));
    const QString payText = pdfText(payPdf);
    QVERIFY(payText.contains(QStringLiteral("Documentos Pagos em 01/01/2024 à 31/01/2024")));
    QVERIFY(payText.contains(QStringLiteral("Vlr Pago")));
    QVERIFY(payText.contains(QStringLiteral("860,00")));
    QVERIFY(payText.contains(QStringLiteral("VELMOR FINANCEIRO")));
}

QTEST_MAIN(TestFrmPagar)
#include "tst_frm_pagar.moc"
