/*
 * Screen tests for the receivables and receipt forms, each run on a fresh database, with the
 * screens' date fixed to 10/06/2024 in initTestCase. fill stores users of levels 3 and 5, an
 * account, an insured person, a seller, a producer, an administrator, a 6 % tax rate, two insurers
 * and three documents. One document is open and linked to policy 40, one is open with no link, and
 * one is paid. The tests drive the form's buttons and popup menu and inject ReceberHooks to answer
 * text prompts and to capture reports and workbooks. They check grid colours, totals, messages,
 * PDF text, the workbook, the chart and the rows written.
 */
#include "core/screens/ScreenKit.h"
#include "finance/screens/ReceivablesReport.h"
#include "finance/screens/UnitFrmReceber.h"
#include "finance/screens/UnitFrmRecibo.h"
#include "platform/report/Charts.h"
#include "platform/report/ReceiptPage.h"
#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"

#include "tests/finance/ReceivablesFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProcess>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

const QString kShots = qEnvironmentVariable("ARVO_SHOTS", QDir::tempPath());
// Date passed to DateField::setToday, so date fields on the screens start at 10/06/2024; the
// database's own date may differ.
const QDate kToday(2024, 6, 10);

// Runs pdftotext -layout to stdout and waits up to 30 seconds; if the tool is unavailable, the
// text is empty.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

/// Users ANA (finance 3) and CHEFE (finance 5), account 00001, insurers ALFA and BETA, a
/// proposal of ALFA with its insured, seller and producer, and documents in every state.
struct Fixture
{
    qint64 alfa = 0;
    qint64 beta = 0;
    qint64 open = 0;
    qint64 paid = 0;
};

// Documents: 123 (100.00, due 01/06/2024, open, linked to policy 40 through producao), 124
// (250.50, due 01/07/2024, open) and the second insurer's 300 (80.00, due 20/05/2024, paid
// 25/05/2024 into account 00001). The policy names insured 1, seller 7, producer 9 and
// administrator 3, which appear in the open document's labels.
Fixture fill(Db& db)
{
    for (const char* sql :
         {"INSERT INTO usuarios (nome, senha, financeiro) VALUES ('ANA', 'x', '3'), "
          "('CHEFE', 'x', '5')",
          "INSERT INTO contascorrente (conta, descricao) VALUES ('00001', 'BANCO DO BRASIL')",
          "INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE DA SILVA')",
          "INSERT INTO fornecedores (codigo, tipo, nome, apelido, fantasia) VALUES "
          "(7, 'F', 'CARLOS VENDEDOR', 'CARLOS', ''), (9, 'J', 'BETO REPASSES', 'BETO', 'BETO REP')",
          "INSERT INTO adma (codigo, nome, ativo) VALUES (3, 'ADM UM', 'S')",
          "UPDATE parametros SET percImp = 6"})
        if (!db.execRaw(QString::fromLatin1(sql)))
            qFatal("%s", sql);
    Fixture f;
    f.alfa = addInsurer(db, QStringLiteral("ALFA SAUDE SA"), QStringLiteral("ALFA"));
    f.beta = addInsurer(db, QStringLiteral("BETA SEGUROS SA"), QStringLiteral("BETA"));
    (void)db.exec(QStringLiteral("INSERT INTO seguros (codigo, segurado, seguradora, proposta, "
                                 "vendedor, produtor, administradora) VALUES (40, 1, :a, '123', 7, "
                                 "9, 3)"),
                  {{QStringLiteral("a"), f.alfa}});
    // Aggregate order: client, doc, due date, net, payment date, amount paid, nf, instalment.
    f.open = addDoc(db, {f.alfa, QStringLiteral("123"), QDate(2024, 6, 1), 100, {}, 0,
                         QStringLiteral("AP1"), 1});
    (void)db.exec(QStringLiteral("UPDATE docreceber SET producao = 40 WHERE cod = :c"),
                  {{QStringLiteral("c"), f.open}});
    addDoc(db, {f.alfa, QStringLiteral("124"), QDate(2024, 7, 1), 250.5});
    f.paid = addDoc(db, {f.beta, QStringLiteral("300"), QDate(2024, 5, 20), 80,
                         QDate(2024, 5, 25), 80});
    (void)db.exec(QStringLiteral("UPDATE docreceber SET conta = '00001', planoconta = '1110' "
                                 "WHERE cod = :c"),
                  {{QStringLiteral("c"), f.paid}});
    return f;
}

