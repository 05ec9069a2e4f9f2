/*
 * Drives the product registry screen TFrmProdutos against a test database. It covers the product
 * list with each insurer's trade name taken from clientes, the new, alter, save and cancel
 * buttons, the F12 active toggle, the F11 commission prompt, and deletion refused while a seguros
 * row uses the product. mode() and browsing() expose the screen's editing state, and after each
 * click the tests check buttons, focus, the grid and the stored rows. Helpers dump the grid as
 * text, select a row the way a click would, and save screenshots on request.
 */
#include "registries/screens/UnitFrmProdutos.h"

#include "registries/Products.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;
using arvo::test::button;

namespace {

// Saves only when ARVO_SHOT_DIR is set, so normal runs write no files.
void shoot(QWidget& w, const QString& name)
{
    const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR");
    if (!dir.isEmpty())
        w.grab().save(dir + u'/' + name + QStringLiteral(".png"));
}

// The grid as "Id|Seguradora|Nome|Ativo" lines.
QStringList grid(TFrmProdutos& s)
{
    QStringList out;
    auto* model = s.findChild<QTableView*>("DBGrid1")->model();
    for (int r = 0; r < model->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < model->columnCount(); ++c)
            cells << model->index(r, c).data().toString();
        out << cells.join(u'|');
    }
    return out;
}

// Calls the cell-click handler after moving the current index, because the handler is what loads
// the row into the edit fields.
void selectRow(TFrmProdutos& s, int row)
{
    auto* g = s.findChild<QTableView*>("DBGrid1");
    g->setCurrentIndex(g->model()->index(row, 0));
    s.DBGrid1CellClick();
}

} // namespace

class TestProducts : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void mainPath();
    void insurerMustBeRegistered();
    void commission_data();
    void commission();
};

