/*
 * Drives the commission reconciliation screen and the automatic statement import screen through
 * their widgets, against a test database, as a user would. Fixtures build offices, proposals,
 * expected installments and an imported statement. Each test then fills fields and clicks buttons
 * found by object name, and checks the messages captured by MessageRecorder, the grid cells and
 * the database rows. A month must be reconciled with btconciliar before the line buttons act,
 * because they read the selected row of DBGrid1. Screenshots and the report PDF are written only
 * when ARVO_SHOT_DIR is set.
 */
#include "commissions/ImportHistory.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "commissions/screens/UnitFrmConciliacaoComissoes.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"
#include "tests/commissions/ImportFixture.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QApplication>
#include <QTableWidget>
#include <QTest>
#include <QTimer>

using namespace arvo;
using namespace arvo::test;

namespace {

// Finds a widget of the screen or dialog by object name. A missing name stops the whole run
// through qFatal, so a renamed widget is reported by name instead of being dereferenced as null.
template <typename T>
T* child(QObject& screen, const char* name)
{
    auto* w = screen.findChild<T*>(QLatin1String(name));
    if (!w)
        qFatal("no %s", name);
    return w;
}

/// Where pictures of the screen and report go when someone wants to look at them.
QString shotPath(const QString& name)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    // With the variable unset this returns an empty path, and every caller skips the grab or PDF
    // when it gets one.
    if (dir.isEmpty())
        return {};
    // Creates the folder on first use so that save and writePdf have somewhere to write.
    QDir().mkpath(dir);
    return QDir(dir).filePath(name);
}

/// HUMANA pays two of its three installments of May and sends a line no proposal has; GEAP
/// sends nothing.
void month(Db& db, const QTemporaryDir& dir)
{
    const Office humana = office(db, QStringLiteral("HUMANA SAUDE"));
    const Office geap = office(db, QStringLiteral("GEAP SAUDE"));
    // Each HUMANA proposal expects installment 1 of 100, and GEAP's C1 expects 300. The statement
    // pays A1 the full 100, pays A2 60 (40 short) and pays 40 to X9, which matches no proposal. A3
    // and C1 receive nothing.
    for (const char* n : {"A1", "A2", "A3"}) {
        proposal(db, humana, QLatin1String(n));
        expected(db, humana, QLatin1String(n), 1, 100);
    }
    proposal(db, geap, QStringLiteral("C1"));
    expected(db, geap, QStringLiteral("C1"), 1, 300);
    // The same layout writes the spreadsheet and builds the import request, so the importer reads
    // the columns the file was written with.
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    imported(db, request(l, humana,
                         statement(dir, l,
                                   {{QStringLiteral("A1"), 1, 100}, {QStringLiteral("A2"), 1, 60},
                                    {QStringLiteral("X9"), 1, 40}},
                                   QStringLiteral("humana.xlsx"))));
}

// Returns the first row whose cell in that column has exactly this text, or -1. Cells with no item
// are skipped rather than dereferenced.
int rowOf(QTableWidget* grid, int column, const QString& text)
{
    for (int i = 0; i < grid->rowCount(); ++i) {
        if (grid->item(i, column) && grid->item(i, column)->text() == text)
            return i;
    }
    return -1;
}

} // namespace

class TestFrmConciliacaoComissoes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void reconcilesShowsTheImportAndUndoesIt();
    void importScreenAsksBeforeTheSameFileAgain();
    void unmatchedLineGetsItsProposal();
};