template <typename T>
T* child(QWidget& w, const char* name)
{
    return w.findChild<T*>(QString::fromLatin1(name));
}

// Selects the given grid row and double-clicks it, which loads that document into the form.
void openRow(TFrmReceber& screen, int row)
{
    screen.grid()->setCurrentIndex(screen.grid()->model()->index(row, 0));
    screen.DBGrid1DblClick();
}

// Position of cod among the consulted rows, or -1 when it is not there.
int rowOf(TFrmReceber& screen, qint64 cod)
{
    const Rows& rows = screen.consulted().rows;
    for (int i = 0; i < rows.size(); ++i)
        if (rows[i].value(QStringLiteral("cod")).toLongLong() == cod)
            return i;
    return -1;
}

} // namespace

class TestFrmReceber : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase()
    {
        DateField::setToday(kToday);
        QDir().mkpath(kShots);
    }
    void consultColoursTotalsAndLook();
    void settlesWithRemainderThroughTheScreen();
    void cancellationNeedsLevelFive_data();
    void cancellationNeedsLevelFive();
    void popupActionsReachTheirRules();
    void reportsChartAndWorkbook();
    void receiptScreen();
};

void TestFrmReceber::consultColoursTotalsAndLook()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    MessageRecorder messages;
    TFrmReceber screen(t.db(), QStringLiteral("ANA"), {});
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Contas a Receber"));
    QVERIFY(screen.width() <= 1366 && screen.height() <= 768);
    // The tax field shows the 6 set in parametros.
    QCOMPARE(edit(screen, "edimposto")->text(), QStringLiteral("6"));
    screen.btconsultarClick();
    // The default consult lists all three fixture documents.
    QCOMPARE(screen.consulted().rows.size(), 3);
    QAbstractItemModel* model = screen.grid()->model();
    // Server date, not the fixed screen date: compare with the rows' own state.
    const QDate today = screen.consulted().today;
    for (int i = 0; i < model->rowCount(); ++i) {
        const Row& r = screen.consulted().rows[i];
        // Paid rows are blue, unpaid rows past due are red, and other unpaid rows are dark red
        // (0x80, 0, 0).
        const QColor expected = r.value(QStringLiteral("pgto")).toDate().isValid()
                                    ? QColor(Qt::blue)
                                    : (r.value(QStringLiteral("vencto")).toDate() < today
                                           ? QColor(Qt::red)
                                           : QColor(0x80, 0, 0));
        QCOMPARE(model->data(model->index(i, 0), Qt::ForegroundRole).value<QColor>(), expected);
    }
    // Total: 100 + 250.50 + 80 = 430,50. Settled: 80,00. Open: 100 + 250.50 = 350,50.
    QCOMPARE(child<QLabel>(screen, "lbtotal")->text(), QStringLiteral("430,50"));
    QCOMPARE(child<QLabel>(screen, "lbliquidados")->text(), QStringLiteral("80,00"));
    QCOMPARE(child<QLabel>(screen, "lbaberto")->text(), QStringLiteral("350,50"));

    // A document number containing a quote matches nothing: the consult returns no rows and the
    // overdue label is blank.
    edit(screen, "eddoc")->setText(QStringLiteral("NADA'"));
    screen.btconsultarClick();
    QCOMPARE(screen.consulted().rows.size(), 0);
    QCOMPARE(child<QLabel>(screen, "lbvencidos")->text(), QString());
    edit(screen, "eddoc")->clear();
    screen.btconsultarClick();
    child<QTabWidget>(screen, "PageControl1")->setCurrentIndex(1);
    QVERIFY(screen.grab().save(kShots + QStringLiteral("/frm_receber_consulta.png")));
    openRow(screen, 0);
    QVERIFY(screen.grab().save(kShots + QStringLiteral("/frm_receber_lancamento.png")));
}

