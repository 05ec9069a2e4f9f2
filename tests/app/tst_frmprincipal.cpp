/*
 * Tests the main window's menu and command dispatch against a table of every screen command, with
 * each screen factory replaced by a fake dialog that records its class and caption instead of
 * showing. Each test gets a fresh test database holding one user with level 5 in every column the
 * insert sets, and a Tdm attached to it; the rows of openRule are the exception and share one
 * database, since each row rewrites the permission columns first. MessageRecorder captures message
 * boxes so tests can compare texts, captions, icons and buttons, and answer questions. Further
 * tests cover login at first showing, closing, reconnecting through a fallback host and the shared
 * queries of Tdm.
 */
#include "app/ScreenRegistry.h"
#include "app/UnitFrmPrincipal.h"
#include "app/Unitdm.h"
#include "core/Password.h"
#include "core/Permissions.h"
#include "platform/process/Processes.h"
#include "tests/support/MessageRecorder.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QMenuBar>
#include <QRegularExpression>
#include <QScreen>
#include <QSet>
#include <QTest>
#include <QTimer>

#include <functional>
#include <memory>

using namespace arvo;

// Registers AccessRule with Qt's meta-type system so it can be held in a QVariant.
Q_DECLARE_METATYPE(arvo::AccessRule)

namespace {

// One recorded modal showing: the class the factory was registered under and the window title the
// main window gave the screen before exec.
struct Opened
{
    QString screenClass;
    QString caption;
    bool operator==(const Opened&) const = default;
};

// Globals because the fakes are built by the main window where the test cannot reach them; init
// resets both before every test.
QList<Opened> g_opened;
int g_destroyed = 0;

/// Stands in for a screen: records that it was shown modally, with which caption.
class FakeScreen : public QDialog
{
public:
    FakeScreen(const QString& screenClass, QWidget* parent)
        : QDialog(parent), m_class(screenClass)
    {
    }
    // Counting destructions lets openRule check that the main window deletes each screen after it
    // returns.
    ~FakeScreen() override { ++g_destroyed; }
    // Returns Accepted at once instead of running a modal loop, so no test blocks on a screen.
    int exec() override
    {
        g_opened.append({m_class, windowTitle()});
        return Accepted;
    }

private:
    QString m_class;
};

/// The design's table of screen commands: what each reads and what it opens.
struct Expected
{
    // The command path as displayName and runCommand take it, with ▸ between menu levels.
    const char* name;
    // The permission column of usuarios the rule reads; empty for commands that need no
    // permission.
    const char* column;
    AccessRule rule;
    const char* screen;
    // The window title the opened screen must carry.
    const char* caption;
};

using R = AccessRule;
// Order matters: everyScreenCommandIsListed compares these names with the screen commands of
// menuCommands in order. A class may serve several commands with different captions, e.g.
// TFrmCadFornecedores for three of them.
const Expected kScreens[] = {
    {"Cadastro ▸ Administradoras", "cadastro", R::ZeroDenies, "TFrmAdministradoras",
     "Administradoras"},
    {"Cadastro ▸ Clientes/Seguradoras", "tabelas", R::ZeroDenies, "TFrmClientes",
     "Cadastro de Clientes/Seguradoras"},
    {"Cadastro ▸ Entidades", "cadastro", R::ZeroDenies, "TFrmEntidades", "Cadastro de Entidades"},
    {"Cadastro ▸ Produtores/Vendedores", "tabelas", R::ZeroDenies, "TFrmCadFornecedores",
     "Cadastro de Produtores/Vendedores"},
    {"Cadastro ▸ Matriz/Filiais", "tabelas", R::ZeroDenies, "TFrmEmpresas",
     "Cadastro de  Matriz/Filiais"},
    {"Cadastro ▸ Produtos", "tabelas", R::ZeroDenies, "TFrmProdutos", "Cadastro de Produtos"},
    {"Cadastro ▸ Profissões", "cadastro", R::ZeroDenies, "TFrmProfissoes",
     "Cadastro de Profissões"},
    {"Cadastro ▸ Regiões", "cadastro", R::ZeroDenies, "TFrmRegioes", "Cadastro de Regiões"},
    {"Cadastro ▸ Status Propostas", "tabelas", R::ZeroDenies, "TFrmStatusProp",
     "Status Propostas"},
    {"Cadastro ▸ Usuários", "usuarios", R::ZeroDenies, "TFrmCadUsuarios", "Cadastro de Usuários"},
    {"Cadastro ▸ Parâmetros", "parametros", R::ZeroDenies, "TFrmParametros", "Parâmetros"},
    {"Produção ▸ Individual/Adesão ▸ Cadastro", "individual", R::ZeroDenies, "TFrmPlanoSaudeInd",
     "Plano de Saúde Individual/Adesão"},
    {"Produção ▸ Individual/Adesão ▸ Relatório", "individual", R::ZeroDenies,
     "TFrmPlanoSaudeIndRel", "Relatório - Planos de Saúde"},
    {"Produção ▸ Individual/Adesão ▸ Curva ABC", "individual", R::ZeroDenies, "TFrmCurvaABCInd",
     "Relatório - Curva ABC Individual/Adesão"},
    {"Produção ▸ PME ▸ Cadastro", "individual", R::ZeroDenies, "TFrmPlanoSaudeEmp",
     "Plano de Saúde Empresarial"},
    {"Produção ▸ PME ▸ Relatório", "individual", R::ZeroDenies, "TFrmPlanoSaudeEmpRel",
     "Relatório - Plano de Saúde Empresarial"},
    {"Produção ▸ PME ▸ Curva ABC", "individual", R::ZeroDenies, "TFrmCurvaABCPME",
     "Relatório - Curva ABC PME"},
    {"Produção ▸ PME ▸ Importar", "individual", R::ZeroDenies, "TFrmPlanoSaudeEmpImp",
     "Importar Propostas PME"},
    {"Produção ▸ Consultar Segurado/Terceiro", "producao", R::ZeroDenies, "TFrmConsSegurado",
     "Consulta Segurado"},
    {"Produção ▸ Metas", "producao", R::ZeroDenies, "TfrmMetas", "Metas"},
    {"Produção ▸ Importar ▸ Dados Plataforma", "individual", R::ZeroDenies,
     "TFrmPlalaformaImport", "Importar - Dados Plataforma"},
    {"Movimentação ▸ Conta do Vendedor", "movimentacao", R::FiveRequired, "TFrmContaVendedor",
     "Conta Produtor"},
    {"Movimentação ▸ Alterar Comissões", "movimentacao", R::FiveRequired, "TFrmAlterarComissoes",
     "Alterar Comissões"},
    {"Movimentação ▸ Baixar Extrato de Comissões", "movimentacao", R::FiveRequired,
     "TFrmBaixarParcAut", "Baixar Extrato de Comissões"},
    {"Movimentação ▸ Baixar Extrato de Comissões - Qualicorp", "individual", R::ZeroDenies,
     "TFrmBaixarQualicorp", "Baixar Extrato de Comissões - Qualicorp"},
    {"Movimentação ▸ Conciliação de Comissões", "movimentacao", R::FiveRequired,
     "TFrmConciliacaoComissoes", "Conciliação de Comissões"},
    {"Movimentação ▸ Layouts de Extrato", "movimentacao", R::ZeroDenies, "TFrmLayoutsExtrato",
     "Layouts de Extrato"},
    {"Movimentação ▸ Baixar/Antecipar Parcela Manualmente", "movimentacao", R::FiveRequired,
     "TFrmBaixarParcManual", "Baixar Parcela Manual"},
    {"Movimentação ▸ Comissão de Seguradora/Corretora", "movimentacao", R::FiveRequired,
     "TFrmComSeguradoraCorretora", "Comissão de Seguradora/Corretora"},
    {"Movimentação ▸ Comissionamento Personalizado", "movimentacao", R::FiveRequired,
     "TFrmComPersonal", "Comissionamento Personalizado"},
    {"Movimentação ▸ Relatórios ▸ Pagamento Vendedores", "movimentacao", R::FiveRequired,
     "TFrmPgtoVendedores", "Relatório - Pagamento dos Repasses"},
    {"Financeiro ▸ Documentos a Receber", "financeiro", R::ZeroDenies, "TFrmReceber",
     "Contas a Receber"},
    {"Financeiro ▸ Documentos a Pagar", "financeiro", R::ZeroDenies, "TFrmPagar",
     "Financeiro - Contas a Pagar"},
    {"Financeiro ▸ Fluxo de Caixa", "financeiro", R::ZeroDenies, "TFrmFinanceiro",
     "Financeiro - Fluxo Caixa"},
    {"Financeiro ▸ Fornecedores", "financeiro", R::ZeroDenies, "TFrmCadFornecedores",
     "Cadastro de Fornecedores"},
    {"Financeiro ▸ Plano de Contas", "financeiro", R::ZeroDenies, "TFrmPlanoContas",
     "Plano de Contas"},
    {"Financeiro ▸ Contas Corrente", "financeiro", R::ZeroDenies, "TFrmContasCorrentes",
     "Financeiro - Contas Correntes"},
    {"Financeiro ▸ Centro de Custo", "financeiro", R::ZeroDenies, "TFrmContasCorrentes",
     "Financeiro - Contas Correntes"},
    {"Financeiro ▸ Relatórios ▸ Resumo Financeiro", "financeiro", R::ZeroDenies,
     "TFrmResumoGerenciais", "Resumo Financeiro"},
    {"Ferramentas ▸ Alterar Senha", "", R::None, "TFrmAlterarSenha", "Alterar Senha"},
    {"Ferramentas ▸ Auditoria", "", R::None, "TFrmRastro", "Auditoria"},
    // Open commands the menu does not offer.
    {"Recursos Humanos", "rh", R::ZeroDenies, "TFrmCadFornecedores", "Cadastro de Funcionários"},
    {"Atualizar Apólices Empresarial", "producao", R::ZeroDenies, "TFrmAtualizarApolices",
     "Importar Apólices - PME"},
    {"Produção Geral", "producao", R::ZeroDenies, "TFrmProducaoGeralRel",
     "Relatório - Produção Geral"},
    {"Origem de Vendas", "producao", R::ZeroDenies, "TFrmOrigemVendas", "Origem das Vendas"},
    {"Canal das Vendas", "producao", R::ZeroDenies, "TFrmCanalVendas", "Canal das Vendas"},
    {"Relatório Auto", "auto", R::ZeroDenies, "TFrmSegurosAutoRel", "Relatório - Seguros Auto/RE"},
    {"Relatório de Comissão Auto/RE", "auto", R::ZeroDenies, "TFrmComissaoAutoRE",
     "Relatório de Comissão Auto/RE/Consórcio/Vidas"},
    {"Metas Call Center", "producao", R::ZeroDenies, "TFrmMetasCallCenter", "Metas Call Center"},
    {"Gerar Comissão Call Center", "producao", R::ZeroDenies, "TFrmComCallCenter",
     "Gerar Comissão Call Center"},
    {"Base Imperatriz", "financeiro", R::ZeroDenies, "TFrmBaseImperat",
     "Importar - Base Imperatriz"},
    {"Clientes", "producao", R::ZeroDenies, "TFrmRelCliente", "Relatório - Clientes"},
    {"Comissão Geral", "producao", R::ZeroDenies, "TFrmComGeral", "Comissão Geral"},
};

// Every class in the table gets a factory making a FakeScreen that remembers that class name, so
// opening any command records which class was built; clearScreens first drops factories left by an
// earlier test.
void registerFakes()
{
    clearScreens();
    for (const Expected& e : kScreens) {
        const QString screenClass = QString::fromLatin1(e.screen);
        registerScreen(screenClass, [screenClass](QWidget* parent) {
            return new FakeScreen(screenClass, parent);
        });
    }
}

/// The menu bar as text: one line per entry, indented by level, "-" for separators, marked
/// "(hidden)" or "(disabled)".
void outline(const QList<QAction*>& actions, int level, QStringList& out)
{
    // Example: a hidden separator inside Produção, at level 1, becomes "  - (hidden)".
    for (QAction* a : actions) {
        QString line = QString(level * 2, QLatin1Char(' ')) +
                       (a->isSeparator() ? QStringLiteral("-") : a->text().remove(QLatin1Char('&')));
        if (!a->isVisible())
            line += QStringLiteral(" (hidden)");
        // Qt reports every hidden action as disabled too; the table says which are both.
        if (a->isVisible() && !a->isEnabled())
            line += QStringLiteral(" (disabled)");
        out << line;
        // Submenus are walked depth-first right after their own entry.
        if (a->menu())
            outline(a->menu()->actions(), level + 1, out);
    }
}

/// Types `script` into the focused field: "⏎" Enter, "⎋" ESC, other characters as typed.
void typeScript(const QString& script)
{
    // The focused widget is looked up again for each character, because Enter can move focus to
    // the next field, for instance from the user name to the password.
    for (const QChar c : script) {
        QWidget* target = QApplication::focusWidget();
        // Stops once nothing has focus, as after the dialog has closed.
        if (!target)
            return;
        if (c == QChar(0x23CE))
            QTest::keyClick(target, Qt::Key_Return);
        else if (c == QChar(0x238B))
            QTest::keyClick(target, Qt::Key_Escape);
        else {
            // A key event carrying only text with Key_unknown reaches a line edit as typed input
            // without naming a key code per character.
            QKeyEvent press(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(target, &press);
        }
    }
}

/// Types `script` into the login dialog once it is up.
void loginLater(const QString& script)
{
    // Deferred to the event loop so it runs inside the login dialog's modal loop; a failed QVERIFY
    // here only returns from the lambda.
    QTimer::singleShot(0, [script] {
        QWidget* dialog = QApplication::activeModalWidget();
        QVERIFY(dialog);
        QVERIFY(QTest::qWaitForWindowActive(dialog));
        typeScript(script);
    });
}

} // namespace

// Qt Test case for TFrmPrincipal: each private slot is one test, and Qt Test calls init before and
// cleanup after each of them.
class TestFrmPrincipal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();

