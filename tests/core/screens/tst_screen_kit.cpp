/*
 * Checks the shared field behaviour of ScreenKit on a small hand-built form. It covers focus
 * colouring, Enter and arrow navigation, the F12 and ESC keys, date validation on leaving a field,
 * money formatting, the F10 picker key, message box sizing and the grid key filter. PeriodForm
 * builds the form, wires the two date fields, the money field and the FieldConventions filter, and
 * shows it. Each test then moves focus and types, letting pending events run before it checks.
 * init fixes today's date before every test, and a MessageRecorder captures validation messages
 * where a test expects them.
 */
#include "core/screens/ScreenKit.h"

#include "tests/support/MessageRecorder.h"

#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QVBoxLayout>

using namespace arvo;
using arvo::test::MessageRecorder;

namespace {

// A form with a period (start, end), an amount and a plain field, shown and active.
struct PeriodForm
{
    // form must stay the first member: the widgets below are created in declaration order with
    // form as their parent, and form deletes them when the struct is destroyed, so the raw
    // pointers are never freed separately.
    QDialog form;
    QLineEdit* start = new QLineEdit(&form);
    QLineEdit* end = new QLineEdit(&form);
    QLineEdit* amount = new QLineEdit(&form);
    QLineEdit* other = new QLineEdit(&form);
    QPushButton* save = new QPushButton(QStringLiteral("Gravar"), &form);
    QTableView* grid = new QTableView(&form);
    QPushButton* cancel = new QPushButton(QStringLiteral("Cancelar"), &form);

    PeriodForm()
    {
        auto* l = new QVBoxLayout(&form);
        // Widgets are added in creation order, which is also their tab order; Enter moving from
        // amount to other depends on it.
        for (QWidget* w : std::initializer_list<QWidget*>{start, end, amount, other, save, grid, cancel})
            l->addWidget(w);
        new DateField(start, true);
        // The third argument ties the end date to the start field, which the "end before start"
        // row relies on.
        new DateField(end, true, start);
        makeMoneyField(amount);
        // save is the button that F12 clicks, as keysOfDataFields checks.
        FieldConventions::install(&form, {true, true, save});
        form.show();
        form.activateWindow();
    }

    void leaveTo(QWidget* next)
    {
        // TabFocusReason makes this an ordinary focus change, and processEvents lets the focus-out
        // validation, and any message it shows, run before the caller asserts.
        next->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
};

} // namespace

class TestScreenKit : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Runs before each test function, so the date that a date field fills in on entry is the same
    // on every run.
    void init() { DateField::setToday(QDate(2024, 3, 5)); }
    void enterMovesAndFocusIsYellow();
    void keysOfDataFields();
    void dateFields_data();
    void dateFields();
    void enteringFilledDateKeepsIt();
    void theWayOutIsNeverBlockedByAField();
    void messageBoxIsWideEnoughForItsCaption();
    void moneyFieldReformats();
    void ctrlDeleteDoesNothingInGrids();
    void f10WritesThePickedKey();
};

void TestScreenKit::enterMovesAndFocusIsYellow()
{
    PeriodForm f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.amount->setFocus();
    QCOMPARE(f.amount->palette().color(QPalette::Base), kFocusColour);
    // Enter moved focus forward, and the field left behind loses the focus colour.
    QTest::keyClick(f.amount, Qt::Key_Return);
    QCOMPARE(QApplication::focusWidget(), f.other);
    QVERIFY(f.amount->palette().color(QPalette::Base) != kFocusColour);
    QCOMPARE(f.other->palette().color(QPalette::Base), kFocusColour);
    // Swallowed: the field kept its text and the dialog did not take Enter as accept.
    QVERIFY(f.form.isVisible());
}

void TestScreenKit::keysOfDataFields()
{
    PeriodForm f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    int saved = 0;
    connect(f.save, &QPushButton::clicked, this, [&]() { ++saved; });
    f.other->setFocus();
    // Up moves focus back to the previous field.
    QTest::keyClick(f.other, Qt::Key_Up);
    QCOMPARE(QApplication::focusWidget(), f.amount);
    QTest::keyClick(f.amount, Qt::Key_F12);
    QCOMPARE(saved, 1);
    // ESC closes the whole form from within a field.
    QTest::keyClick(f.amount, Qt::Key_Escape);
    QVERIFY(!f.form.isVisible());
}

void TestScreenKit::dateFields_data()
{
    QTest::addColumn<QString>("startText");
    QTest::addColumn<QString>("endText");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("icon");
    // icon is only compared when message is not empty.
    QTest::newRow("valid period") << "01/03/2024" << "05/03/2024" << "" << 0;
    QTest::newRow("impossible end date") << "01/03/2024" << "31/02/2024" << "Data Inválida!"
                                         << int(MsgIcon::Error);
    QTest::newRow("end before start") << "10/03/2024" << "05/03/2024"
                                      << "Data inferior à data inicial de pesquisa!!"
                                      << int(MsgIcon::Warning);
    // An empty end date passes both the validity check and the order check.
    QTest::newRow("empty end date is accepted") << "10/03/2024" << "" << "" << 0;
}

