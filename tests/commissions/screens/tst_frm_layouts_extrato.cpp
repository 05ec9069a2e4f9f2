/*
 * Qt Test cases drive the statement-layout screen and the automatic payoff screen through widgets
 * looked up by object name, each test opening its own database with ARVO_TEST_DB. Helpers seed a
 * user whose movimentacao level decides what the screen allows, and write a three-record workbook
 * whose last record holds a word where an amount belongs. MessageRecorder captures the message
 * boxes, so tests can assert the exact texts shown or that none was shown at all. Screenshots are
 * saved only when ARVO_SHOTS names a folder.
 */
#include "commissions/StatementLayouts.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "commissions/screens/UnitFrmLayoutsExtrato.h"
#include "platform/sheet/WorkbookWriter.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QDir>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// Setup failures abort the whole run through qFatal, so they never surface later as an unrelated
// comparison failure.
void run(Db& db, const QString& sql)
{
    auto r = db.exec(sql);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
}

// The level string lands in usuarios.movimentacao; levelFiveChanges passes "4" and "5" to compare
// what each level may do.
void addUser(Db& db, const char* name, const char* level)
{
    run(db, QStringLiteral("INSERT INTO usuarios (nome, movimentacao) VALUES ('%1', '%2')")
                .arg(QLatin1String(name), QLatin1String(level)));
}

/// A HUMANA statement in the new layout: a good line, then a line whose paid amount is a word.
QString writeSample(const QTemporaryDir& dir)
{
    // This file name is the one the refusal text quotes, as in "O arquivo humana.xlsx".
    const QString path = dir.filePath(QStringLiteral("humana.xlsx"));
    WorkbookWriter w(path);
    // Thirteen headings with blanks for unused columns, so Pago sits in column 13, the column the
    // refusal names.
    const QStringList headings{"Proposta", "Nome", "", "", "", "", "", "Parcela", "", "Data", "",
                               "Base", "Pago"};
    for (int c = 0; c < headings.size(); ++c)
        w.write(1, c + 1, headings[c]);
    // The spaces around H100 let the preview show that keys are trimmed; the word in the third
    // record is what the import refuses.
    const QList<QVariantList> rows{
        {"  H100 ", "JOSE DA SILVA", 1, "10/05/2024", 1000.0, 800.0},
        {"H200", "MARIA SOUZA", 2, "10/05/2024", 500.0, 400.0},
        {"H300", "ANA LIMA", 3, "10/05/2024", 700.0, "SETECENTOS"},
    };
    // Records start on sheet row 2 below the headings, so the third record is row 4, the "linha 4"
    // of the refusal.
    int row = 2;
    for (const QVariantList& r : rows) {
        // Columns 1, 2, 8, 10, 12 and 13 match the non-empty headings; columns 3 to 7, 9 and 11
        // stay empty, which the moved-key preview relies on.
        w.write(row, 1, r[0]);
        w.write(row, 2, r[1]);
        w.write(row, 8, r[2]);
        w.write(row, 10, r[3]);
        w.write(row, 12, r[4]);
        w.write(row, 13, r[5]);
        ++row;
    }
    // An unsaved workbook would make the preview test fail for the wrong reason, so the run stops
    // here.
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

} // namespace

// Each private slot is one test case run by QTEST_MAIN; a slot ending in _data feeds rows to the
// slot of the same name.
class TestFrmLayoutsExtrato : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void levelFiveChanges_data();
    void levelFiveChanges();
    void previewOfASampleFile();
    void newLayoutCopyAndRefusedDeletion();
    void importScreenOffersTheSourcesLayouts();
};

// Two rows: level 5 may change layouts, level 4 may only look.
void TestFrmLayoutsExtrato::levelFiveChanges_data()
{
    QTest::addColumn<QString>("level");
    QTest::addColumn<bool>("changes");
    QTest::newRow("level 5") << "5" << true;
    QTest::newRow("level 4 only looks") << "4" << false;
}

void TestFrmLayoutsExtrato::levelFiveChanges()
{
    QFETCH(QString, level);
    QFETCH(bool, changes);
    ARVO_TEST_DB(t);
    addUser(t.db(), "MARIA", qPrintable(level));
    MessageRecorder recorder;
    TFrmLayoutsExtrato screen(t.db(), QStringLiteral("MARIA"));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Layouts de Extrato"));
    // A fresh test database already lists ten layouts in the grid.
    QCOMPARE(screen.findChild<QTableWidget*>(QStringLiteral("DBGrid1"))->rowCount(), 10);
    // The four changing buttons follow the level, while btvisualizar stays enabled for both rows.
    for (const char* name : {"btnovo", "btcopiar", "btalterar", "btexcluir"})
        QCOMPARE(test::button(screen, name)->isEnabled(), changes);
    QVERIFY(test::button(screen, "btvisualizar")->isEnabled());
    QVERIFY(recorder.shown().isEmpty());
    // The screenshot is taken only in the level 5 row, with GEAP selected first.
    if (changes && qEnvironmentVariableIsSet("ARVO_SHOTS")) {
        QVERIFY(screen.selectLayout(QStringLiteral("GEAP")));
        screen.grab().save(qEnvironmentVariable("ARVO_SHOTS") + QStringLiteral("/layouts_definicao.png"));
    }
}