void TestFrmReceber::settlesWithRemainderThroughTheScreen()
{
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    MessageRecorder messages;
    TFrmReceber screen(t.db(), QStringLiteral("ANA"), {});
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    screen.btconsultarClick();
    // Opening the open document fills its labels from the policy: the insured, the seller's
    // nickname, the producer's trade name and the administrator.
    openRow(screen, rowOf(screen, f.open));
    QCOMPARE(screen.currentCod(), f.open);
    QCOMPARE(child<QLabel>(screen, "lbsegurado")->text(), QStringLiteral("JOSE DA SILVA"));
    QCOMPARE(child<QLabel>(screen, "lbvendedor")->text(), QStringLiteral("CARLOS"));
    QCOMPARE(child<QLabel>(screen, "lbrepasse")->text(), QStringLiteral("BETO REP"));
    QCOMPARE(child<QLabel>(screen, "lbadm")->text(), QStringLiteral("ADM UM"));

    screen.btbaixarClick();
    QCOMPARE(screen.mode(), 3);
    // Settlement prefills the payment date with the fixed screen date and the paid amount with the
    // document's 100,00.
    QCOMPARE(edit(screen, "mepagto")->text(), QStringLiteral("10/06/2024"));
    QCOMPARE(edit(screen, "edvalorpago")->text(), QStringLiteral("100,00"));
    child<QComboBox>(screen, "cbconta")->setEditText(QStringLiteral("BANCO DO BRASIL"));
    edit(screen, "edplanoconta")->setText(QStringLiteral("11101"));
    // Paying 60,00 of 100,00 leaves a new open document, 123/01, for the 40,00 remainder, plus a
    // ledger credit of 60 on account 00001.
    edit(screen, "edvalorpago")->setText(QStringLiteral("60,00"));
    screen.btconfirmarClick(); // Confirma Baixa? Yes; Confirma Lançamento? Yes
    QCOMPARE(messages.texts(), (QStringList{"Confirma Baixa?", "Confirma Lançamento?"}));
    QCOMPARE(messages.shown().last().caption, QStringLiteral("Pagamento por Conta"));
    QCOMPARE(edit(screen, "EdDocumento")->text(), QStringLiteral("123/01"));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '123/01' "
                                          "AND liquido = 40 AND pgto IS NULL")),
             1);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE conta = '00001' "
                                          "AND credito = 60 AND tipo = 'C'")),
             1);

    // Below level 5 a settlement carries today's date only.
    messages.clear();
    // count returns the first column, which here is the remainder's cod.
    const qint64 rest = count(t.db(), QStringLiteral("SELECT cod FROM docreceber WHERE doc = '123/01'"));
    openRow(screen, rowOf(screen, rest));
    screen.btbaixarClick();
    // 09/06/2024 is one day before the fixed screen date, which a level-3 user may not use.
    edit(screen, "mepagto")->setText(QStringLiteral("09/06/2024"));
    leave(edit(screen, "mepagto"), edit(screen, "edplanoconta"));
    QCOMPARE(messages.lastText(), QStringLiteral("Data de Pagamento Inferior a Data Atual!"));
}

void TestFrmReceber::cancellationNeedsLevelFive_data()
{
    // Each row gives the user, the messages expected when trying to settle the paid document, and
    // whether that document becomes open again.
    QTest::addColumn<QString>("user");
    QTest::addColumn<QStringList>("texts");
    QTest::addColumn<bool>("reopened");
    QTest::newRow("level 3") << "ANA" << QStringList{"Contate o Atenção para cancelar baixa"}
                             << false;
    QTest::newRow("level 5") << "CHEFE" << QStringList{"Deseja cancelar baixa?"} << true;
}

void TestFrmReceber::cancellationNeedsLevelFive()
{
    QFETCH(QString, user);
    QFETCH(QStringList, texts);
    QFETCH(bool, reopened);
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    MessageRecorder messages;
    ReceberHooks hooks;
    // Every text prompt gets this fixed reason.
    hooks.askText = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("ERRO DE LANÇAMENTO"));
    };
    TFrmReceber screen(t.db(), user, hooks);
    screen.show();
    screen.btconsultarClick();
    openRow(screen, rowOf(screen, f.paid));
    screen.btbaixarClick();
    // On the paid document, pressing the settle button leads only the level-5 user to the
    // cancellation question.
    QCOMPARE(messages.texts(), texts);
    if (!reopened)
        QCOMPARE(messages.lastCaption(), QStringLiteral("Título Já Baixado"));
    // Reopening clears pgto on document 300 and writes an 80 debit on account 00001; a refusal
    // changes neither.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE pgto IS NULL AND "
                                          "doc = '300'")),
             reopened ? 1 : 0);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE tipo = 'D' AND "
                                          "debito = 80 AND conta = '00001'")),
             reopened ? 1 : 0);
}

