/*
 * Drives the finance screens through their widgets against a seeded test database, with message
 * boxes recorded and today fixed at 15 March 2024 by init and cleanup. Screen wraps TFrmFinanceiro
 * with a canned deletion reason and a fill helper that types a new movement. movements and audits
 * read financeiro and the rastro trail back as text to compare. The cases cover entry, transfer,
 * change and deletion with their audit rows, the F10 chart look-up and cost-centre allocations. A
 * last case checks that each dialog stays within 1366 by 740 and opens without a message,
 * optionally saving screenshots.
 */
#include "core/screens/ScreenKit.h"
#include "finance/ChartOfAccounts.h"
#include "finance/screens/CostCentrePanel.h"
#include "finance/screens/UnitFrmContasCorrentes.h"
#include "finance/screens/UnitFrmFinanceiro.h"
#include "finance/screens/UnitFrmPlanoContas.h"
#include "finance/screens/UnitFrmPlanoContasCons.h"
#include "finance/screens/UnitFrmProcFinanceiro.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QLabel>
#include <QRadioButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTest>
#include <QTimer>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

/// Accounts 01 BANCO and 02 CAIXA, a chart down to 11101001, one March movement.
void fixture(Db& db)
{
    // Document A0 marks the fixture's own movement, which movements() leaves out. The balance row
    // gives 01 an opening 1000, a month-1 credit of 250 and a month-2 debit of 40.
    for (const char* sql : {
             "INSERT INTO contascorrente (conta, descricao) VALUES ('01', 'BANCO'), ('02', 'CAIXA')",
             "INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb2) VALUES "
             "('01', '2024', 1000, 250, 40)",
             "INSERT INTO financeiro (conta, data, doc, historico, tipo, credito, planoconta) VALUES "
             "('02', '2024/03/15', 'A0', 'SALDO INICIAL', 'C', 10, '11101001')"})
        QVERIFY2(db.execRaw(QString::fromLatin1(sql)), sql);
    // Five chart codes, each described as "CONTA " plus its code; the F10 look-up offers exactly
    // these.
    for (const char* code : {"1", "11", "111", "11101", "11101001"})
        QVERIFY(saveChartAccount(db, QString::fromLatin1(code),
                                 QStringLiteral("CONTA ") + QString::fromLatin1(code), true));
}

// Members are constructed in declaration order, so the recorder exists before the form and
// outlives it. asked collects a "title|prompt" entry for every reason the form requests, and each
// request is answered with LANCADO EM DUPLICIDADE.
struct Screen
{
    explicit Screen(Db& db) : form(db, QStringLiteral("MARIA"))
    {
        form.askReason = [this](const QString& title, const QString& prompt) {
            asked << title + u'|' + prompt;
            return std::optional<QString>(QStringLiteral("LANCADO EM DUPLICIDADE"));
        };
        // Shown and given one pass of events so that later focus and focus-out steps act on a
        // visible window.
        form.show();
        QApplication::processEvents();
    }
    QLineEdit* edit(const char* name) { return test::edit(form, name); }
    QComboBox* combo(const char* name) { return form.findChild<QComboBox*>(name); }
    void click(const char* name) { test::button(form, name)->click(); }
    /// Fills a new movement as typed; the account is left so its name is looked up.
    void fill(const QString& conta, const QString& doc, const QString& historico, bool entrada,
              const QString& valor)
    {
        // Each movement starts from Novo. Leaving the account for the date field triggers the name
        // look-up that cbconta then shows.
        click("btnovo");
        edit("edconta")->setText(conta);
        test::leave(edit("edconta"), edit("medata"));
        edit("medata")->setText(QStringLiteral("15/03/2024"));
        edit("eddoc")->setText(doc);
        combo("edhistorico")->setEditText(historico);
        form.findChild<QRadioButton*>(entrada ? "rbentrada" : "rbsaida")->setChecked(true);
        edit("edvalor")->setText(valor);
    }

    MessageRecorder messages;
    QStringList asked;
    TFrmFinanceiro form;
};

// One "conta doc tipo credit/debit" entry per movement other than A0, in codigo order, with NULL
// amounts read as 0, e.g. "01 T1 D 0/50".
QString movements(Db& db)
{
    auto rows = db.select(QStringLiteral(
        "SELECT conta, doc, tipo, COALESCE(credito, 0), COALESCE(debito, 0) FROM financeiro "
        "WHERE doc <> 'A0' ORDER BY codigo"));
    QStringList out;
    for (const Row& r : *rows)
        out << QStringLiteral("%1 %2 %3 %4/%5")
                   .arg(r.value(0).toString(), r.value(1).toString(), r.value(2).toString(),
                        r.value(3).toString(), r.value(4).toString());
    return out.join(QStringLiteral("; "));
}

