/*
 * Tests several commission rate and report dialogs against a small in-memory data set. Each test
 * opens a fresh database with ARVO_TEST_DB and loads `fixture` into it. It builds the dialog with
 * user "T", drives its widgets by object name and records messages through MessageRecorder. The
 * tests also replace the dialogs' callbacks, `askBaseDate` and `showReport`, so that nothing opens
 * a real prompt or viewer.
 */
#include "commissions/screens/CommissionRateScreens.h"
#include "commissions/screens/CommissionReportScreens.h"
#include "platform/report/Report.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace arvo;

namespace {

/// Saves a picture of the screen when ARVO_SHOTS names a folder (for looking at it).
void shot(QWidget& w, const QString& name)
{
    // With the variable unset, the function returns at once and tests leave the screens hidden.
    const QString folder = qEnvironmentVariable("ARVO_SHOTS");
    if (folder.isEmpty())
        return;
    QDir().mkpath(folder);
    w.show();
    // The short wait lets the shown widget process its events before it is grabbed.
    QTest::qWait(20);
    w.grab().save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// Loads insurers 3 and 9, sellers 1 and 2, and branch 1. It adds one `com_prod_filial` rate for
// insurer 3, seller 2, branch 1 and type '01', with com1 of 70 down to com6 of 20. It also adds
// proposals '111' and '222' for insurer 3 with type '01'. A failing statement fails the test, but
// the loop goes on to the next one.
void fixture(Db& db)
{
    for (const char* s :
         {"INSERT INTO clientes (codigo, nome, fantasia) VALUES (3, 'A', 'ALFA'), (9, 'B', 'BETA')",
          "INSERT INTO fornecedores (codigo, apelido, nome, funcao, tipo) VALUES (1, 'ANA', 'ANA SILVA', "
          "'VENDEDOR', 'J'), (2, 'BIA', 'BIA COSTA', 'VENDEDORA', 'J')",
          "INSERT INTO empresas (codigo, nome, fantasia) VALUES (1, 'MATRIZ', 'MATRIZ')",
          "INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE')",
          "INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO')",
          "INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, com2, com3, com4, "
          "com5, com6, tipo, adma) VALUES (3, 2, 1, 0, 70, 60, 50, 40, 30, 20, '01', 0)",
          "INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, producao, tipo, "
          "produtor, vlrcomissionado, comA, descA, empresa) VALUES (1, 1, '111', 3, 1, '2024/07/10', "
          "'01', 2, 1000, 20, 5, 1), (1, 1, '222', 3, 1, '2024/07/10', '01', 1, 500, 0, 0, 1)"})
        QVERIFY(db.execRaw(QString::fromUtf8(s)));
}

} // namespace

class TestCommissionScreens : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void captionsAndShots();
    void copyAsksWithTheCountAndStopsOnNo();
    void callCenterRefusesAnEmptyBranch();
};

// Every dialog must show its own caption and fit within 1366×768.
void TestCommissionScreens::captionsAndShots()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    TFrmComSeguradoraCorretora a(t.db(), QStringLiteral("T"));
    TFrmComPersonal b(t.db(), QStringLiteral("T"));
    TFrmAlterarComissoes c(t.db(), QStringLiteral("T"));
    TFrmComCallCenter d(t.db(), QStringLiteral("T"));
    TFrmComGeral e(t.db(), QStringLiteral("T"));
    TFrmComissaoAutoRE f(t.db(), QStringLiteral("T"));
    const QList<QPair<QDialog*, QString>> screens{
        {&a, QStringLiteral("Comissão de Seguradora/Corretora")},
        {&b, QStringLiteral("Comissionamento Personalizado")},
        {&c, QStringLiteral("Alterar Comissões")},
        {&d, QStringLiteral("Gerar Comissão Call Center")},
        {&e, QStringLiteral("Comissão Geral")},
        {&f, QStringLiteral("Relatório de Comissão Auto/RE/Consórcio/Vidas")}};
    int i = 0;
    for (const auto& [screen, caption] : screens) {
        QCOMPARE(screen->windowTitle(), caption);
        QVERIFY(screen->width() <= 1366 && screen->height() <= 768);
        shot(*screen, QStringLiteral("screen%1").arg(++i));
    }
    // With this fixture, the personalized screen lists exactly one row.
    QCOMPARE(int(b.rows().size()), 1);
}

void TestCommissionScreens::copyAsksWithTheCountAndStopsOnNo()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    test::MessageRecorder messages;
    TFrmComPersonal form(t.db(), QStringLiteral("T"));
    // The trailing comment records that index 1 is the 01-PME product type. `reload` is called by
    // hand to refill the grid for that type.
    form.findChild<QComboBox*>(QStringLiteral("cbtipoprod"))->setCurrentIndex(1); // 01-PME
    form.reload();
    auto* grid = form.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    grid->setCurrentIndex(grid->model()->index(0, 0));
    int asked = 0;
    // The first call returns nullopt, which acts as a cancelled base-date prompt. Every later call
    // answers 01/07/2024.
    form.askBaseDate = [&]() -> std::optional<QString> {
        ++asked;
        return asked == 1 ? std::nullopt : std::optional<QString>(QStringLiteral("01/07/2024"));
    };
    form.AtualizarComissoesClick(); // cancelled base date: nothing asked, nothing written
    QVERIFY(messages.shown().isEmpty());
    // The queued No answers the confirmation, which names the count of proposals. That first line
    // must start with "1 proposta(s)", and no `com1` may be written.
    messages.answerNext(MsgAnswer::No);
    form.AtualizarComissoesClick();
    QVERIFY2(messages.lastText().startsWith(QStringLiteral("1 proposta(s)")), qPrintable(messages.lastText()));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE com1 IS NOT NULL"))->toInt(), 0);
    // No answer is queued for this click, so the screen goes ahead. Exactly one proposal then
    // receives the rate's com1 of 70.
    form.AtualizarComissoesClick();
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE com1 = 70"))->toInt(), 1);
}

void TestCommissionScreens::callCenterRefusesAnEmptyBranch()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    test::MessageRecorder messages;
    TFrmComCallCenter form(t.db(), QStringLiteral("T"));
    QStringList titles;
    // The real viewer is replaced, so the report titles are collected instead of shown.
    form.showReport = [&](const report::Report& r) { titles << r.definition().title; };
    form.findChild<QLineEdit*>(QStringLiteral("meproducaoini"))->setText(QStringLiteral("01/07/2024"));
    form.findChild<QLineEdit*>(QStringLiteral("meproducaofin"))->setText(QStringLiteral("31/07/2024"));
    // A period with no branch must be refused with a message, and no report is built.
    form.findChild<QPushButton*>(QStringLiteral("btrelatorio"))->click();
    QCOMPARE(messages.lastText(), QStringLiteral("Preencha o Período e a Filial!"));
    // Index 1 picks the first listed branch. The report title then repeats the typed period.
    form.findChild<QComboBox*>(QStringLiteral("cbfilial"))->setCurrentIndex(1);
    form.findChild<QPushButton*>(QStringLiteral("btrelatorio"))->click();
    QCOMPARE(titles, QStringList{QStringLiteral("Comissão do Call Center do Período de 01/07/2024 a 31/07/2024")});
}

QTEST_MAIN(TestCommissionScreens)
#include "tst_commission_screens.moc"