void TestFrmReceber::popupActionsReachTheirRules()
{
    ARVO_TEST_DB(t);
    const Fixture f = fill(t.db());
    MessageRecorder messages;
    ReceberHooks hooks;
    // Every text prompt is answered 40; linking by proposal then stores 40 in producao for
    // document 124.
    hooks.askText = [](const QString&, const QString&, const QString&) {
        return std::optional<QString>(QStringLiteral("40"));
    };
    TFrmReceber screen(t.db(), QStringLiteral("ANA"), hooks);
    screen.show();
    QStringList actions;
    for (QAction* a : screen.popupMenu()->actions())
        actions << a->text();
    // The popup offers exactly these six actions, in this order.
    QCOMPARE(actions, (QStringList{"Excluir Titulos Consultados", "Processar Parcelas Pagas",
                                   "Apagar Registros Inexistentes", "Vincular Contas aos Seguros",
                                   "Vincular Conta ao Seguro",
                                   "Vincular Conta ao Seguro por Proposta"}));
    screen.btconsultarClick();
    const qint64 doc124 = count(t.db(), QStringLiteral("SELECT cod FROM docreceber WHERE doc = '124'"));
    screen.grid()->setCurrentIndex(screen.grid()->model()->index(rowOf(screen, doc124), 0));
    screen.VincularPorPropostaClick();
    QCOMPARE(count(t.db(), QStringLiteral("SELECT producao FROM docreceber WHERE doc = '124'")), 40);

    edit(screen, "eddoc")->setText(QStringLiteral("300"));
    screen.btconsultarClick();
    // With only document 300 consulted, deleting the consulted titles removes it after the
    // question, leaving two documents and an empty grid.
    screen.ExcluirTitulosClick();
    QCOMPARE(messages.lastText(), QStringLiteral("Deseja excluir os registros?"));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 2);
    QCOMPARE(screen.consulted().rows.size(), 0);
    Q_UNUSED(f);
}

void TestFrmReceber::reportsChartAndWorkbook()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    MessageRecorder messages;
    QList<QString> pdfs;
    ReceberHooks hooks;
    // Each report is written to a numbered PDF in the shot directory so that the test can read it
    // back.
    hooks.showReport = [&pdfs](const report::Report& r) {
        const QString path = kShots + QStringLiteral("/receber_%1.pdf").arg(pdfs.size());
        QVERIFY(r.writePdf(path));
        pdfs << path;
    };
    const QString book = kShots + QStringLiteral("/receber.xlsx");
    QFile::remove(book);
    // The workbook goes to a fixed path, and opening it does nothing.
    hooks.workbookPath = [book] { return book; };
    hooks.openWorkbook = [](const QString&) {};
    TFrmReceber screen(t.db(), QStringLiteral("ANA"), hooks);
    screen.show();

    // The first report has the split option on; the second is grouped with rb5. Each click
    // produces one PDF, two in all.
    child<QCheckBox>(screen, "chquebrar")->setChecked(true);
    screen.btrelatorioClick();
    child<QCheckBox>(screen, "chagrupar")->setChecked(true);
    child<QRadioButton>(screen, "rb5")->setChecked(true);
    screen.btrelatorioClick();
    QCOMPARE(pdfs.size(), 2);
    const QString detailed = pdfText(pdfs[0]);
    QVERIFY2(detailed.contains(QStringLiteral("Documentos à Receber")), qPrintable(detailed));
    QVERIFY(detailed.contains(QStringLiteral("JOSE DA SILVA")));
    QVERIFY(detailed.contains(QStringLiteral("Seguradora: ALFA")));
    // 6 % of the 80,00 received.
    QVERIFY2(detailed.contains(QStringLiteral("Imposto: 6% : 4,80")), qPrintable(detailed));
    QVERIFY(detailed.contains(QStringLiteral("Valor Liquido: 75,20")));
    const QString grouped = pdfText(pdfs[1]);
    QVERIFY2(grouped.contains(QStringLiteral("Relatório de Inadimplência e a Receber por Seguradora")),
             qPrintable(grouped));
    // 350,50 is the open 100 + 250.50.
    QVERIFY(grouped.contains(QStringLiteral("Total Geral: 350,50")));

    child<QCheckBox>(screen, "chagrupar")->setChecked(false);
    child<QCheckBox>(screen, "chexcel")->setChecked(true);
    child<QRadioButton>(screen, "rbgeral")->setChecked(true);
    screen.btrelatorioClick();
    auto sheet = readSheet(book);
    QVERIFY2(sheet, sheet ? "" : qPrintable(sheet.error().text()));
    QCOMPARE(sheet->text(1, 1), QStringLiteral("Documentos à Receber"));
    QCOMPARE(sheet->text(3, 12), QStringLiteral("Vlr Pago"));
    // The title is in row 1, the headings in row 3 and the three documents in rows 4 to 6.
    QCOMPARE(sheet->rowCount(), 6);
    QStringList insured;
    for (int r = 4; r <= 6; ++r)
        insured << sheet->text(r, 2);
    QVERIFY(insured.contains(QStringLiteral("JOSE DA SILVA")));

    child<QTabWidget>(screen, "PageControl1")->setCurrentIndex(2);
    // The chart period from 01/05 to 31/07/2024 covers all three due dates, and the title repeats
    // it.
    edit(screen, "mevenctoinicial")->setText(QStringLiteral("01/05/2024"));
    edit(screen, "mevenctofinal")->setText(QStringLiteral("31/07/2024"));
    screen.btgerarClick();
    QChart* chart = screen.chartView()->chart();
    QVERIFY(chart);
    QCOMPARE(chart->title(), QStringLiteral("Gráfico - Documentos à Receber no Périodo de : "
                                            "01/05/2024 à 31/07/2024"));
    QVERIFY(screen.grab().save(kShots + QStringLiteral("/frm_receber_grafico.png")));
}