    void menuTree();
    void everyVisibleEntryHasItsOwnAltKey();
    void everyScreenCommandIsListed();
    void openRule_data();
    void openRule();
    void deletedUserIsDenied();
    void entriesWithoutScreenSaySo();
    void movimentacaoRereadsUsers();
    void firstShowingLogsIn();
    void escAtLoginEndsProgram();
    void unsupportedDateFormatEndsProgram();
    void closeAsksFirst();
    void conectarBdUsesTheFallback();
    void finalizarExcelWithoutSpreadsheetsDoesNothing();
    void sharedQueries();
    void screenshot();

private:
    // True only while openRule runs; its data rows all report that same function name, so they all
    // keep one database.
    static bool sharesDatabase();
    std::unique_ptr<test::TestDatabase> m_test;
    std::unique_ptr<Tdm> m_dm;
    // Numbers the connection names so each new test database connects under a name not used
    // before.
    int m_connection = 0;
};

void TestFrmPrincipal::init()
{
    registerFakes();
    g_opened.clear();
    g_destroyed = 0;
    // The rows of the permission table share one database: each sets every column itself.
    if (m_test && sharesDatabase())
        return;
    // The old Tdm is dropped before the test database it is attached to is replaced.
    m_dm.reset();
    m_test = std::make_unique<test::TestDatabase>();
    QVERIFY2(m_test->ok(), qPrintable(m_test->error()));
    // Successive tests connect as principal1, principal2 and so on.
    auto db = m_test->connectAgain(QStringLiteral("principal%1").arg(++m_connection));
    QVERIFY(db);
    OpenDatabase open;
    open.db = std::move(*db);
    m_dm = std::make_unique<Tdm>();
    m_dm->attach(std::move(open), m_test->settings());
    // Stores the password as scramblePassword makes it; firstShowingLogsIn logs in as this user
    // typing the password in lower case.
    QVERIFY(m_test->db().exec(
        QStringLiteral("INSERT INTO usuarios (nome, senha, cadastro, producao, movimentacao, "
                       "financeiro, usuarios, parametros, rh, pme, individual, auto, tabelas) "
                       "VALUES ('MARIA', :senha, '5','5','5','5','5','5','5','5','5','5','5')"),
        {{QStringLiteral("senha"), scramblePassword(QStringLiteral("ABC"))}}));
}