void TestFrmConciliacaoComissoes::reconcilesShowsTheImportAndUndoesIt()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    QTemporaryDir dir;
    month(db, dir);
    MessageRecorder recorder;
    TFrmConciliacaoComissoes screen(db, QStringLiteral("JOAO"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Conciliação de Comissões"));
    screen.show();
    QVERIFY(screen.width() <= kLargestScreen.width() && screen.height() <= kLargestScreen.height());

    // 13 is not a month, so the only message is the refusal and nothing is reconciled.
    child<QLineEdit>(screen, "memes")->setText(QStringLiteral("13/2024"));
    child<QPushButton>(screen, "btconciliar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Mês Inválido!"});
    recorder.clear();
    child<QLineEdit>(screen, "memes")->setText(QStringLiteral("05/2024"));
    // The tolerance uses a decimal comma, like the other amounts on the screen.
    child<QLineEdit>(screen, "edtolerancia")->setText(QStringLiteral("1,00"));
    child<QPushButton>(screen, "btconciliar")->click();
    QCOMPARE(recorder.texts(), QStringList());
    auto* lines = child<QTableWidget>(screen, "DBGrid1");
    // Five lines from the fixture: A1 paid, A2 short, A3 not received, X9 unexpected and GEAP's C1
    // not received.
    QCOMPARE(lines->rowCount(), 5);
    QCOMPARE(child<QLabel>(screen, "lbfaltando")->text(), QStringLiteral("Extratos não recebidos: GEAP SAUDE"));
    const int underpaid = rowOf(lines, 1, QStringLiteral("Recebido a menor"));
    QVERIFY(underpaid >= 0);
    QCOMPARE(lines->item(underpaid, 2)->text(), QStringLiteral("A2"));
    // Column 7 holds the shortfall, 100 expected minus 60 received. It is above the 1,00
    // tolerance, so A2 counts as short.
    QCOMPARE(lines->item(underpaid, 7)->text(), QStringLiteral("40,00"));
    if (const QString shot = shotPath(QStringLiteral("conciliacao.png")); !shot.isEmpty())
        screen.grab().save(shot);

    // The proposal of a line opens; the report is the same reconciliation.
    int opened = 0;
    // Replaces the screen's proposal opener so that the click only records the code it was given.
    screen.setProposalOpener([&](int code) { opened = code; });
    lines->selectRow(underpaid);
    child<QPushButton>(screen, "btproposta")->click();
    // Relies on the grid rows being in the same order as reconciliation()->lines, so the selected
    // grid row indexes the reconciliation line.
    QCOMPARE(opened, screen.reconciliation()->lines[underpaid].proposal);
    int pages = 0;
    screen.setReportViewer([&](const report::Report& r) {
        pages = r.pageCount();
        if (const QString shot = shotPath(QStringLiteral("conciliacao.pdf")); !shot.isEmpty())
            (void)r.writePdf(shot);
    });
    child<QPushButton>(screen, "btrelatorio")->click();
    QCOMPARE(pages, 1);

    // The unmatched line leads to its import and line.
    lines->selectRow(rowOf(lines, 2, QStringLiteral("X9")));
    child<QPushButton>(screen, "btimportacao")->click();
    // Index 1 of PageControl1 is the imports tab. The single import run becomes current, and
    // within it the X9 line of the statement grid becomes current.
    QCOMPARE(child<QTabWidget>(screen, "PageControl1")->currentIndex(), 1);
    auto* runs = child<QTableWidget>(screen, "DBGrid2");
    QCOMPARE(runs->rowCount(), 1);
    QCOMPARE(runs->currentRow(), 0);
    auto* statement = child<QTableWidget>(screen, "DBGrid3");
    QCOMPARE(statement->rowCount(), 3);
    // X9 is the current statement line and shows the not-found state.
    QCOMPARE(statement->item(statement->currentRow(), 5)->text(), kNotFound);
    if (const QString shot = shotPath(QStringLiteral("importacoes.png")); !shot.isEmpty())
        screen.grab().save(shot);

    // Undone on confirmation: the month shows the installments open again.
    recorder.answerNext(MsgAnswer::No);
    child<QPushButton>(screen, "btdesfazer")->click();
    QCOMPARE((*importRun(db, 1))->state, QLatin1Char('C'));
    recorder.clear();
    // With no answer queued, the recorder lets the confirmation through and the undo goes ahead.
    child<QPushButton>(screen, "btdesfazer")->click();
    QCOMPARE(recorder.texts(), (QStringList{"Deseja desfazer a importação Nº 1 (humana.xlsx)?",
                                            "Importação Nº 1 desfeita."}));
    QCOMPARE((*importRun(db, 1))->state, QLatin1Char('D'));
    QCOMPARE(runs->item(0, 9)->text(), QStringLiteral("desfeita"));
    // After the undo, A1, A2, A3 and C1 are all not received (4). The X9 line left with its
    // import.
    QCOMPARE(screen.reconciliation()->office.counts[int(ReconciliationStatus::NotReceived)], 4);
}

