/*
 * Drives the welcome login dialog as a user would, typing scripted keystrokes into the focused
 * field against a test database seeded with two users. It then checks the recorded messages,
 * whether the dialog stayed open or was accepted or rejected, where focus rests and which user and
 * company code it reports. login runs once per row of login_data. closeRequestRefusedUntilLoggedIn
 * checks the dialog's look, its placement and that it refuses to close before a successful login.
 * Every message box goes through a MessageRecorder, so no test waits on a real dialog.
 */
#include "core/Password.h"
#include "core/screens/UnitFrmBemVindo.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QScreen>
#include <QTest>

using namespace arvo;

namespace {

/// Types `script` into whichever field has the focus, as a user would: "⏎" is Enter, "⎋" ESC,
/// anything else a key with that text (accents included).
void typeScript(const QString& script)
{
    // Focus is read again for each character because Enter and a refused login move it between
    // fields, so the next keys go wherever the dialog put the focus.
    for (const QChar c : script) {
        QWidget* target = QApplication::focusWidget();
        // QVERIFY in this void helper only returns from the helper; the failure is still recorded
        // and the calling test goes on to its own checks.
        QVERIFY(target);
        if (c == QChar(0x23CE))
            QTest::keyClick(target, Qt::Key_Return);
        else if (c == QChar(0x238B))
            QTest::keyClick(target, Qt::Key_Escape);
        else {
            // Key_unknown with only the text lets characters such as "ã" be typed without a
            // matching key code; press and release are both sent so the line edit sees a complete
            // keystroke.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
            QKeyEvent release(QEvent::KeyRelease, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &release);
        }
    }
}

// Stores the password only in its scrambled form, passed as named bound values; returns false when
// the insert fails, so the caller's QVERIFY stops the test.
bool addUser(Db& db, const QString& name, const QString& password)
{
    return db
        .exec(QStringLiteral("INSERT INTO usuarios (nome, senha) VALUES (:nome, :senha)"),
              {{QStringLiteral("nome"), name}, {QStringLiteral("senha"), scramblePassword(password)}})
        .ok();
}

} // namespace

class TestFrmBemVindo : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void login_data();
    void login();
    void closeRequestRefusedUntilLoggedIn();
};

void TestFrmBemVindo::login_data()
{
    // Each row holds the keystroke script, the exact message texts expected in order, the dialog's
    // end state and, for open dialogs, the objectName of the focused field.
    QTest::addColumn<QString>("script");
    QTest::addColumn<QStringList>("messages");
    QTest::addColumn<QString>("outcome"); // open, accepted or rejected
    QTest::addColumn<QString>("focus");   // field focused while the dialog stays open
    QTest::addColumn<QString>("user");    // user logged in

    // Logged in: a legacy scrambled password was typed in upper case, so "abc" opens "ABC"
    // ("999") and is upgraded to a hash.
    QTest::newRow("lower case name and password")
        << "maria⏎abc⏎" << QStringList() << "accepted" << "" << "MARIA";
    // The accented name is typed in lower case and must match the upper-case name stored, so case
    // folding has to cover non-ASCII letters.
    QTest::newRow("accented name") << "joão⏎xyz⏎" << QStringList() << "accepted" << "" << "JOÃO";
    // After the refusal, focus is back on the name field (as the "wrong password" row checks), so
    // the lone Enter moves on to the password with the name still filled in.
    QTest::newRow("second try after a wrong password")
        << "maria⏎abd⏎⏎abc⏎" << QStringList{"Acesso não permitido"} << "accepted" << ""
        << "MARIA";

    // Refused: the dialog stays open.
    QTest::newRow("wrong password") << "maria⏎abd⏎" << QStringList{"Acesso não permitido"}
                                    << "open" << "edusuario" << "";
    // An unknown name is refused at the first Enter, before the password field is reached, and
    // focus stays on the name.
    QTest::newRow("unknown user") << "pedro⏎" << QStringList{"Usuário não cadastrado"} << "open"
                                  << "edusuario" << "";
    // An empty password is refused with focus left in the password field, not sent back to the
    // name.
    QTest::newRow("empty password") << "maria⏎⏎" << QStringList{"Senha Obrigatória"} << "open"
                                    << "edsenha" << "";

    // The program ends, without a message.
    QTest::newRow("both fields empty") << "⏎⏎" << QStringList() << "rejected" << "" << "";
    // ESC ends the program from either field, even with a partly typed value.
    QTest::newRow("ESC in the name") << "mar⎋" << QStringList() << "rejected" << "" << "";
    QTest::newRow("ESC in the password") << "maria⏎ab⎋" << QStringList() << "rejected" << ""
                                         << "";
}