void TestFrmPrincipal::cleanup()
{
    clearScreens();
    // Rows of openRule keep the database for the next row; every other test drops it here.
    if (sharesDatabase())
        return;
    m_dm.reset();
    m_test.reset();
}

void TestFrmPrincipal::everyVisibleEntryHasItsOwnAltKey()
{
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    // Recursive through std::function since a lambda cannot name itself. Each visible entry needs
    // an & followed by a character, and that character, lowercased, must be unique among its
    // visible siblings; each call starts a new key set, so only one menu level is compared at a
    // time.
    std::function<void(const QList<QAction*>&)> check = [&check](const QList<QAction*>& actions) {
        QSet<QChar> keys;
        for (QAction* a : actions) {
            if (a->isSeparator() || !a->isVisible())
                continue;
            const qsizetype at = a->text().indexOf(QLatin1Char('&'));
            // Fails on an entry with no ampersand or with one at the very end.
            QVERIFY2(at >= 0 && at + 1 < a->text().size(), qPrintable(a->text()));
            const QChar key = a->text().at(at + 1).toLower();
            QVERIFY2(!keys.contains(key), qPrintable(a->text()));
            keys.insert(key);
            if (a->menu())
                check(a->menu()->actions());
        }
    };
    check(window.menuBar()->actions());
}