// Audit rows of one rotina as operacao|historico|valor|obs. They are sorted so the expected list
// need not follow the order they were written in.
QStringList audits(Db& db, const char* rotina)
{
    auto rows = db.select(QStringLiteral("SELECT operacao, historico, valor, obs FROM rastro "
                                         "WHERE rotina = :r"),
                          {{QStringLiteral("r"), QString::fromLatin1(rotina)}});
    QStringList out;
    for (const Row& r : *rows)
        out << QStringLiteral("%1|%2|%3|%4").arg(r.value(0).toString(), r.value(1).toString(),
                                                 r.value(2).toString(), r.value(3).toString());
    out.sort();
    return out;
}

/// Runs `act` while a modal dialog of class `T` is open, from inside its event loop.
template <typename T>
void whileOpen(std::function<void(T*)> act)
{
    // Arm this before the call that opens the dialog: that call stays inside the dialog's own
    // event loop until it closes, so the 50 ms shot fires there. act runs on the first visible
    // top-level T. If none is open at that moment, act never runs and the caller's later checks
    // see untouched values.
    QTimer::singleShot(50, [act] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* dialog = qobject_cast<T*>(w); dialog && dialog->isVisible()) {
                act(dialog);
                return;
            }
    });
}

} // namespace

class TestFrmFinanceiro : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // A fixed today makes the typed 15/03/2024 dates and the generated ddMMyy prefix 150324
    // predictable; cleanup goes back to the real date.
    void init() { DateField::setToday(QDate(2024, 3, 15)); }
    void cleanup() { DateField::setToday(std::nullopt); }
    void entryTransferChangeAndDeletion();
    void f10ReturnsTheChosenChartCode();
    void costCentreAllocations();
    void screensFitAndShow();
};

