/*
 * Tests two write-off screens. One is the manual installment screen, which finds a proposal, fills
 * the installment value and records the payment. The other is the Qualicorp statement screen,
 * which reads a spreadsheet from a given folder and lists the receivables it creates. Each test
 * seeds a fresh database through `run` and records messages through MessageRecorder. Screen
 * pictures are saved only when ARVO_SHOTS names a folder.
 */
#include "commissions/screens/UnitFrmBaixarParcManual.h"
#include "commissions/screens/UnitFrmBaixarQualicorp.h"
#include "platform/report/Report.h"
#include "platform/sheet/WorkbookWriter.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// qFatal ends the whole test process, so a broken seed statement stops everything rather than
// giving misleading failures later.
void run(Db& db, const QString& sql)
{
    auto r = db.exec(sql);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
}

// An empty result means no pictures are saved.
QString shots()
{
    return qEnvironmentVariable("ARVO_SHOTS");
}

} // namespace

class TestFrmBaixarManual : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void manualScreenWritesOff();
    void qualicorpScreenImportsAndPreviews();
};

// Seeds insurer 4 AMIL, seller 1, product 1, the insured, account '001' BANCO and proposal P-77.
// P-77 has com1 50, com2 30, desccom 10 and a commissioned value of 1000.
void TestFrmBaixarManual::manualScreenWritesOff()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    run(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (4, 'AMIL SA', 'AMIL')"));
    run(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, apelido) VALUES (1, 'F', 'ANA', 'ANINHA')"));
    run(db, QStringLiteral("INSERT INTO produtos (codigo, nome) VALUES (1, 'PLANO')"));
    run(db, QStringLiteral("INSERT INTO seguros_clientes (codigo, nome) VALUES (1, 'JOSE DA SILVA')"));
    run(db, QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('001', 'BANCO')"));
    run(db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, seguradora, "
                           "vendedor, produtor, tipo, com1, com2, desccom, vlrcomissionado) VALUES "
                           "(1, 1, 'P-77', 'C-77', 4, 1, 1, '02', 50, 30, 10, 1000)"));
    MessageRecorder messages;
    TFrmBaixarParcManual form(db, QStringLiteral("MARIA"));
    QCOMPARE(form.windowTitle(), QStringLiteral("Baixar Parcela Manual"));
    form.findChild<QRadioButton*>(QStringLiteral("rbProposta"))->click();
    form.findChild<QLineEdit*>(QStringLiteral("edpesquisa"))->setText(QStringLiteral("P-77"));
    // setText does not fire the exit handler, so the test calls it directly to run the search.
    form.edpesquisaExit();
    auto* grid = form.findChild<QTableWidget*>(QStringLiteral("DBGrid1"));
    QCOMPARE(grid->rowCount(), 1);
    form.DBGrid1CellClick(0, 0);
    // Clicking the found row fills the installment value in Brazilian format: 1000 shows as
    // "1.000,00".
    QCOMPARE(form.findChild<QLineEdit*>(QStringLiteral("edvlrparcela"))->text(), QStringLiteral("1.000,00"));

    auto* check = form.findChild<QCheckBox*>(QStringLiteral("chantecipar"));
    auto* anticipate = form.findChild<QPushButton*>(QStringLiteral("btAntecipar"));
    // The checkbox keeps its caption, while the button text swaps between "Pagar Comissão" when
    // checked and "Antecipar Comissão" when unchecked.
    check->setChecked(true);
    QCOMPARE(check->text(), QStringLiteral("Antecipar Comissão"));
    QCOMPARE(anticipate->text(), QStringLiteral("Pagar Comissão"));
    check->setChecked(false);
    QCOMPARE(anticipate->text(), QStringLiteral("Antecipar Comissão"));

    // Installment 2, account BANCO, payment date 10/05/2024 and invoice NF-9 are the inputs the
    // save needs.
    form.findChild<QLineEdit*>(QStringLiteral("edparcela"))->setText(QStringLiteral("2"));
    form.findChild<QComboBox*>(QStringLiteral("cbconta"))->setCurrentText(QStringLiteral("BANCO"));
    form.findChild<QLineEdit*>(QStringLiteral("mepagto"))->setText(QStringLiteral("10/05/2024"));
    form.findChild<QLineEdit*>(QStringLiteral("ednfatura"))->setText(QStringLiteral("NF-9"));
    form.resize(1000, 560);
    if (!shots().isEmpty())
        form.grab().save(shots() + QStringLiteral("/baixar_parcela_manual.png"));
    // Saving asks one confirmation, writes a producer credit of 290.0 and one `financeiro` row,
    // then clears the installment field.
    form.btgravarClick();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Confirma Procedimento?")});
    QCOMPARE(db.scalar(QStringLiteral("SELECT credito FROM conta_produtor"))->toDouble(), 290.0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM financeiro"))->toInt(), 1);
    QVERIFY(form.findChild<QLineEdit*>(QStringLiteral("edparcela"))->text().isEmpty());
}

// Builds a two-line Qualicorp workbook in a temporary folder and passes that folder to the screen
// as its file location.
void TestFrmBaixarManual::qualicorpScreenImportsAndPreviews()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    run(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia) VALUES (4, 'AMIL SA', 'AMIL')"));
    run(db, QStringLiteral("INSERT INTO empresas (codigo, fantasia) VALUES (1, 'MATRIZ')"));
    QTemporaryDir dir;
    {
        // The writer lives in its own block, so the workbook is saved and the writer released
        // before the screen lists the file.
        WorkbookWriter w(dir.filePath(QStringLiteral("Vital_maio.xlsx")));
        // The header sits in row 9, column 6. Rows 10 and 11 hold contracts V100 and V101, the
        // date in column 8, the insurer in column 14 and the values 1000 and 900 in columns 35 and
        // 40.
        w.write(9, 6, QStringLiteral("Prêmio liquidado"));
        int row = 10;
        for (const char* contract : {"V100", "V101"}) {
            w.write(row, 6, QString::fromLatin1(contract));
            w.write(row, 8, QDate(2024, 3, 15));
            w.write(row, 14, QStringLiteral("AMIL"));
            w.write(row, 35, 1000);
            w.write(row, 40, 900);
            ++row;
        }
        QVERIFY(w.save());
    }
    MessageRecorder messages;
    TFrmBaixarQualicorp form(db, QStringLiteral("MARIA"), dir.path());
    QCOMPARE(form.windowTitle(), QStringLiteral("Baixar Extrato de Comissões - Qualicorp"));
    QList<QString> titles;
    // Captures each report title. When pictures are wanted, it also writes the report as a PDF.
    form.setReportViewer([&](const report::Report& r) {
        titles << r.definition().title;
        if (!shots().isEmpty())
            QVERIFY(r.writePdf(shots() + QStringLiteral("/documentos_a_receber.pdf")));
    });
    form.findChild<QLineEdit*>(QStringLiteral("mepagto"))->setText(QStringLiteral("10/05/2024"));
    QCOMPARE(form.findChild<QComboBox*>(QStringLiteral("cb1"))->currentText(), QStringLiteral("Vital_maio.xlsx"));
    // Without a branch, the report is refused with "Filial não Cadastrada!" and no receivable is
    // created.
    form.btrelatorioClick();
    QCOMPARE(messages.texts(), QStringList{QStringLiteral("Filial não Cadastrada!")});
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber"))->toInt(), 0);

    form.findChild<QComboBox*>(QStringLiteral("cbfilial"))->setCurrentText(QStringLiteral("MATRIZ"));
    if (!shots().isEmpty())
        form.grab().save(shots() + QStringLiteral("/baixar_qualicorp.png"));
    // With MATRIZ chosen, one report is shown. One receivable with `parc` 2 exists per spreadsheet
    // line.
    form.btrelatorioClick();
    QCOMPARE(titles, QList<QString>{QStringLiteral("Documentos à Receber em: 10/05/2024 - Filial: MATRIZ")});
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE parc = 2"))->toInt(), 2);
}

QTEST_MAIN(TestFrmBaixarManual)
#include "tst_frm_baixar_manual.moc"