bool TestFrmPrincipal::sharesDatabase()
{
    return qstrcmp(QTest::currentTestFunction(), "openRule") == 0;
}

void TestFrmPrincipal::menuTree()
{
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    QStringList actual;
    outline(window.menuBar()->actions(), 0, actual);
    const QStringList expected{
        "Cadastro",
        "  Administradoras",
        "  Clientes/Seguradoras",
        "  Entidades",
        "  Produtores/Vendedores",
        "  Matriz/Filiais",
        "  Produtos",
        "  Profissões",
        "  Regiões",
        "  Status Propostas",
        "  -",
        "  Usuários",
        "  Parâmetros",
        "Produção",
        "  Individual/Adesão",
        "    Cadastro",
        "    Relatório",
        "    Curva ABC",
        "  PME",
        "    Cadastro",
        "    Relatório",
        "    Curva ABC",
        "    -",
        "    Importar",
        "  -",
        "  Consultar Segurado/Terceiro",
        "  -",
        "  Metas",
        "  - (hidden)",
        "  Importar (hidden)",
        "    Dados Plataforma (hidden)",
        "Movimentação",
        "  Conta do Vendedor",
        "  -",
        "  Alterar Comissões",
        "  Baixar Extrato de Comissões",
        "  Baixar Extrato de Comissões - Qualicorp (hidden)",
        "  Baixar Extrato de Comissões - Amil (hidden)",
        "  Conciliação de Comissões",
        "  Layouts de Extrato",
        "  Baixar/Antecipar Parcela Manualmente",
        "  Comissão de Seguradora/Corretora",
        "  Comissionamento Personalizado",
        "  -",
        "  Relatórios",
        "    Pagamento Vendedores",
        "Financeiro",
        "  Documentos a Receber",
        "  Documentos a Pagar",
        "  Fluxo de Caixa",
        "  Fornecedores",
        "  Plano de Contas",
        "  Contas Corrente",
        "  Centro de Custo",
        "  -",
        "  Relatórios",
        "    Resumo Financeiro",
        "Ferramentas",
        "  Agenda",
        "  Alterar Senha",
        "  Auditoria",
        "  -",
        "  Conectar BD",
        "  Finalizar Excel",
        "Sair",
    };
    QCOMPARE(actual, expected);
    // Entries that are both hidden and disabled are read from the menuCommands flags, since the
    // outline marks hidden actions only as hidden.
    QStringList hiddenAndDisabled;
    for (const MenuCommand& c : menuCommands()) {
        if (!c.visible && !c.enabled)
            hiddenAndDisabled << c.displayName();
    }
    QCOMPARE(hiddenAndDisabled,
             (QStringList{"Produção ▸ Importar ▸ Dados Plataforma",
                          "Movimentação ▸ Baixar Extrato de Comissões - Qualicorp",
                          "Movimentação ▸ Baixar Extrato de Comissões - Amil"}));
    // Building the window must show no message.
    QVERIFY(recorder.shown().isEmpty());
}