void TestFrmReceber::receiptScreen()
{
    ARVO_TEST_DB(t);
    fill(t.db());
    // With the receipt counter at 41, the next receipt is numbered 00042/2024.
    QVERIFY(t.db().exec(QStringLiteral("UPDATE parametros SET recibo = 41, razaosocial = "
                                       "'VELMOR CORRETORA LTDA', cnpj = '12345678000195'")));
    MessageRecorder messages;
    std::optional<ReceiptText> shown;
    TFrmRecibo receipt(t.db(), QStringLiteral("CHEFE"));
    receipt.setReceiptViewer([&shown](const ReceiptText& r) { shown = r; });
    receipt.setCity(QStringLiteral("São Luís"));
    // The value 1.0 gives the amount in words, "Um real", in the body.
    receipt.fill(1.0, QStringLiteral("ALFA SAUDE SA"), QStringLiteral("Quitação do documento 123"));
    receipt.show();
    QCOMPARE(receipt.windowTitle(), QStringLiteral("Recibo"));
    // rbsaida starts checked; the test switches to rbentrada before confirming.
    QVERIFY(child<QRadioButton>(receipt, "rbsaida")->isChecked());
    child<QRadioButton>(receipt, "rbentrada")->setChecked(true);
    QCOMPARE(child<QLabel>(receipt, "lbf10")->text(), QStringLiteral("F10 para Consultar Cliente"));
    receipt.btconfirmarClick();
    QVERIFY(shown);
    QCOMPARE(shown->title, QStringLiteral("RECIBO - Nº: 00042/2024"));
    QVERIFY(shown->body.contains(QStringLiteral("(Um real), referente ao Quitação do documento 123")));
    // Confirming as entrada writes a credit of 1 to account CX under the receipt number.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE conta = 'CX' AND "
                                          "credito = 1 AND doc = '00042/2024'")),
             1);
    QVERIFY(receipt.grab().save(kShots + QStringLiteral("/frm_recibo.png")));
    // Renders the captured receipt fields to a PDF beside the screenshots.
    QVERIFY(report::writeReceiptPdf(kShots + QStringLiteral("/recibo.pdf"),
                                    {shown->title, shown->amount, shown->body, shown->dateLine,
                                     shown->signature, shown->signatureDoc}));
}

QTEST_MAIN(TestFrmReceber)
#include "tst_frm_receber.moc"
