#include "app/ScreenRegistry.h"
#include "app/UnitFrmPrincipal.h"
#include "app/Unitdm.h"
#include "core/Password.h"
#include "core/Permissions.h"
#include "core/screens/ScreenKit.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QScreen>
#include <QTest>

#include <memory>

using namespace arvo;

// The program's own wiring (app/Screens.cpp): every registered screen opens with the real data
// module, carries the caption it was registered with and fits the smallest office display;
// every menu entry either opens its screen or says it is not built yet.
class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registeredScreensBelongToTheMenu();
    void everyScreenOpensWithItsCaptionAndFits_data();
    void everyScreenOpensWithItsCaptionAndFits();
    void noMenuEntryIsSilent();

private:
    std::unique_ptr<test::TestDatabase> m_test;
    std::unique_ptr<Tdm> m_dm;
};

namespace {

/// The captions the menu sets on `screenClass` (several when entries share a screen).
QStringList menuCaptions(const QString& screenClass)
{
    QStringList captions;
    for (const MenuCommand& c : menuCommands())
        if (c.kind == CommandKind::Screen && c.screen == screenClass && !c.caption.isEmpty())
            captions << c.caption;
    captions.removeDuplicates();
    return captions;
}

} // namespace

void TestScreens::initTestCase()
{
    m_test = std::make_unique<test::TestDatabase>();
    QVERIFY2(m_test->ok(), qPrintable(m_test->error()));
    auto db = m_test->connectAgain(QStringLiteral("screens"));
    QVERIFY(db);
    OpenDatabase open;
    open.db = std::move(*db);
    m_dm = std::make_unique<Tdm>();
    m_dm->attach(std::move(open), m_test->settings());
    QVERIFY(m_test->db().exec(
        QStringLiteral("INSERT INTO usuarios (nome, senha, cadastro, producao, movimentacao, "
                       "financeiro, usuarios, parametros, rh, pme, individual, auto, tabelas) "
                       "VALUES ('MARIA', :senha, '5','5','5','5','5','5','5','5','5','5','5')"),
        {{QStringLiteral("senha"), scramblePassword(QStringLiteral("ABC"))}}));
    m_dm->setSession(QStringLiteral("MARIA"), QStringLiteral("1"));
    registerScreens();
}

void TestScreens::cleanupTestCase()
{
    clearScreens();
    m_dm.reset();
    m_test.reset();
}

void TestScreens::registeredScreensBelongToTheMenu()
{
    // A class name misspelt on either side would leave its menu entry without its screen.
    QStringList menuScreens;
    for (const MenuCommand& c : menuCommands()) {
        if (c.kind == CommandKind::Screen && !c.screen.isEmpty())
            menuScreens << c.screen;
    }
    // Screens that other screens open, not the menu.
    menuScreens << QStringLiteral("TFrmProcFinanceiro") << QStringLiteral("TFrmRelCCImp")
                << QStringLiteral("TFrmRelplano") << QStringLiteral("TFrmRelFornecedor");
    for (const QString& screen : registeredScreens())
        QVERIFY2(menuScreens.contains(screen), qPrintable(screen));
}

void TestScreens::everyScreenOpensWithItsCaptionAndFits_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption");
    for (const QString& screen : registeredScreens()) {
        const QString registered = registeredCaption(screen);
        const QStringList menu = menuCaptions(screen);
        // A caption registered with the screen is one the menu gives it too.
        if (!registered.isEmpty() && !menu.isEmpty())
            QVERIFY2(menu.contains(registered), qPrintable(screen + ": " + registered));
        const QString expected = registered.isEmpty() ? menu.value(0) : registered;
        QVERIFY2(!expected.isEmpty(), qPrintable(screen + " has no caption to check"));
        QTest::newRow(qPrintable(screen)) << screen << expected;
    }
}

void TestScreens::everyScreenOpensWithItsCaptionAndFits()
{
    QFETCH(QString, screen);
    QFETCH(QString, caption);
    test::MessageRecorder recorder;
    std::unique_ptr<QDialog> dialog(createScreen(screen, nullptr));
    QVERIFY(dialog);
    QCOMPARE(dialog->windowTitle(), caption);
    dialog->show();
    QApplication::processEvents();
    QVERIFY(dialog->isVisible());
    // Neither the layout's least size nor the size the screen opens at may pass the display.
    const QSize needed = dialog->minimumSizeHint().expandedTo(dialog->size());
    QVERIFY2(needed.width() <= kLargestScreen.width() &&
                 needed.height() <= kLargestScreen.height(),
             qPrintable(QStringLiteral("%1x%2").arg(needed.width()).arg(needed.height())));
    const QPixmap picture = dialog->grab();
    QVERIFY(!picture.isNull());
    // ARVO_SHOT_DIR keeps a picture of each screen as it first opens, to look at; on a real
    // display, of the whole desktop with the window manager's frame.
    if (const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR"); !dir.isEmpty()) {
        QPixmap shot = picture;
        if (QGuiApplication::platformName() != QLatin1String("offscreen")) {
            QTest::qWait(400);
            shot = dialog->screen()->grabWindow(0);
        }
        shot.save(dir + QLatin1Char('/') + screen + QStringLiteral(".png"));
    }
    // Opening on an empty database is no reason for an error box.
    for (const auto& shown : recorder.shown())
        QVERIFY2(shown.icon != MsgIcon::Error, qPrintable(shown.text));
    dialog->reject();
    QApplication::processEvents();
}

void TestScreens::noMenuEntryIsSilent()
{
    TFrmPrincipal window(*m_dm, QString(), nullptr, QStringLiteral("dd/MM/yyyy"));
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    for (const MenuCommand& c : menuCommands()) {
        // Registered screens open (above); a menu entry without a command stays silent.
        if (c.kind != CommandKind::Screen || !c.inMenu || !c.visible || hasScreen(c.screen))
            continue;
        test::MessageRecorder recorder;
        window.runCommand(c);
        QVERIFY2(recorder.texts() == QStringList{screenNotBuiltText()},
                 qPrintable(c.displayName()));
        QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    }
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