void TestFrmBemVindo::login()
{
    QFETCH(QString, script);
    QFETCH(QStringList, messages);
    QFETCH(QString, outcome);
    QFETCH(QString, focus);
    QFETCH(QString, user);
    ARVO_TEST_DB(t);
    // Users are stored with upper-case names and passwords, while the scripts type lower case.
    QVERIFY(addUser(t.db(), QStringLiteral("MARIA"), QStringLiteral("ABC")));
    QVERIFY(addUser(t.db(), QStringLiteral("JOÃO"), QStringLiteral("XYZ")));
    test::MessageRecorder recorder;

    TFrmBemVindo dialog(t.db());
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Every script assumes it starts in the name field.
    QCOMPARE(QApplication::focusWidget(), dialog.edusuario());
    typeScript(script);

    QCOMPARE(recorder.texts(), messages);
    // Every recorded box, whatever its text, must use the same caption and the warning icon.
    for (const auto& shown : recorder.shown()) {
        QCOMPARE(shown.caption, QStringLiteral("Atenção"));
        QCOMPARE(shown.icon, MsgIcon::Warning);
    }
    if (outcome == QLatin1String("open")) {
        QVERIFY(dialog.isVisible());
        QCOMPARE(QApplication::focusWidget()->objectName(), focus);
        // A refused password is never left in its field.
        if (messages.contains(QStringLiteral("Acesso não permitido")))
            QCOMPARE(dialog.edsenha()->text(), QString());
        // While the dialog is open, no user is reported yet, even after a failed try.
        QCOMPARE(dialog.userName(), QString());
    } else {
        QVERIFY(!dialog.isVisible());
        QCOMPARE(dialog.result(), outcome == QLatin1String("accepted") ? int(QDialog::Accepted)
                                                                       : int(QDialog::Rejected));
        QCOMPARE(dialog.userName(), user);
        // A logged-in user comes with company code "1"; a rejected dialog reports neither.
        QCOMPARE(dialog.companyCode(), user.isEmpty() ? QString() : QStringLiteral("1"));
    }
}

void TestFrmBemVindo::closeRequestRefusedUntilLoggedIn()
{
    ARVO_TEST_DB(t);
    QVERIFY(addUser(t.db(), QStringLiteral("MARIA"), QStringLiteral("ABC")));
    test::MessageRecorder recorder;
    TFrmBemVindo dialog(t.db());
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Bem Vindo"));
    QCOMPARE(dialog.edsenha()->echoMode(), QLineEdit::Password);
    QCOMPARE(dialog.edusuario()->toolTip(), QStringLiteral("Pressione ESC para sair"));
    // Without the close-button hint the title bar offers no close box; close() is still tried
    // below.
    QVERIFY(!(dialog.windowFlags() & Qt::WindowCloseButtonHint));
    // No window manager frame, so no title-bar buttons: the dialog draws its own caption.
    QVERIFY(dialog.windowFlags() & Qt::FramelessWindowHint);
    QCOMPARE(dialog.findChild<QLabel*>(QStringLiteral("lbtitulo"))->text(),
             QStringLiteral("Bem Vindo"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    // Offset between the dialog's centre and the centre of the available desktop; a Manhattan
    // length of up to 2 allows for rounding, e.g. an offset of (1, 1).
    const QPoint off = dialog.geometry().center() - dialog.screen()->availableGeometry().center();
    QVERIFY2(off.manhattanLength() <= 2, "centred on the desktop");
    // close() returning false shows that the close request is refused while nobody is logged in.
    QVERIFY(!dialog.close());
    QVERIFY(dialog.isVisible());
    typeScript(QStringLiteral("maria⏎abc⏎"));
    QVERIFY(!dialog.isVisible());
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    // A correct first login shows no message at all.
    QVERIFY(recorder.shown().isEmpty());
}

QTEST_MAIN(TestFrmBemVindo)
#include "tst_frmbemvindo.moc"