// The preview reads the sample with the fields as typed: the layout's columns are marked, each
// row shows what the import would take, and the import's refusal is spelled out.
void TestFrmLayoutsExtrato::previewOfASampleFile()
{
    ARVO_TEST_DB(t);
    // A level 4 user is enough here: the preview works without the right to change layouts.
    addUser(t.db(), "MARIA", "4");
    QTemporaryDir dir;
    const QString path = writeSample(dir);
    MessageRecorder recorder;
    TFrmLayoutsExtrato screen(t.db(), QStringLiteral("MARIA"));
    screen.resize(1340, 700);
    QVERIFY(screen.selectLayout(QStringLiteral("HUMANA")));
    // The chooser replaces the file dialog; the lambda captures path by reference, so path must
    // outlive the screen's use of it.
    screen.setFileChooser([&] { return path; });
    screen.findChild<QTabWidget*>(QStringLiteral("pcLayout"))->setCurrentIndex(1);
    test::button(screen, "btarquivo")->click();

    auto* sheet = screen.findChild<QTableWidget*>(QStringLiteral("gridPlanilha"));
    // Four sheet rows, the headings plus three records; each header pairs the column number with
    // the layout's field name.
    QCOMPARE(sheet->rowCount(), 4);
    QCOMPARE(sheet->horizontalHeaderItem(0)->text(), QStringLiteral("1 Chave"));
    QCOMPARE(sheet->horizontalHeaderItem(12)->text(), QStringLiteral("13 Pago"));
    // Row 1 is the first record, and its column 1 is the layout's key column, so it carries the
    // highlight.
    QCOMPARE(sheet->item(1, 0)->background().color(), QColor(0xFF, 0xE0, 0x80));
    auto* lines = screen.findChild<QTableWidget*>(QStringLiteral("gridLinhas"));
    // One line per record, the refused one included.
    QCOMPARE(lines->rowCount(), 3);
    QStringList first;
    for (int c = 0; c < lines->columnCount(); ++c)
        first << lines->item(0, c)->text();
    // Sheet row, trimmed key, instalment, date, then base and paid in Brazilian number format,
    // name and status.
    QCOMPARE(first, (QStringList{"2", "H100", "1", "10/05/2024", "1.000,00", "800,00",
                                 "JOSE DA SILVA", "OK"}));
    const QString refusal =
        QStringLiteral("O arquivo humana.xlsx não está no layout Humana: na planilha \"Plan1\", "
                       "linha 4, coluna 13 deveria conter o valor pago, mas contém \"SETECENTOS\". "
                       "Nada foi importado.");
    // Column 7 holds the status; startsWith leaves room for text after the refusal.
    QVERIFY2(lines->item(2, 7)->text().startsWith(refusal), qPrintable(lines->item(2, 7)->text()));
    auto* label = screen.findChild<QLabel*>(QStringLiteral("lbrecusa"));
    // The label repeats the same refusal after its own prefix.
    QVERIFY2(label->text().startsWith(QStringLiteral("A importação recusaria o arquivo: ") + refusal),
             qPrintable(label->text()));
    if (qEnvironmentVariableIsSet("ARVO_SHOTS"))
        screen.grab().save(qEnvironmentVariable("ARVO_SHOTS") + QStringLiteral("/layouts_extrato.png"));

    // The same file read with the key column moved: every row is refused for its key.
    screen.findChild<QSpinBox*>(QStringLiteral("edcolchave"))->setValue(3);
    // Column 3 is blank in every record of the sample, so no line survives and the label names row
    // 2, the first record.
    test::button(screen, "btvisualizar")->click();
    QCOMPARE(screen.lastPreview().lines.size(), 0);
    QVERIFY(label->text().contains(QStringLiteral("a coluna 3 da linha 2 está vazia")));
    QVERIFY(recorder.shown().isEmpty());
}

