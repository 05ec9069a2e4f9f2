/*
 * Drives the policy, PME proposal and platform import screens, plus the Imperatriz import screen's
 * title, against a test database and files in a temporary folder. Each test seeds the lookup
 * tables its screen needs and, where a file is read, writes a workbook with WorkbookWriter. It
 * then builds the screen with the database, a user name and the folder, and calls its click and
 * exit handlers directly rather than sending input events. Results are checked through the
 * messages caught by MessageRecorder, the status label, the Memo1 log and row counts in the
 * database. Widgets are found by object name, so renaming one on a screen breaks these lookups.
 */
#include "platform/sheet/WorkbookWriter.h"
#include "production/screens/UnitFrmAtualizarApolices.h"
#include "production/screens/UnitFrmBaseImperat.h"
#include "production/screens/UnitFrmPlalaformaImport.h"
#include "production/screens/UnitFrmPlanoSaudeEmpImp.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QPlainTextEdit>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

// QTest runs each private slot below as its own test case, in declaration order, and each builds a
// fresh database with ARVO_TEST_DB.
class TestFrmProductionImports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void policyScreenListsTheFolderAndReportsSkippedRows();
    void pmeScreenRefusesUnknownNamesAndWaitsForAllThree();
    void platformScreenAsksBeforeCleaningAndListsWhatIsThere();
};

namespace {

// Renders the widget with grab() and saves it under QDir::temp(); the format follows the name's
// extension, and the result of save() is ignored, so a failed write does not fail the test.
void saveShot(QWidget& w, const char* name)
{
    w.grab().save(QDir::temp().filePath(QString::fromLatin1(name)));
}

// Assumes the screen has a QLabel child named Panel1, since the findChild result is used without a
// check; the label holds the last status the screen set.
QString status(QWidget& w)
{
    return w.findChild<QLabel*>(QStringLiteral("Panel1"))->text();
}

} // namespace

// Seeds a client with code 7, a supplier with code 1, product 1 and insured 5, then a seguros row
// whose segurado, produto, seguradora and vendedor columns point at exactly those codes, with
// proposal P-50.
void TestFrmProductionImports::policyScreenListsTheFolderAndReportsSkippedRows()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (7, 'BRADESCO', 'BRADESCO')")));
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome) VALUES (1, 'F', 'JOAO')")));
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO A')")));
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (5, 'ACME LTDA')")));
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                          "vlrcomissionado, tipo) VALUES (5, 1, 'P-50', 7, 1, 1000, '01')")));
    QTemporaryDir dir;
    // Row 4 is a full data row with columns 1, 3, 4, 7 and 8; row 5 has only columns 1 and 3, so
    // the screen must log it as skipped rather than stop the run.
    WorkbookWriter w(dir.filePath(QStringLiteral("apolices.xls")));
    w.write(4, 1, QStringLiteral("X"));
    w.write(4, 3, QStringLiteral("POL-1"));
    w.write(4, 4, QStringLiteral("ACME"));
    w.write(4, 7, QStringLiteral("05/01/2024"));
    w.write(4, 8, QStringLiteral("10/01/2024"));
    w.write(5, 1, QStringLiteral("X"));
    w.write(5, 3, QStringLiteral("POL-2"));
    QVERIFY(w.save().ok());

    test::MessageRecorder messages;
    // The folder holds only apolices.xls, so cb1 is expected to list exactly one entry.
    TFrmAtualizarApolices screen(t.db(), QStringLiteral("ANA"), dir.path());
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Importar Apólices - PME"));
    auto* cb1 = screen.findChild<QComboBox*>(QStringLiteral("cb1"));
    QCOMPARE(cb1->count(), 1);
    // Nothing happens while no file is chosen.
    screen.btrelatorioClick();
    QVERIFY(messages.shown().isEmpty());
    cb1->setCurrentIndex(0);
    QStringList statuses;
    // Connected only now so statuses holds the run below; the label keeps just the final text, so
    // the per-policy status is only visible through this signal.
    connect(&screen, &ImportScreen::statusChanged, this, [&](const QString& s) { statuses << s; });
    saveShot(screen, "arvo_frm_atualizar_apolices_before.png");
    screen.btrelatorioClick();
    QVERIFY(statuses.contains(QStringLiteral("Aguarde...Lendo Apólice: POL-1")));
    // The per-row status seen above has been replaced by the closing status by the time the run
    // ends.
    QCOMPARE(status(screen), QStringLiteral("Dados Importados..."));
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Importação Finalizada!!!")});
    QCOMPARE(screen.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
             QStringLiteral("Linha 5 (POL-2): sem nome de empresa"));
    // For this fixture and the single imported policy row, the import is expected to leave exactly
    // 65 rows in docreceber.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), 65);
    saveShot(screen, "arvo_frm_atualizar_apolices_after.png");
    // Once shown, the screen must fit a 1366 by 768 display.
    QVERIFY(screen.width() <= 1366 && screen.height() <= 768);
}