void TestFrmPrincipal::everyScreenCommandIsListed()
{
    QStringList inTable;
    for (const MenuCommand& c : menuCommands()) {
        // Only screen commands are compared; entries absent from kScreens, such as Agenda or
        // Conectar BD, must be of another kind.
        if (c.kind == CommandKind::Screen)
            inTable << c.displayName();
    }
    QStringList expected;
    for (const Expected& e : kScreens)
        expected << QString::fromUtf8(e.name);
    // Same names in the same order as kScreens.
    QCOMPARE(inTable, expected);
}

void TestFrmPrincipal::openRule_data()
{
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("column");
    QTest::addColumn<QVariant>("level");
    QTest::addColumn<QString>("outcome"); // opens, denied or silent
    QTest::addColumn<QString>("screen");
    QTest::addColumn<QString>("caption");
    // Levels tried for each command: "0", "4", "5" and NULL as an invalid QVariant, whose text is
    // empty.
    const QList<QVariant> levels{QStringLiteral("0"), QStringLiteral("4"), QStringLiteral("5"),
                                 QVariant()};
    for (const Expected& e : kScreens) {
        for (const QVariant& level : levels) {
            const QString text = level.toString();
            QString outcome = QStringLiteral("opens");
            // ZeroDenies refuses only "0", with a message; "4", "5" and NULL open. FiveRequired
            // needs exactly "5" and refuses silently otherwise, NULL included. None opens at every
            // level. Example: "Movimentação ▸ Conta do Vendedor / 4" expects silent.
            if (e.rule == R::ZeroDenies && text == QLatin1String("0"))
                outcome = QStringLiteral("denied");
            if (e.rule == R::FiveRequired && text != QLatin1String("5"))
                outcome = QStringLiteral("silent");
            // Row names read like "Cadastro ▸ Produtos / 0" or "… / NULL".
            const QString row = QStringLiteral("%1 / %2").arg(
                QString::fromUtf8(e.name), level.isNull() ? QStringLiteral("NULL") : text);
            QTest::newRow(qPrintable(row))
                << QString::fromUtf8(e.name) << QString::fromLatin1(e.column) << level << outcome
                << QString::fromLatin1(e.screen) << QString::fromUtf8(e.caption);
        }
    }
}

void TestFrmPrincipal::openRule()
{
    QFETCH(QString, command);
    QFETCH(QString, column);
    QFETCH(QVariant, level);
    QFETCH(QString, outcome);
    QFETCH(QString, screen);
    QFETCH(QString, caption);

    // Every other column holds the level that would give the opposite outcome, so a command
    // reading the wrong column shows.
    if (!column.isEmpty()) {
        // Example: for an opening row every other column gets "0", which both rules would refuse;
        // for a refused row they get "5", which would open. Commands without a column skip the
        // update and keep whatever the previous row left, since None opens at any level.
        const QString opposite = outcome == QLatin1String("opens") ? QStringLiteral("0")
                                                                   : QStringLiteral("5");
        for (const QString& c : permissionColumns()) {
            QVERIFY(m_test->db().exec(
                QStringLiteral("UPDATE usuarios SET %1 = :v WHERE nome = 'MARIA'")
                    .arg(Db::quoteName(c)),
                {{QStringLiteral("v"), c == column ? level : QVariant(opposite)}}));
        }
    }
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    // Logs in without the dialog; the second argument is what currentCompany reports, as
    // firstShowingLogsIn shows.
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    // A command with an enabled menu action is triggered through it; commands without one, hidden
    // and disabled or not in the menu at all, go through runCommand.
    QAction* action = window.actionFor(command);
    if (action && action->isEnabled())
        action->trigger();
    else
        window.runCommand(command);

    if (outcome == QLatin1String("opens")) {
        // Exactly one showing with the table's class and caption, and that screen deleted
        // afterwards.
        QCOMPARE(g_opened, (QList<Opened>{{screen, caption}}));
        QCOMPARE(g_destroyed, 1);
        QVERIFY(recorder.shown().isEmpty());
    } else {
        QCOMPARE(g_opened, QList<Opened>());
        // A denied command shows one information notice captioned Atenção; a silent one shows
        // nothing.
        const QStringList messages = outcome == QLatin1String("denied")
                                         ? QStringList{QStringLiteral("Acesso não Permitido")}
                                         : QStringList();
        QCOMPARE(recorder.texts(), messages);
        for (const auto& shown : recorder.shown()) {
            QCOMPARE(shown.caption, QStringLiteral("Atenção"));
            QCOMPARE(shown.icon, MsgIcon::Information);
        }
    }
}

