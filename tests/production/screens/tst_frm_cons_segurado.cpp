/*
 * Checks the insured look-up screen against a test database. Each case seeds insured rows, builds
 * the screen, drives its search option and field, and compares the names the result grid lists.
 * The search cases are data-driven: one body runs once per row of searches_data, taking the
 * option's object name, the typed text and the expected names in grid order. The other cases cover
 * two things. The general option lists every row and empties the field. Enter on the grid returns
 * the chosen row's key only when the screen is used as a picker.
 */
#include "production/screens/UnitFrmConsSegurado.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QLineEdit>
#include <QRadioButton>
#include <QTableView>
#include <QTest>

using namespace arvo;

namespace {

// Adds one insured row with a fixed city and lets the database assign its code, which is why
// pickerEnterChoosesTheRow reads it back. A failed insert is recorded as a test failure, but
// QVERIFY only returns from this helper, so the caller keeps going.
void insured(Db& db, const QString& name, const QString& document)
{
    QVERIFY(db.exec(QStringLiteral("INSERT INTO seguros_clientes (nome, cnpj_cpf, cidade) "
                                   "VALUES (:n, :d, 'SAO LUIS')"),
                    {{QStringLiteral("n"), name}, {QStringLiteral("d"), document}}));
}

// Collects column 1 of every row in model order, which the cases treat as the displayed name.
// Expected lists must therefore follow the screen's own sort.
QStringList names(const QTableView* grid)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, 1).data().toString();
    return out;
}

/// Types `text` into the search field with `option` chosen and leaves the field.
void search(TFrmConsSegurado& screen, const QString& option, const QString& text)
{
    screen.findChild<QRadioButton*>(option)->setChecked(true);
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("edpesquisa"));
    field->setText(text);
    // setText does not emit editingFinished, so the signal is raised by hand to run whatever the
    // screen does when the field is left.
    emit field->editingFinished();
}

} // namespace

class TestFrmConsSegurado : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void searches_data();
    void searches();
    void geralListsEveryoneAndClearsTheSearch();
    void pickerEnterChoosesTheRow();
};

void TestFrmConsSegurado::searches_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("found");
    // By name: anywhere in the name, ordered by name; quotes are data, not SQL.
    QTest::newRow("name part") << "rbnome" << "SILVA" << QStringList{"ANA SILVA", "JOSE DA SILVA"};
    // The apostrophe must be matched as part of the name, so the text has to reach the query as a
    // bound value and not as SQL.
    QTest::newRow("name quote") << "rbnome" << "D'AVILA" << QStringList{"MARIA D'AVILA"};
    // By document: the whole stored digits only.
    QTest::newRow("whole document") << "rbcnpj" << "52998224725" << QStringList{"ANA SILVA"};
    // Only an exact match on the stored digits counts: a prefix, or the same number with dots and
    // a dash, returns no rows.
    QTest::newRow("a partial document finds nothing") << "rbcnpj" << "529982" << QStringList{};
    QTest::newRow("a masked document finds nothing") << "rbcnpj" << "529.982.247-25"
                                                     << QStringList{};
}

void TestFrmConsSegurado::searches()
{
    QFETCH(QString, option);
    QFETCH(QString, text);
    QFETCH(QStringList, found);
    ARVO_TEST_DB(t);
    insured(t.db(), "JOSE DA SILVA", "11144477735");
    insured(t.db(), "ANA SILVA", "52998224725");
    insured(t.db(), "MARIA D'AVILA", "11222333000181");
    // Collects any message boxes the screen raises, and the last compare requires that there were
    // none.
    test::MessageRecorder recorder;
    TFrmConsSegurado screen(t.db());
    auto* grid = screen.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    QCOMPARE(grid->model()->rowCount(), 0); // empty until a search
    // The ten columns exist before any search, so the grid's layout does not depend on results.
    QCOMPARE(grid->model()->columnCount(), 10);
    search(screen, option, text);
    QCOMPARE(names(grid), found);
    QCOMPARE(recorder.texts(), QStringList());
}

void TestFrmConsSegurado::geralListsEveryoneAndClearsTheSearch()
{
    ARVO_TEST_DB(t);
    insured(t.db(), "ZECA", "11144477735");
    insured(t.db(), "BIA", "52998224725");
    TFrmConsSegurado screen(t.db());
    auto* field = screen.findChild<QLineEdit*>(QStringLiteral("edpesquisa"));
    field->setText(QStringLiteral("ZE"));
    // click() is used so the button's clicked signal fires. It is expected both to list everyone
    // and to clear the text typed just before.
    screen.findChild<QRadioButton*>(QStringLiteral("rbgeral"))->click();
    auto* grid = screen.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    // The insured 0 ("N/I") of entries without an insured is a row like any other.
    QCOMPARE(names(grid), (QStringList{"BIA", "N/I", "ZECA"}));
    QCOMPARE(field->text(), QString());
    // The screen is shown and given 50 ms to paint before the grab. The file goes to ARVO_SHOTS,
    // or the temp folder when that is unset.
    screen.show();
    QTest::qWait(50);
    screen.grab().save(qEnvironmentVariable("ARVO_SHOTS", QDir::tempPath()) +
                       "/cons_segurado.png");
}

void TestFrmConsSegurado::pickerEnterChoosesTheRow()
{
    ARVO_TEST_DB(t);
    insured(t.db(), "JOSE DA SILVA", "11144477735");
    const int code = t.db().scalar("SELECT codigo FROM seguros_clientes WHERE nome = 'JOSE DA SILVA'")
                         ->toInt();
    TFrmConsSegurado screen(t.db());
    // In picker mode, Enter on the grid must accept the dialog and expose the row's key through
    // chosenKey.
    screen.setPicker(true);
    screen.show();
    search(screen, "rbnome", "JOSE");
    auto* grid = screen.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    grid->setFocus();
    QTest::keyClick(grid, Qt::Key_Return);
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(screen.chosenKey(), std::optional<qint64>(code));

    // Opened from the menu, Enter on the grid chooses nothing and keeps the screen open.
    TFrmConsSegurado plain(t.db());
    plain.show();
    search(plain, "rbnome", "JOSE");
    auto* plainGrid = plain.findChild<QTableView*>(QStringLiteral("DBGrid1"));
    plainGrid->setFocus();
    QTest::keyClick(plainGrid, Qt::Key_Return);
    // Without picker mode, the same key press must leave the screen visible and chosenKey empty.
    QVERIFY(plain.isVisible());
    QCOMPARE(plain.chosenKey(), std::optional<qint64>());
}

QTEST_MAIN(TestFrmConsSegurado)
#include "tst_frm_cons_segurado.moc"