void TestFrmFinanceiro::entryTransferChangeAndDeletion()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    Screen s(t.db());
    // At the start only the fixture's A0 movement is listed.
    QCOMPARE(s.form.listed().size(), qsizetype(1));

    // An "Entrada": one credit row and one audit row.
    s.fill(QStringLiteral("01"), QStringLiteral("D1"), QStringLiteral("ALUGUEL"), true,
           QStringLiteral("100,00"));
    // BANCO shows because leaving edconta looked account 01 up.
    QCOMPARE(s.combo("cbconta")->currentText(), QStringLiteral("BANCO"));
    s.click("btgravar");
    QCOMPARE(s.messages.texts(), QStringList());
    QCOMPARE(movements(t.db()), QStringLiteral("01 D1 C 100/0"));
    QCOMPARE(s.form.state(), TFrmFinanceiro::State::Browse);
    // The listing now holds A0 and the new entry.
    QCOMPARE(s.form.listed().size(), qsizetype(2));

    // A "Saida" to a counter account needs its document number ...
    s.fill(QStringLiteral("01"), QString(), QStringLiteral("TRANSFERENCIA"), false,
           QStringLiteral("50,00"));
    s.edit("edcontrapartida")->setText(QStringLiteral("02"));
    s.click("btgravar");
    // A counter account with an empty document is refused, and focus returns to the document
    // field.
    QCOMPARE(s.messages.lastText(),
             QStringLiteral("Preenchimento Obrigatório de Documento para Contra Partida"));
    QVERIFY(s.edit("eddoc")->hasFocus());
    // ... which leaving the counter account generates: ddMMyy hhmmss.
    test::leave(s.edit("edcontrapartida"), s.edit("eddocorigem"));
    QCOMPARE(s.combo("cbcontrapartida")->currentText(), QStringLiteral("CAIXA"));
    // With today fixed, ddMMyy reads 150324; the time part is only checked to be six digits.
    QVERIFY2(QRegularExpression(QStringLiteral("^150324 \\d{6}$")).match(s.edit("eddoc")->text()).hasMatch(),
             qPrintable(s.edit("eddoc")->text()));
    s.edit("eddoc")->setText(QStringLiteral("T1"));
    s.messages.clear();
    s.click("btgravar");
    QCOMPARE(s.messages.texts(), QStringList());
    // One transfer saves two rows sharing the document: a debit of 50 on 01 and a credit of 50 on
    // 02.
    QCOMPARE(movements(t.db()), QStringLiteral("01 D1 C 100/0; 01 T1 D 0/50; 02 T1 C 50/0"));
    QCOMPARE(audits(t.db(), "FINANCEIRO"),
             (QStringList{"I|01 - D1 ALUGUEL|100|C 15/03/2024 ",
                          "I|01 - T1 TRANSFERENCIA|50|D 15/03/2024 ",
                          "I|02 - T1 TRANSFERENCIA|50|C 15/03/2024 "}));

    // A change rewrites the shown row only.
    const qint64 entry = t.db().scalar("SELECT codigo FROM financeiro WHERE doc = 'D1'")->toLongLong();
    s.form.findChild<QTableView*>("DBGrid1")->selectRow(0);
    // The row is found by D1's codigo, whatever order the listing has, and DBGrid1Click makes it
    // the shown record.
    for (int row = 0; row < s.form.listed().size(); ++row)
        if (s.form.listed()[row]["codigo"].toLongLong() == entry) {
            s.form.findChild<QTableView*>("DBGrid1")->setCurrentIndex(
                s.form.findChild<QTableView*>("DBGrid1")->model()->index(row, 0));
            s.form.DBGrid1Click();
        }
    QCOMPARE(s.form.shownCode(), entry);
    s.click("btalterar");
    s.edit("edvalor")->setText(QStringLiteral("120,00"));
    s.click("btgravar");
    // Only D1 changes, from 100 to 120; the two transfer rows keep their values.
    QCOMPARE(movements(t.db()), QStringLiteral("01 D1 C 120/0; 01 T1 D 0/50; 02 T1 C 50/0"));
    QCOMPARE(s.form.shownCode(), entry);

    // A deletion asks, takes a reason and leaves the transfer's rows alone.
    s.click("btexcluir");
    // The deletion goes ahead after the confirmation text, taking its reason from Screen's
    // askReason, and leaves an A audit for the change and an E audit carrying the reason.
    QCOMPARE(s.messages.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(s.asked, QStringList{"Digite Motivo da Exclusão|Exclusão do Título"});
    QCOMPARE(movements(t.db()), QStringLiteral("01 T1 D 0/50; 02 T1 C 50/0"));
    const QStringList trail = audits(t.db(), "FINANCEIRO");
    QVERIFY2(trail.contains("A|01 - D1 ALUGUEL|120|C 15/03/2024 "), qPrintable(trail.join('\n')));
    QVERIFY2(trail.contains("E|01 - D1 ALUGUEL|120|LANCADO EM DUPLICIDADE"), qPrintable(trail.join('\n')));
    // A0 and the two transfer rows remain listed.
    QCOMPARE(s.form.listed().size(), qsizetype(3));

    // Nothing shown: Excluir and Alterar say so.
    s.edit("edcc")->setText(QStringLiteral("99"));
    s.click("btfiltrar");
    s.messages.clear();
    s.click("btexcluir");
    s.click("btalterar");
    QCOMPARE(s.messages.texts(), (QStringList{"Selecione um Registro", "Selecione um Registro"}));
}

void TestFrmFinanceiro::f10ReturnsTheChosenChartCode()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    Screen s(t.db());
    s.click("btnovo");
    QLineEdit* field = s.edit("edplanoconta");
    field->setFocus();
    int offered = -1;
    // F10 in the chart field opens TFrmPlanoContasCons modally. This callback reads its row count
    // and chooses row 4 from inside that loop, before keyClick returns.
    whileOpen<TFrmPlanoContasCons>([&offered](TFrmPlanoContasCons* dialog) {
        offered = dialog->findChild<QTableView*>("DBGrid1")->model()->rowCount();
        QCOMPARE(dialog->windowTitle(), QStringLiteral("Plano Contas - Consulta"));
        dialog->choose(4);
    });
    QTest::keyClick(field, Qt::Key_F10);
    // All five fixture codes are offered. Row 4 is 11101001, which fills the field and puts its
    // description in the label.
    QCOMPARE(offered, 5);
    QCOMPARE(field->text(), QStringLiteral("11101001"));
    QCOMPARE(s.form.findChild<QLabel*>("lbplanoconta")->text(), QStringLiteral("CONTA 11101001"));
    QCOMPARE(s.messages.texts(), QStringList());

    // An unknown code is refused when the field is left (the window is active again, as the
    // window manager makes it once the look-up closes).
    QApplication::setActiveWindow(&s.form);
    field->setText(QStringLiteral("999"));
    test::leave(field, s.edit("edvalor"));
    QCOMPARE(s.messages.lastText(), QStringLiteral("Plano de Conta não Localizado"));
    // Focus stays on the field, so the code has to be corrected before moving on.
    QVERIFY(field->hasFocus());
}

