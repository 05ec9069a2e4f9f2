/*
 * Screen tests for the financial report forms, each run on a fresh test database. fill writes one
 * fixed set of accounts, ledger entries, payables and receivables; each test then builds a screen,
 * reads its labels or drives its buttons, and compares figures and recorded messages. The
 * statement test replaces the preview with a lambda that captures the title and row count, then
 * exports a workbook and checks the audit trail. shot saves a screenshot of every screen to
 * ARVO_SHOTS, or to the temp directory when that is unset.
 */
#include "finance/screens/UnitFrmRelCCImp.h"
#include "finance/screens/UnitFrmRelCliente.h"
#include "finance/screens/UnitFrmRelFornecedor.h"
#include "finance/screens/UnitFrmRelplano.h"
#include "finance/screens/UnitFrmResumoGerenciais.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

const QString kShots = qEnvironmentVariable("ARVO_SHOTS", QDir::tempPath());

// Seen from the summary's date of 31/05/2024, receivables A, B and C fell due 30, 31 and 331 days
// earlier, giving 100 + 50 + 200 = 350 overdue, and D falls due on 10/06/2024. Payable 9, worth
// 80, is one day overdue, and 350 − 80 gives the 270 position. The ledger entries of 10/02 and
// 20/02 fall inside the statement period; the one of 02/02 does not.
void fill(Db& db)
{
    for (const char* sql : {
             "INSERT INTO contascorrente (conta, descricao) VALUES ('001', 'BANCO'), ('CX', 'CAIXA')",
             "INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1) VALUES ('001', '2024', 1000, 500, 200)",
             "INSERT INTO financeiro (conta, data, tipo, credito, debito, historico, doc) VALUES "
             "('001', '2024/02/02', 'C', 100, NULL, 'A', '3'), ('001', '2024/02/10', 'D', NULL, 40, 'PAGAMENTO', '4'), "
             "('001', '2024/02/20', 'C', 10, NULL, 'C', '5')",
             "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor, valorpago, pgto, obs) VALUES "
             "(1, 'N', 'DP', '4', '2024/02/01', '2024/02/10', 40, 40, '2024/02/10', 'ALUGUEL'), "
             "(1, 'N', 'DP', '9', '2024/05/01', '2024/05/30', 80, NULL, NULL, NULL)",
             "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido) VALUES "
             "(1, 'OU', 'A', '2024/01/01', '2024/05/01', 100, 100), (1, 'OU', 'B', '2024/01/01', '2024/04/30', 50, 50), "
             "(1, 'OU', 'C', '2023/01/01', '2023/07/05', 200, 200), (1, 'OU', 'D', '2024/01/01', '2024/06/10', 650, 650)"})
        if (!db.execRaw(QString::fromLatin1(sql)))
            qFatal("%s", sql);
}

// Returns "no label" when the child is missing, so the string comparison fails and shows that text
// rather than dereferencing null.
QString label(QWidget& w, const char* name)
{
    auto* l = w.findChild<QLabel*>(QString::fromLatin1(name));
    return l ? l->text() : QStringLiteral("no label");
}

// Fails the test if the shown window is larger than 1366×768 or if the grab cannot be saved.
void shot(QWidget& w, const char* file)
{
    w.show();
    QVERIFY(w.width() <= 1366 && w.height() <= 768);
    QVERIFY(w.grab().save(kShots + u'/' + QString::fromLatin1(file)));
}

} // namespace

class TestFrmFinanceReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void summaryShowsItsFigures();
    void statementChecksThePeriodAndExports();
    void listingsSayWhatIsWrong();
};

void TestFrmFinanceReports::summaryShowsItsFigures()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    TFrmResumoGerenciais screen(t.db(), QStringLiteral("ANA"), nullptr, QDate(2024, 5, 31));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Resumo Financeiro"));
    QCOMPARE(QStringList({label(screen, "recebervencidas"), label(screen, "preceberavencer"),
                          label(screen, "pagarvencidas"), label(screen, "posicaovencidas"),
                          label(screen, "receber30"), label(screen, "receber60"), label(screen, "receber331"),
                          label(screen, "pagar30")}),
             (QStringList{"350,00", "65.00", "80,00", "270,00", "100,00", "50,00", "200,00", "80,00"}));
    shot(screen, "frm_resumo_gerenciais.png");
}

void TestFrmFinanceReports::statementChecksThePeriodAndExports()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    MessageRecorder messages;
    TFrmRelCCImp screen(t.db(), QStringLiteral("ANA"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Extrato de Conta"));
    // Both date fields are still empty at this point, so the period check rejects the request.
    screen.btokClick();
    QCOMPARE(messages.lastText(), QStringLiteral("Período Inválido"));

    QString title;
    int rows = -1;
    // The lambda replaces the preview and records the title shown and the number of rows.
    screen.setPreview([&](const QString& shown, int n) { title = shown, rows = n; });
    screen.findChild<QLineEdit*>("medatainicial")->setText("10/02/2024");
    screen.findChild<QLineEdit*>("medatafinal")->setText("29/02/2024");
    screen.findChild<QComboBox*>("cbconta")->setCurrentText("BANCO");
    screen.btokClick();
    QCOMPARE(title, QStringLiteral("Relatório - Conta Corrente - 001 - BANCO - Período: 10/02/2024 à 29/02/2024"));
    // Only the entries of 10/02 and 20/02 fall between 10/02 and 29/02.
    QCOMPARE(rows, 2);
    shot(screen, "frm_rel_cc_imp.png");

    // The workbook path includes the test database name, and the file is removed once its non-zero
    // size has been checked.
    const QString path = QDir::temp().filePath(QStringLiteral("extrato_%1.xlsx").arg(t.name()));
    screen.setExportPath(path);
    screen.findChild<QCheckBox*>("chexcel")->setChecked(true);
    screen.btokClick();
    QVERIFY(QFileInfo(path).size() > 0);
    QFile::remove(path);
    // The export writes an audit row whose routine, operation and operator are joined here with
    // slashes.
    QCOMPARE(t.db().scalar("SELECT CONCAT(rotina, '/', operacao, '/', operador) FROM rastro")->toString(),
             QStringLiteral("REL FLUXO CAIXA/R/ANA"));
}

void TestFrmFinanceReports::listingsSayWhatIsWrong()
{
    ARVO_TEST_DB(t);
    MessageRecorder messages;
    TFrmRelFornecedor suppliers(t.db(), QStringLiteral("ANA"));
    QCOMPARE(suppliers.windowTitle(), QStringLiteral("Relatório - Fornecedor"));
    // No supplier matches this name, so the view button shows the not-found message.
    suppliers.findChild<QLineEdit*>("edrepasse")->setText("NINGUEM");
    suppliers.btvisualizarClick();
    QCOMPARE(messages.lastText(), QStringLiteral("Repasse não Localizado!"));
    shot(suppliers, "frm_rel_fornecedor.png");
    TFrmRelCliente clients(t.db(), QStringLiteral("ANA"));
    QCOMPARE(clients.windowTitle(), QStringLiteral("Relatório - Clientes"));
    shot(clients, "frm_rel_cliente.png");
    TFrmRelplano chart(t.db(), QStringLiteral("ANA"));
    QCOMPARE(chart.windowTitle(), QStringLiteral("Financeiro - Plano de Contas"));
    shot(chart, "frm_relplano.png");
}

QTEST_MAIN(TestFrmFinanceReports)
#include "tst_frm_finance_reports.moc"
