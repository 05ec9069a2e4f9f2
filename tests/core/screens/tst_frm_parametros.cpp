/*
 * Exercises the parameters screen TFrmParametros against a freshly seeded test database in each
 * test. Widgets are found by object name and driven with focus changes and F5/F10 key presses.
 * MessageRecorder captures each message box, so texts, captions and icons can be checked without
 * blocking on dialogs. The tests cover how stored values are formatted, what F5 writes to
 * parametros, which manager field an F10 pick fills, and how unknown codes or non-integer input
 * stop a save.
 */
#include "core/screens/UnitFrmParametros.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;
using arvo::test::edit;

namespace {

QComboBox* combo(QWidget& w, const char* name)
{
    return w.findChild<QComboBox*>(QString::fromLatin1(name));
}

// The tests expect account codes '001' and '002' and supplier codes 4 and 9, and the doubled quote
// stores MARIA D'ÁVILA. The update makes supplier 4 the general manager and leaves the sector
// manager at 0, which later tests check as unchanged.
void seed(Db& db)
{
    QVERIFY(db.exec("insert into contascorrente (conta, descricao) values ('001', 'CAIXA'), "
                    "('002', 'BANCO DO BRASIL')").ok());
    QVERIFY(db.exec("insert into fornecedores (codigo, tipo, nome, apelido) values "
                    "(4, 'F', 'JOSE RIBAMAR', 'ZE'), (9, 'F', 'MARIA D''ÁVILA', 'MARIA')").ok());
    QVERIFY(db.exec("update parametros set txadm = 0, comGA = 0, encPME = 0, encInd = 1.5, "
                    "vlrsetorpme = 1500, ContaCaixa = '001', ContaBanco = '002', "
                    "GerGeralAut = 4, GerSetorAut = 0").ok());
}

} // namespace

class TestFrmParametros : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheStoredSettings();
    void f5StoresTheFields();
    void f10FillsTheFreeManagerField();
    void fieldsRefuseUnknownCodes_data();
    void fieldsRefuseUnknownCodes();
    void f5RefusesAnInvalidRate();
};

// Seeded values come back formatted: txadm 0 as the integer 0, comGA 0 as 0,00, encPME 0 as an
// empty field, encInd 1.5 as 1,50 and vlrsetorpme 1500 as 1.500,00. Manager code 4 fills its label
// with the supplier name, while code 0 shows as an empty field.
void TestFrmParametros::showsTheStoredSettings()
{
    ARVO_TEST_DB(t);
    seed(t.db());
    // The empty third argument gives the screen no F10 lookup function.
    TFrmParametros s(t.db(), "ANA", {});
    QCOMPARE(s.windowTitle(), QStringLiteral("Parâmetros"));
    QCOMPARE(edit(s, "edtxadm")->text(), QStringLiteral("0"));
    QCOMPARE(edit(s, "edcomGA")->text(), QStringLiteral("0,00"));
    QCOMPARE(edit(s, "edEncargosPME")->text(), QString());
    QCOMPARE(edit(s, "edEncargosInd")->text(), QStringLiteral("1,50"));
    QCOMPARE(edit(s, "edvlrsetorpme")->text(), QStringLiteral("1.500,00"));
    QCOMPARE(combo(s, "cbcontacaixa")->currentText(), QStringLiteral("CAIXA"));
    QCOMPARE(combo(s, "cbcontabanco")->currentText(), QStringLiteral("BANCO DO BRASIL"));
    QCOMPARE(combo(s, "cbcontabanco")->count(), 2);
    QCOMPARE(edit(s, "edGerGeralAut")->text(), QStringLiteral("4"));
    QCOMPARE(s.findChild<QLabel*>("lbGerGeralAut")->text(), QStringLiteral("JOSE RIBAMAR"));
    QCOMPARE(edit(s, "edGerSetorAut")->text(), QString());
    QCOMPARE(edit(s, "edGerSetorAut")->toolTip(), QStringLiteral("Pressione F10 para consultar"));
    QCOMPARE(s.findChild<QLabel*>("lbhint")->text(),
             QStringLiteral("Pressione F5 para efetuar gravação"));
    // A screenshot is taken only when ARVO_SHOT_DIR is set, and the window must be exposed before
    // grab renders it.
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (!dir.isEmpty()) {
        s.show();
        QVERIFY(QTest::qWaitForWindowExposed(&s));
        s.grab().save(dir + QStringLiteral("/parametros.png"));
    }
}

// Untouched fields keep their seeded values (encInd 1.5, vlrsetorpme 1500, general manager 4), and
// emptied account combos store empty codes. A successful save shows no message and writes no
// rastro row.
void TestFrmParametros::f5StoresTheFields()
{
    ARVO_TEST_DB(t);
    seed(t.db());
    MessageRecorder recorder;
    int reloads = 0;
    // The callback must run once per successful save. reloads is declared before s, so it outlives
    // the screen that holds the lambda.
    TFrmParametros s(t.db(), "ANA", {}, [&reloads]() { ++reloads; });
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    // Both accounts emptied: stored as empty codes.
    combo(s, "cbcontacaixa")->setEditText(QString());
    combo(s, "cbcontabanco")->setEditText(QString());
    edit(s, "edtxadm")->setText(QStringLiteral("12"));
    edit(s, "edEncargosPME")->setText(QStringLiteral("2,5"));
    edit(s, "edcomGA")->setText(QStringLiteral("80,00"));
    edit(s, "edGerSetorAut")->setText(QStringLiteral("9"));
    edit(s, "edtxadm")->setFocus();
    QTest::keyClick(edit(s, "edtxadm"), Qt::Key_F5);
    QCOMPARE(recorder.texts(), QStringList());
    QCOMPARE(reloads, 1);
    auto row = t.db().selectOne("select * from parametros");
    const Row& r = **row;
    QCOMPARE(r["ContaCaixa"].toString(), QString());
    QCOMPARE(r["ContaBanco"].toString(), QString());
    QCOMPARE(r["txadm"].toDouble(), 12.0);
    QCOMPARE(r["encPME"].toDouble(), 2.5);
    QCOMPARE(r["encInd"].toDouble(), 1.5);
    QCOMPARE(r["vlrsetorpme"].toDouble(), 1500.0);
    QCOMPARE(r["comGA"].toDouble(), 80.0);
    QCOMPARE(r["GerGeralAut"].toInt(), 4);
    QCOMPARE(r["GerSetorAut"].toInt(), 9);
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 0);
}