void TestFrmPrincipal::deletedUserIsDenied()
{
    // JOSE, entered before MARIA, may do everything; MARIA is deleted while logged in.
    QVERIFY(m_test->db().exec(QStringLiteral(
        "INSERT INTO usuarios (codigo, nome, movimentacao, financeiro) VALUES (0, 'JOSE', '5', '5')")));
    // With the logged-in name gone, a lookup that read the first row or code 0 instead of the name
    // would find full rights and open both screens.
    QVERIFY(m_test->db().exec(QStringLiteral("DELETE FROM usuarios WHERE nome = 'MARIA'")));
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    window.runCommand(QStringLiteral("Movimentação ▸ Conta do Vendedor"));
    window.runCommand(QStringLiteral("Financeiro ▸ Documentos a Receber"));
    QCOMPARE(g_opened, QList<Opened>());
    // Both commands are refused with the same message, even the FiveRequired one, which stays
    // silent for a user whose level is merely too low.
    QCOMPARE(recorder.texts(),
             (QStringList{QStringLiteral("Acesso não Permitido"),
                          QStringLiteral("Acesso não Permitido")}));
}

void TestFrmPrincipal::entriesWithoutScreenSaySo()
{
    clearScreens(); // no screen built yet
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    // Entries without a command stay silent, as designed.
    window.actionFor(QStringLiteral("Ferramentas ▸ Agenda"))->trigger();
    // This hidden and disabled entry is reachable only through runCommand and, having no command,
    // shows nothing.
    window.runCommand(QStringLiteral("Movimentação ▸ Baixar Extrato de Comissões - Amil"));
    QVERIFY(recorder.shown().isEmpty());
    // An entry whose screen is not built yet says so, the same everywhere.
    window.actionFor(QStringLiteral("Ferramentas ▸ Auditoria"))->trigger();
    window.actionFor(QStringLiteral("Cadastro ▸ Administradoras"))->trigger();
    // Two notices, both with the shared screenNotBuiltText.
    QCOMPARE(recorder.texts(), QStringList(2, screenNotBuiltText()));
    QCOMPARE(g_opened, QList<Opened>());
    // No dialog is left behind as a child of the window.
    QCOMPARE(window.findChildren<QDialog*>().size(), 0);

    // A screen registered later is what the entry opens.
    registerScreen(QStringLiteral("TFrmRastro"),
                   [](QWidget* parent) { return new FakeScreen(QStringLiteral("TFrmRastro"), parent); });
    window.actionFor(QStringLiteral("Ferramentas ▸ Auditoria"))->trigger();
    // The factory is looked up when the command runs, not when the window is built.
    QCOMPARE(g_opened, (QList<Opened>{{QStringLiteral("TFrmRastro"), QStringLiteral("Auditoria")}}));
}

void TestFrmPrincipal::movimentacaoRereadsUsers()
{
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    QVERIFY(m_dm->usuarios().open());
    // After init usuarios holds the one user.
    QCOMPARE(m_dm->usuarios().recordCount(), qsizetype(1));
    // A second user is added behind the open query: the Cadastro command leaves the query as it
    // was, while the Movimentação command reopens it and sees two rows.
    QVERIFY(m_test->db().exec(QStringLiteral("INSERT INTO usuarios (nome) VALUES ('JOSE')")));
    window.runCommand(QStringLiteral("Cadastro ▸ Administradoras"));
    QCOMPARE(m_dm->usuarios().recordCount(), qsizetype(1));
    window.runCommand(QStringLiteral("Movimentação ▸ Conta do Vendedor"));
    QCOMPARE(m_dm->usuarios().recordCount(), qsizetype(2));
    QCOMPARE(g_opened.size(), 2);
}

void TestFrmPrincipal::firstShowingLogsIn()
{
    test::MessageRecorder recorder;
    // The second argument is the support text shown in the status bar; it turns up as the fifth
    // panel.
    TFrmPrincipal window(*m_dm, QStringLiteral("Suporte: (98) 3232-0000"));
    QCOMPARE(window.windowTitle(),
             QStringLiteral("Velmor Corretora - Sistema Integrado de Gestão"));
    // Before login the band shows some text; a successful login empties it.
    QVERIFY(!window.band()->text().isEmpty());
    // The user name typed in lower case comes back from currentUser in upper case.
    loginLater(QStringLiteral("maria⏎abc⏎"));
    // FormShow returns true once the login succeeds and false when it is abandoned.
    QVERIFY(window.FormShow());
    QVERIFY(recorder.shown().isEmpty());
    QCOMPARE(window.currentUser(), QStringLiteral("MARIA"));
    QCOMPARE(window.currentCompany(), QStringLiteral("1"));
    QCOMPARE(m_dm->currentUser(), QStringLiteral("MARIA"));
    QCOMPARE(window.band()->text(), QString());
    // A successful login also leaves the parameters query open.
    QVERIFY(m_dm->parametros().active());

    QStringList panels;
    for (QLabel* p : window.statusPanels())
        panels << p->text();
    // Seven panels: date, time, a label, the user, the support text, the version and the company.
    QCOMPARE(panels.size(), 7);
    QCOMPARE(panels[0], QStringLiteral("Data: ") + QDate::currentDate().toString("dd/MM/yyyy"));
    QVERIFY2(QRegularExpression(QStringLiteral("^Hora: \\d\\d:\\d\\d:\\d\\d$")).match(panels[1]).hasMatch(),
             qPrintable(panels[1]));
    QCOMPARE(panels.mid(2, 3),
             (QStringList{"Usuário:", "MARIA", "Suporte: (98) 3232-0000"}));
    // The test program's folder holds no velmor_arvo.
    QCOMPARE(panels[5], QStringLiteral("Versão: Nome de Arquivo Inválido"));
    // The last panel holds the same company code that currentCompany reports.
    QCOMPARE(panels[6], QStringLiteral("1"));
}