void TestFrmConciliacaoComissoes::importScreenAsksBeforeTheSameFileAgain()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    QTemporaryDir dir;
    const Office o = office(db, QStringLiteral("HUMANA SAUDE"));
    proposal(db, o, QStringLiteral("A1"));
    // The statement's single A1 line is given no amount.
    const QString file = statement(dir, layoutById(LayoutId::HumanaNew), {{QStringLiteral("A1"), 1}},
                                   QStringLiteral("maio.xlsx"));
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), dir.path());
    child<QComboBox>(screen, "cbseguradora")->setCurrentText(QStringLiteral("HUMANA SAUDE"));
    // Calls the exit handler directly, because setCurrentText does not move focus out of the
    // combo.
    screen.cbseguradoraExit();
    // The chooser stub returns the fixture file, so btprocurar opens no file dialog.
    screen.setFileChooser([&](const QString&) { return file; });
    child<QPushButton>(screen, "btprocurar")->click();
    child<QPushButton>(screen, "btbaixar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Importação Finalizada!!!"});
    recorder.clear();

    // Declining the re-import leaves the importacoes count at 1.
    recorder.answerNext(MsgAnswer::No);
    child<QPushButton>(screen, "btbaixar")->click();
    // The question shows when the first run was made, formatted dd/MM/yyyy hh:mm, and by MARIA,
    // the user the screen was opened with.
    const QString when = (*importRun(db, 1))->when.toString(QStringLiteral("dd/MM/yyyy hh:mm"));
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Este arquivo já foi importado em %1 por "
                                                          "MARIA.\nDeseja importá-lo novamente?")
                                               .arg(when)});
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM importacoes")), 1);
    recorder.clear();
    // Two messages now, the same question and the completion, and a second importacoes row.
    child<QPushButton>(screen, "btbaixar")->click(); // answered Yes
    QCOMPARE(recorder.texts().size(), 2);
    QCOMPARE(recorder.lastText(), QStringLiteral("Importação Finalizada!!!"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM importacoes")), 2);
}

// The line no proposal had is A3's: chosen in the search dialog, it is written off into its
// import and the month shows A3 paid short instead of an unexpected line.
void TestFrmConciliacaoComissoes::unmatchedLineGetsItsProposal()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    QTemporaryDir dir;
    month(db, dir);
    MessageRecorder recorder;
    TFrmConciliacaoComissoes screen(db, QStringLiteral("JOAO"));
    screen.show();
    child<QLineEdit>(screen, "memes")->setText(QStringLiteral("05/2024"));
    child<QPushButton>(screen, "btconciliar")->click();
    auto* lines = child<QTableWidget>(screen, "DBGrid1");
    // A1 matched a proposal, so linking it is refused.
    lines->selectRow(rowOf(lines, 2, QStringLiteral("A1")));
    child<QPushButton>(screen, "btvincular")->click();
    QCOMPARE(recorder.texts(), QStringList{"Selecione uma linha do extrato sem proposta localizada."});
    recorder.clear();

    const int row = rowOf(lines, 2, QStringLiteral("X9"));
    // Column 9 holds the statement's sheet row. It is read before linking because the success
    // message quotes it.
    const QString sheetRow = lines->item(row, 9)->text();
    lines->selectRow(row);
    // The click on btvincular blocks inside the modal dialog. This zero-delay timer runs inside
    // that dialog's event loop to search for A3 and confirm with btok.
    QTimer::singleShot(0, [] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Vincular Proposta"));
        child<QLineEdit>(*dialog, "edpesquisa")->setText(QStringLiteral("A3"));
        child<QPushButton>(*dialog, "btpesquisar")->click();
        QCOMPARE(child<QTableWidget>(*dialog, "DBGrid1")->rowCount(), 1);
        if (const QString shot = shotPath(QStringLiteral("vincular.png")); !shot.isEmpty())
            dialog->grab().save(shot);
        child<QPushButton>(*dialog, "btok")->click();
    });
    // Linking writes X9's 40 off against A3 within import 1.
    child<QPushButton>(screen, "btvincular")->click();
    QCOMPARE(recorder.texts(),
             QStringList{QStringLiteral("Linha %1 da importação Nº 1 baixada: COM.GERADA.").arg(sheetRow)});
    const Reconciliation& rec = *screen.reconciliation();
    QCOMPARE(rec.office.counts[int(ReconciliationStatus::Unexpected)], 0);
    // Two short lines remain: A2 with 60 of 100 and now A3 with 40 of 100. No line is unexpected
    // any more.
    QCOMPARE(rec.office.counts[int(ReconciliationStatus::Underpaid)], 2);
    const int a3 = rowOf(lines, 2, QStringLiteral("A3"));
    QCOMPARE(lines->item(a3, 1)->text(), QStringLiteral("Recebido a menor"));
    // Column 6 holds the amount received for A3.
    QCOMPARE(lines->item(a3, 6)->text(), QStringLiteral("40,00"));
    auto* statement = child<QTableWidget>(screen, "DBGrid3");
    // The linked line stays current in the statement grid and now shows the commission written.
    QCOMPARE(statement->item(statement->currentRow(), 5)->text(), kCommissionWritten);
    if (const QString shot = shotPath(QStringLiteral("vinculada.png")); !shot.isEmpty())
        screen.grab().save(shot);

    // From the statement lines, a line that matched is not offered again.
    recorder.clear();
    // The current statement line is now matched, so linking from the statement side is refused as
    // well.
    child<QPushButton>(screen, "btvincularlinha")->click();
    QCOMPARE(recorder.texts(), QStringList{"Selecione uma linha do extrato sem proposta localizada."});
}

// Generates a main that creates the application and runs every private slot in turn.
QTEST_MAIN(TestFrmConciliacaoComissoes)
#include "tst_frm_conciliacao_comissoes.moc"