// Only AMIL is registered, so any other insurer name typed into cbseguradora is refused on exit
// with an Atenção caption. The chosen file nada.xlsx is never created; the click is stopped
// earlier because no product is picked.
void TestFrmProductionImports::pmeScreenRefusesUnknownNamesAndWaitsForAllThree()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES ('AMIL', 'AMIL')")));
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO produtos (nome, ativo) VALUES ('PLANO A', 'S')")));
    QTemporaryDir dir;
    test::MessageRecorder messages;
    TFrmPlanoSaudeEmpImp screen(t.db(), QStringLiteral("ANA"), dir.path());
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Importar Propostas PME"));
    auto* insurer = screen.findChild<QComboBox*>(QStringLiteral("cbseguradora"));
    // One entry, matching the single clientes row seeded above.
    QCOMPARE(insurer->count(), 1);
    insurer->setEditText(QStringLiteral("NINGUEM"));
    screen.cbseguradoraExit();
    QCOMPARE(messages.lastText(), QStringLiteral("Seguradora não Cadastrada!"));
    QCOMPARE(messages.lastCaption(), QStringLiteral("Atenção"));
    // Cleared so the emptiness check after the import click sees only what that click raises.
    messages.clear();
    insurer->setEditText(QStringLiteral("AMIL"));
    screen.chooseFile(dir.filePath(QStringLiteral("nada.xlsx")));
    // No product yet: Importar does nothing.
    screen.btrelatorioClick();
    QVERIFY(messages.shown().isEmpty());
    saveShot(screen, "arvo_frm_plano_saude_emp_imp.png");
}

// Each click asks whether to clean the base, with Yes/No defaulting to No; answering No twice
// imports the same file twice, and the seguros count of 1 shows the second pass does not add
// another row for proposal 101.
void TestFrmProductionImports::platformScreenAsksBeforeCleaningAndListsWhatIsThere()
{
    ARVO_TEST_DB(t);
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO statusprop (nome) VALUES ('06-IMPLANTADA')")));
    QVERIFY(t.db().execRaw(QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO A')")));
    QTemporaryDir dir;
    WorkbookWriter w(dir.filePath(QStringLiteral("export.xlsx")));
    // Element c is written to column c + 1 of row 2; null entries are skipped, so those cells stay
    // empty in the file.
    const QVariantList row{{}, QStringLiteral("PEDRO"), {}, QStringLiteral("101"), QStringLiteral("ZE"),
                           QStringLiteral("PLANO A"), 1.0, QStringLiteral("02/03/2024"), {}, {}, {}, {}, {},
                           QStringLiteral("IMPLANTADA")};
    for (int c = 0; c < row.size(); ++c)
        if (!row[c].isNull())
            w.write(2, c + 1, row[c]);
    QVERIFY(w.save().ok());

    test::MessageRecorder messages;
    TFrmPlalaformaImport screen(t.db(), QStringLiteral("ANA"), dir.path());
    screen.show();
    QCOMPARE(screen.windowTitle(), QStringLiteral("Importar - Dados Plataforma"));
    screen.findChild<QComboBox*>(QStringLiteral("cb1"))->setCurrentIndex(0);
    for (int pass = 0; pass < 2; ++pass) {
        messages.answerNext(MsgAnswer::No);
        screen.btrelatorioClick();
        QCOMPARE(messages.lastText(), QStringLiteral("Deseja Limpar a Base?"));
        QCOMPARE(messages.shown().last().buttons, MsgButtons::YesNoDefaultNo);
    }
    QCOMPARE(screen.findChild<QPlainTextEdit*>(QStringLiteral("Memo1"))->toPlainText(),
             QStringLiteral("Cadastrada: 101"));
    // Only rows with a nonzero codigo are counted.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo <> 0"))->toInt(), 1);
    saveShot(screen, "arvo_frm_plalaforma_import.png");

    // This screen takes only the folder, without a database; the test checks just its title and
    // keeps a picture.
    TFrmBaseImperat base(dir.path());
    base.show();
    QCOMPARE(base.windowTitle(), QStringLiteral("Importar - Base Imperatriz"));
    saveShot(base, "arvo_frm_base_imperat.png");
}

QTEST_MAIN(TestFrmProductionImports)
#include "tst_frm_production_imports.moc"