void TestFrmPrincipal::escAtLoginEndsProgram()
{
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    loginLater(QStringLiteral("⎋"));
    // ESC closes the login dialog: FormShow reports failure, no user is set and no message is
    // shown.
    QVERIFY(!window.FormShow());
    QCOMPARE(window.currentUser(), QString());
    QVERIFY(recorder.shown().isEmpty());
}

void TestFrmPrincipal::unsupportedDateFormatEndsProgram()
{
    test::MessageRecorder recorder;
    {
        // The fourth argument is the date format under test; dd/MM/yyyy is accepted, and the inner
        // scope destroys this window before the next one is built.
        TFrmPrincipal window(*m_dm, {}, nullptr, QStringLiteral("dd/MM/yyyy"));
        QVERIFY(!window.terminated());
        QVERIFY(recorder.shown().isEmpty());
    }
    TFrmPrincipal window(*m_dm, {}, nullptr, QStringLiteral("d/M/yyyy"));
    // d/M/yyyy, without leading zeros, is refused: the window marks itself terminated after one
    // error notice.
    QVERIFY(window.terminated());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Configuração da Data do Windows, Inválida")});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(recorder.shown().last().icon, MsgIcon::Error);
}

void TestFrmPrincipal::closeAsksFirst()
{
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    window.show();
    // The answer is queued before the question is asked.
    recorder.answerNext(MsgAnswer::No);
    window.actionFor(QStringLiteral("Sair"))->trigger();
    // Answering No keeps the window open.
    QVERIFY(window.isVisible());
    QCOMPARE(recorder.texts(), QStringList{QStringLiteral("Deseja sair do sistemas")});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(recorder.shown().last().icon, MsgIcon::Question);
    QCOMPARE(recorder.shown().last().buttons, MsgButtons::YesNo);

    recorder.answerNext(MsgAnswer::Yes);
    // close() asks the same question; with Yes it returns true and the window hides.
    QVERIFY(window.close());
    QVERIFY(!window.isVisible());
    // Two questions in all: one for Sair and one for close().
    QCOMPARE(recorder.shown().size(), 2);
}

void TestFrmPrincipal::conectarBdUsesTheFallback()
{
    // The server must accept TCP, since the fallback is reached at 127.0.0.1.
    const int port = test::serverTcpPort();
    QVERIFY(port > 0);
    QVERIFY(m_test->db().execRaw(QStringLiteral("CREATE USER IF NOT EXISTS 'cliente'@'127.0.0.1' "
                                                "IDENTIFIED BY 'Xy9.k2-Qw7pL3zRt'")));
    QVERIFY(m_test->db().execRaw(QStringLiteral("GRANT ALL ON *.* TO 'cliente'@'127.0.0.1'")));
    ConnectionSettings s;
    // Names under the .invalid top-level domain never resolve, so the first host always fails and
    // the fallback must be tried.
    s.host = QStringLiteral("nohost1.invalid");
    s.fallbackHost = QStringLiteral("127.0.0.1");
    s.port = port;
    s.database = m_test->name();
    s.user = QStringLiteral("cliente");
    s.password = QStringLiteral("Xy9.k2-Qw7pL3zRt");
    // A short timeout keeps the failed first attempt from slowing the test.
    s.connectTimeoutSeconds = 2;
    auto first = Db::connect(s, QStringLiteral("principal_tcp"));
    QVERIFY(first);
    OpenDatabase open;
    open.db = std::move(*first);
    // Tdm now holds this TCP connection and these settings, which Conectar BD reconnects with.
    m_dm->attach(std::move(open), s);

    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    // CONNECTION_ID() differs between server sessions, so a changed value proves a new connection
    // was made.
    const auto before = m_dm->db().scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    QVERIFY(before);
    window.actionFor(QStringLiteral("Ferramentas ▸ Conectar BD"))->trigger();
    QVERIFY(recorder.shown().isEmpty());
    const auto after = m_dm->db().scalar(QStringLiteral("SELECT CONNECTION_ID()"));
    QVERIFY(after);
    QVERIFY(after->toLongLong() != before->toLongLong());
    // The new connection lands on the same database.
    QCOMPARE(m_dm->db().scalar(QStringLiteral("SELECT DATABASE()"))->toString(), m_test->name());

    // Both hosts gone: the error is shown and the program goes on.
    s.fallbackHost = QStringLiteral("nohost2.invalid");
    // The current connection is reattached with settings whose two hosts both fail, so the next
    // reconnect cannot succeed.
    open = OpenDatabase();
    open.db = m_dm->db();
    m_dm->attach(std::move(open), s);
    window.actionFor(QStringLiteral("Ferramentas ▸ Conectar BD"))->trigger();
    // Exactly one error notice, and the window stays usable.
    QCOMPARE(recorder.shown().size(), 1);
    QCOMPARE(recorder.shown().last().icon, MsgIcon::Error);
}

