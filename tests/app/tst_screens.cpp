#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "core/Password.h"
#include "core/Permissions.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QDialog>
#include <QPixmap>
#include <QTest>

#include <memory>

using namespace arvo;

// The program's own wiring (app/Screens.cpp): every screen a menu entry names opens with the
// real data module and closes again.
class TestScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void registeredScreensBelongToTheMenu();
    void everyScreenOpens_data();
    void everyScreenOpens();

private:
    std::unique_ptr<test::TestDatabase> m_test;
    std::unique_ptr<Tdm> m_dm;
};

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
    // A class name misspelt on either side would leave its menu entry doing nothing.
    QStringList menuScreens;
    for (const MenuCommand& c : menuCommands()) {
        if (c.kind == CommandKind::Screen && !c.screen.isEmpty())
            menuScreens << c.screen;
    }
    const QStringList expected{
        "TFrmRastro",         "TFrmCadUsuarios",     "TFrmAlterarSenha",  "TFrmClientes",
        "TFrmEmpresas",       "TFrmAdministradoras", "TFrmEntidades",     "TFrmProfissoes",
        "TFrmRegioes",        "TFrmStatusProp",      "TFrmOrigemVendas",  "TFrmCanalVendas",
        "TFrmProdutos",       "TFrmParametros",      "TFrmCadFornecedores",
        "TFrmPlanoSaudeInd",  "TFrmPlanoSaudeEmp",   "TFrmConsSegurado",  "TFrmBaixarParcAut",
        "TFrmContaVendedor",  "TFrmPgtoVendedores"};
    for (const QString& screen : expected) {
        QVERIFY2(hasScreen(screen), qPrintable(screen));
        QVERIFY2(menuScreens.contains(screen), qPrintable(screen));
    }
}

void TestScreens::everyScreenOpens_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption");
    for (const MenuCommand& c : menuCommands()) {
        if (c.kind == CommandKind::Screen && hasScreen(c.screen))
            QTest::newRow(qPrintable(c.displayName())) << c.screen << c.caption;
    }
}

void TestScreens::everyScreenOpens()
{
    QFETCH(QString, screen);
    QFETCH(QString, caption);
    test::MessageRecorder recorder;
    std::unique_ptr<QDialog> dialog(createScreen(screen, nullptr));
    QVERIFY(dialog);
    if (!caption.isEmpty())
        dialog->setWindowTitle(caption);
    dialog->show();
    QApplication::processEvents();
    QVERIFY(dialog->isVisible());
    const QPixmap picture = dialog->grab();
    QVERIFY(!picture.isNull());
    // ARVO_SHOT_DIR keeps a picture of each screen as it first opens, to look at.
    if (const QString dir = qEnvironmentVariable("ARVO_SHOT_DIR"); !dir.isEmpty())
        picture.save(dir + QLatin1Char('/') + screen + QStringLiteral(".png"));
    // Opening on an empty database is no reason for an error box.
    for (const auto& shown : recorder.shown())
        QVERIFY2(shown.icon != MsgIcon::Error, qPrintable(shown.text));
    dialog->reject();
    QApplication::processEvents();
}

QTEST_MAIN(TestScreens)
#include "tst_screens.moc"