void TestProducts::mainPath()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    // Insurers live in clientes. Products show their fantasia, and a product stores the insurer's
    // codigo.
    QVERIFY(t.db().exec("insert into clientes (codigo, nome, fantasia) values "
                        "(1, 'SUL AMERICA SA', 'SUL AMERICA'), (2, 'AMIL SA', 'AMIL')").ok());
    // An older product of the same name under another insurer, and one without insurer.
    QVERIFY(t.db().exec("insert into produtos (nome, seguradora, ativo) values "
                        "('D''ÁVILA PLUS', 1, 'S'), ('AVULSO', 0, 'S')").ok());
    TFrmProdutos s(t.db(), QStringLiteral("ANA"));
    QCOMPARE(s.windowTitle(), QStringLiteral("Cadastro de Produtos"));
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    auto* insurer = s.findChild<QComboBox*>("cbseguradora");
    auto* nome = s.findChild<QLineEdit*>("ednome");
    QCOMPARE(insurer->count(), 2);
    QCOMPARE(insurer->itemText(0), QStringLiteral("SUL AMERICA"));
    // Ordered by the insurer's trade name; none first, shown empty.
    QStringList expected{"2||AVULSO|S", "1|SUL AMERICA|D'ÁVILA PLUS|S"};
    QCOMPARE(grid(s), expected);
    // The data panel stays disabled while browsing.
    QVERIFY(!s.findChild<QWidget*>("pndados")->isEnabled());

    button(s, "btnovo")->click();
    // Mode 1 is a new record, and btalterar below sets mode 0. While editing, the exit button
    // becomes Cancelar.
    QCOMPARE(s.mode(), 1);
    QCOMPARE(button(s, "btsair")->text(), QStringLiteral("Cancelar"));
    QVERIFY(!button(s, "btnovo")->isEnabled());
    QCOMPARE(QApplication::focusWidget(), insurer);
    // Gravar without both fields does nothing.
    button(s, "btgravar")->click();
    QCOMPARE(s.mode(), 1);
    QVERIFY(!s.browsing());
    // The insurer is chosen by its trade name; AMIL is stored as code 2.
    insurer->setEditText(QStringLiteral("AMIL"));
    nome->setText(QStringLiteral("D'ÁVILA PLUS"));
    shoot(s, QStringLiteral("produtos_novo"));
    button(s, "btgravar")->click();
    QVERIFY(s.browsing());
    QCOMPARE(recorder.texts(), QStringList());
    auto newKey = t.db().scalar("select max(codigo) from produtos")->toLongLong();
    // The row just saved is the one selected, though another product has its name.
    QCOMPARE(s.selectedKey(), std::optional<qint64>(newKey));
    QCOMPARE(nome->text(), QString());
    QCOMPARE(QApplication::focusWidget(), button(s, "btnovo"));
    QCOMPARE(t.db().scalar("select seguradora from produtos where codigo = :k", {{"k", newKey}})
                 ->toInt(), 2);
    // The insert is audited under PRODUTOS with favorecido 0.
    QCOMPARE(t.db().scalar("select concat(rotina, '|', operacao, '|', historico, '|', favorecido) "
                           "from rastro")->toString(),
             QStringLiteral("PRODUTOS|I|D'ÁVILA PLUS|0"));

    // Clicking a row shows it; Alterar moves it to another insurer without an audit row.
    s.DBGrid1CellClick();
    QCOMPARE(insurer->currentText(), QStringLiteral("AMIL"));
    QCOMPARE(nome->text(), QStringLiteral("D'ÁVILA PLUS"));
    button(s, "btalterar")->click();
    QCOMPARE(s.mode(), 0);
    insurer->setEditText(QStringLiteral("SUL AMERICA"));
    nome->setText(QStringLiteral("D'ÁVILA MAX"));
    button(s, "btgravar")->click();
    QCOMPARE(s.selectedKey(), std::optional<qint64>(newKey));
    QCOMPARE(t.db().scalar("select concat(nome, '|', seguradora) from produtos where codigo = :k",
                           {{"k", newKey}})->toString(),
             QStringLiteral("D'ÁVILA MAX|1"));
    // Still one rastro row, so the change wrote none.
    QCOMPARE(t.db().scalar("select count(*) from rastro")->toInt(), 1);

    // F12 toggles the active flag and keeps the row selected.
    auto* g = s.findChild<QTableView*>("DBGrid1");
    // The new product was not 'S' before, and one F12 makes it 'S'.
    QTest::keyClick(g, Qt::Key_F12);
    QCOMPARE(s.selectedKey(), std::optional<qint64>(newKey));
    QCOMPARE(t.db().scalar("select coalesce(ativo, '') from produtos where codigo = :k",
                           {{"k", newKey}})->toString(), QStringLiteral("S"));
    shoot(s, QStringLiteral("produtos_lista"));

    // A product in a proposal stays.
    QVERIFY(t.db().exec("insert into seguros (produto) values (:k)", {{"k", newKey}}).ok());
    recorder.clear();
    button(s, "btexcluir")->click();
    QCOMPARE(recorder.texts(), QStringList{"Produto com Movimentação no Seguro"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Operação Impossível"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    QVERIFY(t.db().exec("delete from seguros").ok());
    recorder.clear();
    recorder.answerNext(MsgAnswer::No);
    button(s, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja excluir o registro?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Velmor"));
    // Answering No keeps all three products: the two seeded rows plus the new one.
    QCOMPARE(t.db().scalar("select count(*) from produtos")->toInt(), 3);
    button(s, "btexcluir")->click();
    QCOMPARE(t.db().scalar("select count(*) from produtos where codigo = :k", {{"k", newKey}})
                 ->toInt(), 0);
    QCOMPARE(t.db().scalar("select concat(rotina, '|', operacao, '|', historico) from rastro "
                           "where operacao = 'E'")->toString(),
             QStringLiteral("PRODUTOS|E|D'ÁVILA MAX"));
    // Only the two seeded products remain in the grid.
    QCOMPARE(grid(s).size(), 2);
}

void TestProducts::insurerMustBeRegistered()
{
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    QVERIFY(t.db().exec("insert into clientes (nome, fantasia) values ('AMIL SA', 'AMIL')").ok());
    TFrmProdutos s(t.db(), QStringLiteral("ANA"));
    s.show();
    QVERIFY(QTest::qWaitForWindowActive(&s));
    auto* insurer = s.findChild<QComboBox*>("cbseguradora");
    button(s, "btnovo")->click();
    // Moving focus away from an insurer name that matches no trade name raises the warning.
    insurer->setEditText(QStringLiteral("AMILL"));
    s.findChild<QLineEdit*>("ednome")->setFocus();
    QCOMPARE(recorder.texts(), QStringList{"Seguradora não Cadastrada!"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    // The focus goes back to the combo box possibly after the event loop runs, so QTRY keeps
    // checking.
    QTRY_COMPARE(QApplication::focusWidget(), insurer);
    // Gravar with the unknown name stores nothing and keeps what was typed.
    s.findChild<QLineEdit*>("ednome")->setText(QStringLiteral("PLANO"));
    button(s, "btgravar")->click();
    QCOMPARE(t.db().scalar("select count(*) from produtos")->toInt(), 0);
    QVERIFY(!s.browsing());
    QCOMPARE(insurer->currentText(), QStringLiteral("AMILL"));
    // Cancelar abandons the edit.
    button(s, "btsair")->click();
    QVERIFY(s.browsing());
    // Cancelar clears the typed insurer and returns to browsing without closing the window.
    QCOMPARE(insurer->currentText(), QString());
    QVERIFY(s.isVisible());
}

void TestProducts::commission_data()
{
    // Each row gives the text typed at the prompt, whether it is accepted, and the commission
    // expected afterwards.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("stored");
    QTest::addColumn<double>("value");
    QTest::newRow("decimal comma") << "2,5" << true << 2.5;
    QTest::newRow("empty is zero") << "" << true << 0.0;
    // Text that is not a number leaves the stored 7 and shows an error instead.
    QTest::newRow("not a number") << "dois" << false << 7.0;
}

void TestProducts::commission()
{
    QFETCH(QString, typed);
    QFETCH(bool, stored);
    QFETCH(double, value);
    ARVO_TEST_DB(t);
    MessageRecorder recorder;
    QVERIFY(t.db().exec("insert into produtos (nome, seguradora, comissao) values ('A', 0, 7), "
                        "('B', 0, 7)").ok());
    TFrmProdutos s(t.db(), QStringLiteral("ANA"));
    // Replaces the input dialog, so F11 receives the row's text without a user.
    s.setCommissionPrompt([typed](QWidget*) { return std::optional<QString>(typed); });
    // Row 1 must be product B: the last check shows product A keeps its 7.
    selectRow(s, 1);
    const auto key = s.selectedKey();
    QTest::keyClick(s.findChild<QTableView*>("DBGrid1"), Qt::Key_F11);
    QCOMPARE(t.db().scalar("select comissao from produtos where codigo = :k", {{"k", *key}})
                 ->toDouble(), value);
    QCOMPARE(recorder.texts().size(), stored ? 0 : 1);
    if (!stored)
        QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro"));
    // The selection survives the update, whatever the outcome.
    QCOMPARE(s.selectedKey(), key);
    QCOMPARE(t.db().scalar("select comissao from produtos where nome = 'A'")->toDouble(), 7.0);
}

QTEST_MAIN(TestProducts)
#include "tst_products.moc"