void TestFrmPrincipal::finalizarExcelWithoutSpreadsheetsDoesNothing()
{
    // The test only runs with no EXCEL.EXE process present; then the command must show nothing and
    // open no screen.
    for (const ProcessInfo& p : runningProcesses()) {
        if (p.executable == QLatin1String("EXCEL.EXE"))
            QSKIP("a spreadsheet process runs on this machine; it is not ours to end");
    }
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, {});
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    window.actionFor(QStringLiteral("Ferramentas ▸ Finalizar Excel"))->trigger();
    QVERIFY(recorder.shown().isEmpty());
    QCOMPARE(g_opened, QList<Opened>());
}

void TestFrmPrincipal::sharedQueries()
{
    // usuarios keeps its select-all text as the single element of its SQL list.
    QCOMPARE(m_dm->usuarios().SQL(), QStringList{QStringLiteral("select * from usuarios")});
    // Query names are matched case-insensitively: "contascorrente" finds ContasCorrente.
    QCOMPARE(m_dm->query(QStringLiteral("contascorrente")).name(),
             QStringLiteral("ContasCorrente"));
    // Joining with spaces gives one statement however many list elements the text spans.
    QCOMPARE(m_dm->query(QStringLiteral("TotalDocPagar")).SQL().join(' '),
             QStringLiteral("select sum(valor) as total from docpagar"));
    // A query known by name may have no SQL text at all.
    QCOMPARE(m_dm->query(QStringLiteral("profissoes")).SQL(), QStringList());
    // A table that does not exist yet fails only when its query is opened.
    SharedQuery& seguros = m_dm->seguros();
    // Getting the query and its SQL works even though its table is missing.
    QCOMPARE(seguros.SQL(), QStringList{QStringLiteral("select * from seguros")});
    QVERIFY(m_dm->usuarios().open());
    // locate moves to the matching row, whose column values value() then reads; after a failed
    // locate there is no current row and value() is invalid.
    QVERIFY(m_dm->usuarios().locate(QStringLiteral("nome"), QStringLiteral("MARIA")));
    QCOMPARE(m_dm->usuarios().value(QStringLiteral("cadastro")).toString(), QStringLiteral("5"));
    QVERIFY(!m_dm->usuarios().locate(QStringLiteral("nome"), QStringLiteral("JOSE")));
    QVERIFY(!m_dm->usuarios().value(QStringLiteral("cadastro")).isValid());
    // A screen changes the text and leaves it; the select-all text comes back on request.
    m_dm->usuarios().SQL() = QStringList{QStringLiteral("select * from usuarios where 1=0")};
    QVERIFY(m_dm->usuarios().open());
    // where 1=0 matches no row.
    QCOMPARE(m_dm->usuarios().recordCount(), qsizetype(0));
    // restoreSelectAll puts the select-all text back, so reopening sees the one user again.
    m_dm->usuarios().restoreSelectAll();
    QVERIFY(m_dm->usuarios().open());
    QCOMPARE(m_dm->usuarios().recordCount(), qsizetype(1));
}

void TestFrmPrincipal::screenshot()
{
    const QString path = qEnvironmentVariable("ARVO_SCREENSHOT");
    if (path.isEmpty())
        QSKIP("set ARVO_SCREENSHOT to a PNG path and run under a display to take it");
    test::MessageRecorder recorder;
    TFrmPrincipal window(*m_dm, QStringLiteral("Suporte: (98) 3232-0000"));
    window.applyLogin(QStringLiteral("MARIA"), QStringLiteral("1"));
    // The version panel gets a fixed text, since the test folder has no program file to read a
    // version from.
    window.statusPanels()[5]->setText(QStringLiteral("Versão: 11/12/2026 14:30:00"));
    window.setGeometry(QGuiApplication::primaryScreen()->availableGeometry());
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    QMenu* financeiro = nullptr;
    for (QAction* a : window.menuBar()->actions()) {
        if (a->text().remove(QLatin1Char('&')) == QLatin1String("Financeiro"))
            financeiro = a->menu();
    }
    QVERIFY(financeiro);
    // Opens the Financeiro menu so the picture shows its entries; the wait gives it time to draw.
    window.menuBar()->setActiveAction(financeiro->menuAction());
    QTest::qWait(500);
    // grabWindow(0) takes the whole screen, so the open menu, a separate window, is in the
    // picture.
    const QPixmap shot = QGuiApplication::primaryScreen()->grabWindow(0);
    QVERIFY(shot.save(path));
    financeiro->close();
}

// Creates the application object the widgets need and runs the test slots in declaration order.
QTEST_MAIN(TestFrmPrincipal)
#include "tst_frmprincipal.moc"