void TestFrmFinanceiro::costCentreAllocations()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    Screen s(t.db());
    // The listed movement (02, A0, an entry) hosts the allocations.
    s.click("btcentrocusto");
    auto* panel = s.form.findChild<finance::CostCentrePanel*>("p_centrocusto");
    QVERIFY(panel->isVisible());
    // Only the deletion prompt is answered, with ERRADO; any other prompt gets an empty reason.
    panel->askReason = [](const QString&, const QString& prompt) {
        return std::optional<QString>(prompt == QStringLiteral("Exclusão Centro de Custo")
                                          ? QStringLiteral("ERRADO")
                                          : QString());
    };
    // Each pass types a sigla and 4,00 and inserts one allocation for the listed A0 movement.
    for (const char* sigla : {"ab", "CD"}) {
        test::edit(*panel, "edsigla_transp")->setText(QString::fromLatin1(sigla));
        test::edit(*panel, "edvalorc")->setText(QStringLiteral("4,00"));
        test::button(*panel, "btinserir")->click();
    }
    QCOMPARE(panel->allocations().size(), qsizetype(2));
    // Rows come back in codigo order, with the lowercase "ab" stored as AB.
    QCOMPARE(t.db().scalar("SELECT GROUP_CONCAT(CONCAT(sigla_transp, tipo, entrada, documento, "
                           "favorecido, data) ORDER BY codigo) FROM centrocusto")->toString(),
             QStringLiteral("ABR4A002024-03-15,CDR4A002024-03-15"));
    panel->removeRow(0);
    QCOMPARE(panel->allocations().size(), qsizetype(1));
    QCOMPARE(audits(t.db(), "CENTRO CUSTO"),
             (QStringList{"E|AB - SALDO INICIAL|4|ERRADO", "I|AB - Pagto SALDO INICIAL|4|",
                          "I|CD - Pagto SALDO INICIAL|4|"}));
    // The same button hides the panel again.
    s.click("btcentrocusto");
    QVERIFY(!panel->isVisible());
}

void TestFrmFinanceiro::screensFitAndShow()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    // Gives chart code 1 a month-3 credit and an opening balance so the chart screens have figures
    // to show.
    QVERIFY(t.db().execRaw("UPDATE planocontas SET cred3 = 10, saldoant = 500 WHERE codigo = '1'"));
    MessageRecorder messages;
    // When ARVO_SHOTS names a directory, each checked dialog is also saved there as a PNG.
    const QString shots = qEnvironmentVariable("ARVO_SHOTS");
    auto look = [&shots](QDialog& d, const QString& caption, const QString& file) {
        d.show();
        QApplication::processEvents();
        QCOMPARE(d.windowTitle(), caption);
        // On failure the message gives the actual width and height.
        QVERIFY2(d.width() <= 1366 && d.height() <= 740,
                 qPrintable(QStringLiteral("%1x%2").arg(d.width()).arg(d.height())));
        if (!shots.isEmpty())
            d.grab().save(QDir(shots).filePath(file));
    };
    TFrmFinanceiro cash(t.db(), "MARIA");
    // The cost-centre panel is opened first so the size check and the shot include it.
    test::button(cash, "btcentrocusto")->click();
    look(cash, QStringLiteral("Financeiro - Fluxo Caixa"), QStringLiteral("TFrmFinanceiro.png"));
    TFrmPlanoContas chart(t.db(), "MARIA");
    look(chart, QStringLiteral("Plano de Contas"), QStringLiteral("TFrmPlanoContas.png"));
    TFrmContasCorrentes accounts(t.db(), "MARIA");
    test::edit(accounts, "edano")->setText(QStringLiteral("2024"));
    test::leave(test::edit(accounts, "edano"), test::edit(accounts, "EdDescricao"));
    // 1.210,00 is the opening 1000 plus the month-1 250 minus the month-2 40, written with a dot
    // for thousands and a comma for decimals.
    QCOMPARE(test::edit(accounts, "edsaldo2")->text(), QStringLiteral("1.210,00"));
    look(accounts, QStringLiteral("Financeiro - Contas Correntes"),
         QStringLiteral("TFrmContasCorrentes.png"));
    TFrmProcFinanceiro processing(t.db());
    look(processing, QStringLiteral("Processamento Financeiro"),
         QStringLiteral("TFrmProcFinanceiro.png"));
    TFrmPlanoContasCons lookup(t.db(), "MARIA");
    look(lookup, QStringLiteral("Plano Contas - Consulta"), QStringLiteral("TFrmPlanoContasCons.png"));
    // None of the five screens may raise a message box while opening.
    QCOMPARE(messages.texts(), QStringList());
}

QTEST_MAIN(TestFrmFinanceiro)
#include "tst_frm_financeiro.moc"