// The lookup returns 9 and then 4, one per F10 press, and takeFirst needs an element left, so F10
// is pressed exactly twice. F10 is pressed in an unrelated field, so the target is chosen by
// whether the general manager field is empty.
void TestFrmParametros::f10FillsTheFreeManagerField()
{
    ARVO_TEST_DB(t);
    seed(t.db());
    MessageRecorder recorder;
    QList<qint64> picks{9, 4};
    TFrmParametros s(t.db(), "ANA", [&picks](QWidget*) -> std::optional<qint64> {
        return picks.takeFirst();
    });
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    // The general manager has a code: the pick goes into the sector manager.
    edit(s, "edEncargosPME")->setFocus();
    QTest::keyClick(edit(s, "edEncargosPME"), Qt::Key_F10);
    QCOMPARE(edit(s, "edGerSetorAut")->text(), QStringLiteral("9"));
    QCOMPARE(s.findChild<QLabel*>("lbGerSetorAut")->text(), QStringLiteral("MARIA D'ÁVILA"));
    QCOMPARE(edit(s, "edGerGeralAut")->text(), QStringLiteral("4"));
    // Without one, the pick goes into the general manager.
    edit(s, "edGerGeralAut")->clear();
    QTest::keyClick(edit(s, "edEncargosPME"), Qt::Key_F10);
    QCOMPARE(edit(s, "edGerGeralAut")->text(), QStringLiteral("4"));
    QCOMPARE(edit(s, "edGerSetorAut")->text(), QStringLiteral("9"));
    QCOMPARE(recorder.texts(), QStringList());
}

// Each row gives a field, the text typed into it, the message expected on leaving it and the one
// expected on F5 inside it.
void TestFrmParametros::fieldsRefuseUnknownCodes_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("f5Message"); // F5 pressed in the field
    const QString conta = QStringLiteral("Conta não Cadastrada");
    const QString fornecedor = QStringLiteral("Fornecedor não Localizado");
    QTest::newRow("cash account") << "cbcontacaixa" << "CAIXA 2" << conta << conta;
    QTest::newRow("bank account") << "cbcontabanco" << "BANCO" << conta << conta;
    QTest::newRow("general manager") << "edGerGeralAut" << "77" << fornecedor << fornecedor;
    QTest::newRow("sector manager") << "edGerSetorAut" << "77" << fornecedor << fornecedor;
    // F5 fails on the conversion before looking the code up.
    QTest::newRow("manager not a number") << "edGerSetorAut" << "7x" << fornecedor
                                          << "'7x' não é um número inteiro válido";
}

void TestFrmParametros::fieldsRefuseUnknownCodes()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, f5Message);
    ARVO_TEST_DB(t);
    seed(t.db());
    MessageRecorder recorder;
    TFrmParametros s(t.db(), "ANA", {});
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    auto* box = s.findChild<QComboBox*>(field);
    // Text goes into an editable combo's line edit, but focus and keys go to the combo itself,
    // which is where focus must return after a refusal.
    QLineEdit* target = box ? box->lineEdit() : s.findChild<QLineEdit*>(field);
    QWidget* focused = box ? static_cast<QWidget*>(box) : target;
    focused->setFocus();
    target->setText(typed);
    edit(s, "edvlrsetorpme")->setFocus();
    QCOMPARE(recorder.texts(), QStringList{message});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    // Focus comes back after the message, so the comparison is polled until it holds.
    QTRY_COMPARE(QApplication::focusWidget(), focused);
    // F5 from the field refuses too, and stores nothing.
    recorder.clear();
    QTest::keyClick(focused, Qt::Key_F5);
    QCOMPARE(recorder.texts(), QStringList{f5Message});
    // Both values still as seeded show that the refused F5 wrote nothing, whichever field was bad.
    QCOMPARE(t.db().scalar("select GerSetorAut from parametros")->toInt(), 0);
    QCOMPARE(t.db().scalar("select ContaCaixa from parametros")->toString(), QStringLiteral("001"));
}

// gravar is called directly on a hidden screen. The non-integer 1,5 in txadm refuses the save with
// caption Erro, and encPME stays 0 although 3 is valid, so nothing is written.
void TestFrmParametros::f5RefusesAnInvalidRate()
{
    ARVO_TEST_DB(t);
    seed(t.db());
    MessageRecorder recorder;
    TFrmParametros s(t.db(), "ANA", {});
    edit(s, "edtxadm")->setText(QStringLiteral("1,5"));
    edit(s, "edEncargosPME")->setText(QStringLiteral("3"));
    QVERIFY(!s.gravar());
    QCOMPARE(recorder.texts(), QStringList{"'1,5' não é um número inteiro válido"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro"));
    QCOMPARE(t.db().scalar("select encPME from parametros")->toDouble(), 0.0);
}

QTEST_MAIN(TestFrmParametros)
#include "tst_frm_parametros.moc"
