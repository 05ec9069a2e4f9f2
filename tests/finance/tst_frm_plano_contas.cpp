/*
 * Checks the chart-of-accounts screen. A code typed after Novo is validated when its field is
 * left, and leaving a typed name then saves the row with its dotted chave. Deleting a code that
 * has codes below it is refused.
 */
#include "finance/ChartOfAccounts.h"
#include "finance/screens/UnitFrmPlanoContas.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;

class TestFrmPlanoContas : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void typedCodeAndGravar_data();
    void typedCodeAndGravar();
    void excluirRefusesAParent();
};

// Each row holds the code typed, the message expected on leaving it, and the chave stored. 11 sits
// under 1, and 11101 adds two digits under 111 as 1.1.1.01. The four-digit 1101 is refused, 21 has
// no parent 2, and 1 already exists.
void TestFrmPlanoContas::typedCodeAndGravar_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("chave"); // of the new row; empty when nothing is stored
    QTest::newRow("level 2 under 1") << "11" << "" << "1.1   CAIXA E BANCOS";
    QTest::newRow("level 4 under 111") << "11101" << "" << "1.1.1.01   CAIXA E BANCOS";
    QTest::newRow("length 4") << "1101" << "Preenchimento Incorreto..." << "";
    QTest::newRow("no parent") << "21" << "Conta Superior não Localizada" << "";
    QTest::newRow("existing") << "1" << "Conta já Cadastrada" << "";
}

void TestFrmPlanoContas::typedCodeAndGravar()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, chave);
    ARVO_TEST_DB(t);
    // "11" is missing on purpose: it may be typed as a new code under "1".
    QVERIFY(t.db().execRaw("INSERT INTO planocontas (codigo, descricao, chave) VALUES "
                           "('1', 'ATIVO', '1   ATIVO'), ('111', 'DISPONIVEL', '1.1.1   DISPONIVEL')"));
    MessageRecorder messages;
    TFrmPlanoContas form(t.db(), QStringLiteral("MARIA"));
    form.show();
    QApplication::processEvents();
    test::button(form, "btnovo")->click();
    QLineEdit* code = test::edit(form, "dbclassificacao");
    QLineEdit* name = test::edit(form, "eddescricao");
    code->setFocus();
    test::typeText(code, typed);
    test::leave(code, name);
    // An empty expected message means no box appeared. Rows with a message stop here, since
    // nothing is stored for them.
    QCOMPARE(messages.lastText(), message);
    if (!message.isEmpty())
        return;
    // Leaving a typed name saves.
    test::typeText(name, QStringLiteral("CAIXA E BANCOS"));
    test::leave(name, code);
    QCOMPARE(form.state(), TFrmPlanoContas::State::Browse);
    auto stored = findChartAccount(t.db(), typed);
    QVERIFY(stored && stored->has_value());
    QCOMPARE((**stored).value(QStringLiteral("chave")).toString(), chave);
    QCOMPARE(form.shownCode(), typed);
}

void TestFrmPlanoContas::excluirRefusesAParent()
{
    ARVO_TEST_DB(t);
    for (const char* code : {"1", "11"})
        QVERIFY(saveChartAccount(t.db(), QString::fromLatin1(code), QStringLiteral("CONTA"), true));
    MessageRecorder messages;
    TFrmPlanoContas form(t.db(), QStringLiteral("MARIA"));
    form.show();
    // Codes 1 and 11 are saved, and the screen opens showing the parent 1.
    QCOMPARE(form.shownCode(), QStringLiteral("1"));
    test::button(form, "btexcluir")->click();
    // The question comes first, then the refusal under the caption Administrador, and row 1 is
    // still stored afterwards.
    QCOMPARE(messages.texts(), (QStringList{"Deseja apagar o registro?",
                                            "Esta conta possui contas inferiores e não pode ser "
                                            "excluída!"}));
    QCOMPARE(messages.lastCaption(), QStringLiteral("Administrador"));
    QVERIFY(findChartAccount(t.db(), QStringLiteral("1"))->has_value());
}

QTEST_MAIN(TestFrmPlanoContas)
#include "tst_frm_plano_contas.moc"