// A new layout is refused until its source is given; copying and deleting then check naming and
// the rule for layouts already used.
void TestFrmLayoutsExtrato::newLayoutCopyAndRefusedDeletion()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addUser(db, "MARIA", "5");
    MessageRecorder recorder;
    TFrmLayoutsExtrato screen(db, QStringLiteral("MARIA"));

    test::button(screen, "btnovo")->click();
    test::edit(screen, "ednome")->setText(QStringLiteral("PORTO"));
    test::button(screen, "btgravar")->click();
    // The first save lacks edfonte, so it only warns and stores nothing.
    QCOMPARE(recorder.lastText(),
             QStringLiteral("Informe a seguradora ou administradora a que o layout se aplica."));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    test::edit(screen, "edfonte")->setText(QStringLiteral("PORTO SAUDE"));
    test::button(screen, "btgravar")->click();
    // findLayout returns a result holding an optional, so both the lookup and the presence are
    // checked.
    auto porto = findLayout(db, QStringLiteral("PORTO"));
    QVERIFY(porto && porto->has_value());
    QCOMPARE((*porto)->layout.auditName, QStringLiteral("PORTO"));
    QCOMPARE((*porto)->source, QStringLiteral("PORTO SAUDE"));
    QCOMPARE((*porto)->layout.id, LayoutId::Custom);

    // The asked name comes back in lower case and is stored and selected in upper case as PORTO 2.
    screen.setNameAsker([](const QString&) { return QStringLiteral("porto 2"); });
    test::button(screen, "btcopiar")->click();
    QVERIFY(findLayout(db, QStringLiteral("PORTO 2")).value().has_value());
    QCOMPARE(screen.definition().layout.name, QStringLiteral("PORTO 2"));

    // A layout an import used stays; the question is never asked.
    run(db, QStringLiteral("UPDATE layoutsextrato SET importacoes = 1 WHERE nome = 'PORTO 2'"));
    // Clearing leaves only the deletion's own messages to compare.
    recorder.clear();
    test::button(screen, "btexcluir")->click();
    QCOMPARE(recorder.texts(),
             QStringList{"O layout PORTO 2 já foi usado em importações e não pode ser excluído."});
    QVERIFY(findLayout(db, QStringLiteral("PORTO 2")).value().has_value());

    // PORTO was never marked as imported, so its deletion asks first, and after that question the
    // row is gone.
    QVERIFY(screen.selectLayout(QStringLiteral("PORTO")));
    recorder.clear();
    test::button(screen, "btexcluir")->click();
    QCOMPARE(recorder.texts(), QStringList{"Deseja excluir o registro?"});
    QVERIFY(!findLayout(db, QStringLiteral("PORTO")).value().has_value());
}

// The import screen lists every layout of the insurer, the usual one first, and imports with
// the one chosen.
void TestFrmLayoutsExtrato::importScreenOffersTheSourcesLayouts()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // HUMANA SAUDE is the fantasia of client HUMANA, the text typed into cbseguradora later.
    run(db, QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES ('HUMANA', 'HUMANA SAUDE')"));
    // The copy adds a third HUMANA layout, listed after the two others.
    QVERIFY(copyLayout(db, QStringLiteral("HUMANA"), QStringLiteral("HUMANA 2025"),
                       QStringLiteral("MARIA")));
    MessageRecorder recorder;
    TFrmBaixarParcAut screen(db, QStringLiteral("MARIA"), QDir::tempPath());
    auto* layouts = screen.findChild<QComboBox*>(QStringLiteral("cblayout"));
    // Before any insurer is chosen the combo shows ADMS.
    QCOMPARE(layouts->currentText(), QStringLiteral("ADMS"));
    auto* insurer = screen.findChild<QComboBox*>(QStringLiteral("cbseguradora"));
    insurer->setEditText(QStringLiteral("HUMANA SAUDE"));
    // Calling cbseguradoraExit stands for leaving the field, which refills cblayout for the typed
    // insurer.
    screen.cbseguradoraExit();
    auto names = [&] {
        QStringList out;
        for (int i = 0; i < layouts->count(); ++i)
            out << layouts->itemText(i);
        return out;
    };
    QCOMPARE(names(), (QStringList{"HUMANA", "HUMANA ANTIGO", "HUMANA 2025"}));
    // Unchecking chNovoLayout swaps which of HUMANA and HUMANA ANTIGO comes first; the copy stays
    // last.
    screen.findChild<QCheckBox*>(QStringLiteral("chNovoLayout"))->setChecked(false);
    QCOMPARE(names(), (QStringList{"HUMANA ANTIGO", "HUMANA", "HUMANA 2025"}));
    // Index 2 is HUMANA 2025 in either order.
    layouts->setCurrentIndex(2);
    QCOMPARE(screen.form().layout, QStringLiteral("HUMANA 2025"));
    // A list filled for another insurer is not offered for the one typed now.
    insurer->setEditText(QStringLiteral("AMIL"));
    // Typing AMIL without leaving the field already clears the chosen layout.
    QCOMPARE(screen.form().layout, QString());
    QVERIFY(recorder.shown().isEmpty());
}

QTEST_MAIN(TestFrmLayoutsExtrato)
#include "tst_frm_layouts_extrato.moc"