void TestScreenKit::dateFields()
{
    QFETCH(QString, startText);
    QFETCH(QString, endText);
    QFETCH(QString, message);
    QFETCH(int, icon);
    MessageRecorder recorder;
    PeriodForm f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.start->setText(startText);
    // The end text is set while that field has focus, so leaving it triggers its check.
    f.end->setFocus();
    f.end->setText(endText);
    f.leaveTo(f.other);
    if (message.isEmpty()) {
        QCOMPARE(recorder.texts(), QStringList());
        QCOMPARE(QApplication::focusWidget(), f.other);
        return;
    }
    QCOMPARE(recorder.texts(), QStringList{message});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), icon);
    // On a refused date, focus goes back to the end field so it can be corrected.
    QCOMPARE(QApplication::focusWidget(), f.end);
}

void TestScreenKit::enteringFilledDateKeepsIt()
{
    PeriodForm f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    f.start->setFocus();
    // Entering an empty date field fills in the fixed today and selects it, so typing replaces the
    // whole date.
    QCOMPARE(f.start->text(), QStringLiteral("05/03/2024"));
    QCOMPARE(f.start->selectedText(), QStringLiteral("05/03/2024"));
    f.end->setText(QStringLiteral("20/03/2024"));
    f.leaveTo(f.end);
    // A date field that already holds a date keeps it when focus enters it.
    QCOMPARE(f.end->text(), QStringLiteral("20/03/2024"));
}

void TestScreenKit::theWayOutIsNeverBlockedByAField()
{
    MessageRecorder recorder;
    PeriodForm f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    int cancelled = 0;
    connect(f.cancel, &QPushButton::clicked, this, [&] { ++cancelled; });
    // Both presses on Cancelar, each with the same impossible end date in focus, must reach the
    // button and show nothing.
    for (int press = 0; press < 2; ++press) {
        f.end->setFocus();
        f.end->setText(QStringLiteral("31/02/2024"));
        QTest::mouseClick(f.cancel, Qt::LeftButton);
    }
    QCOMPARE(cancelled, 2);
    QCOMPARE(recorder.texts(), QStringList());
    // Any other button is leaving the field.
    f.end->setFocus();
    f.leaveTo(f.save);
    // Moving to the save button does validate the field, showing the invalid-date message once.
    QCOMPARE(recorder.texts(), QStringList{"Data Inválida!"});
}

void TestScreenKit::messageBoxIsWideEnoughForItsCaption()
{
    const QString caption = QStringLiteral("CPF não Informado - o documento do produtor ficou vazio");
    QMessageBox box;
    prepareMessageBox(box, QStringLiteral("Deseja prosseguir?"), caption, MsgIcon::Question,
                      MsgButtons::YesNo);
    box.show();
    QApplication::processEvents();
    QFont bold = box.font();
    bold.setBold(true);
    QCOMPARE(box.windowTitle(), caption);
    // The box must be at least as wide as the caption in bold plus 100 pixels.
    QVERIFY(box.width() >= QFontMetrics(bold).horizontalAdvance(caption) + 100);
    // A notice without a caption carries the program's name, never an empty title.
    QMessageBox notice;
    prepareMessageBox(notice, QStringLiteral("Gravação efetuada"), QString(), MsgIcon::None,
                      MsgButtons::Ok);
    QCOMPARE(notice.windowTitle(), QStringLiteral("Velmor Arvo"));
}

void TestScreenKit::moneyFieldReformats()
{
    PeriodForm f;
    QVERIFY(QTest::qWaitForWindowActive(&f.form));
    // Money fields are right-aligned.
    QCOMPARE(f.amount->alignment() & Qt::AlignRight, Qt::AlignRight);
    f.amount->setFocus();
    QTest::keyClicks(f.amount, "1234,5");
    QTest::keyClick(f.amount, Qt::Key_Return);
    // Enter reformats "1234,5" to "1.234,50": a dot groups thousands, a comma marks decimals and
    // two decimals are always shown.
    QCOMPARE(f.amount->text(), QStringLiteral("1.234,50"));
}

void TestScreenKit::ctrlDeleteDoesNothingInGrids()
{
    PeriodForm f;
    QKeyEvent ctrlDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::ControlModifier);
    QKeyEvent plainDelete(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    // install() left a FieldConventions object as a child of the form; it is looked up here so its
    // filter can be called directly.
    auto* conventions = f.form.findChild<FieldConventions*>();
    QVERIFY(conventions);
    // The filter eats the key before the grid sees it; other keys pass.
    QVERIFY(conventions->eventFilter(f.grid, &ctrlDelete));
    QVERIFY(!conventions->eventFilter(f.grid, &plainDelete));
}

void TestScreenKit::f10WritesThePickedKey()
{
    PeriodForm f;
    // The picker callback's result; an empty optional means the picker was closed without a
    // choice.
    std::optional<qint64> answer = 123;
    int lookedUp = 0;
    installPickerKey(f.other, [&]() { return answer; });
    connect(f.other, &QLineEdit::editingFinished, this, [&]() { ++lookedUp; });
    QTest::keyClick(f.other, Qt::Key_F10);
    QCOMPARE(f.other->text(), QStringLiteral("123"));
    // The cursor goes back to the start after the key is written.
    QCOMPARE(f.other->cursorPosition(), 0);
    // Writing the key emits editingFinished once, so lookups wired to that signal run as if the
    // key had been typed.
    QCOMPARE(lookedUp, 1);
    // Closing the picker without a choice leaves the field alone.
    answer.reset();
    QTest::keyClick(f.other, Qt::Key_F10);
    QCOMPARE(f.other->text(), QStringLiteral("123"));
    QCOMPARE(lookedUp, 1);
}

QTEST_MAIN(TestScreenKit)
#include "tst_screen_kit.moc"
