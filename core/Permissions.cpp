/*
 * Holds the static table of menu commands and the rules that turn a user's stored level into
 * access. Each entry records its menu path, the usuarios permission column and rule that guard it,
 * and the screen class and caption it opens. buildTable fills the table once through small
 * builders for screens, hidden entries, separators, special actions and commands without a menu
 * entry. menuCommands caches the table, and findMenuCommand looks entries up by display name.
 * checkAccess validates the column against permissionColumns before it enters SQL, reads the
 * user's level, and passes it to accessForLevel, which yields Open, Denied or Silent.
 */
#include "core/Permissions.h"

namespace arvo {

namespace {

using R = AccessRule;

// Paths are written with " > " between levels, so "Produção > PME > Cadastro" gives three items.
// Text without that separator gives a single item.
QStringList splitPath(const char* path)
{
    return QString::fromUtf8(path).split(QStringLiteral(" > "));
}

// The last path item becomes the command name. Path and caption are decoded as UTF-8 because they
// carry accents, while the column and class names passed here are plain ASCII.
MenuCommand screen(const char* path, const char* column, AccessRule rule, const char* screenClass,
                   const char* caption)
{
    MenuCommand c;
    c.path = splitPath(path);
    c.command = c.path.last();
    c.kind = CommandKind::Screen;
    c.column = QString::fromLatin1(column);
    c.rule = rule;
    c.screen = QString::fromLatin1(screenClass);
    c.caption = QString::fromUtf8(caption);
    return c;
}

// Hidden entries are both invisible and disabled, yet they stay in the table, so findMenuCommand
// still resolves them by name.
MenuCommand hidden(MenuCommand c)
{
    c.visible = false;
    c.enabled = false;
    return c;
}

// Only path, command and kind are set; column, rule and screen keep MenuCommand's defaults, so the
// kind alone says what the command does.
MenuCommand special(const char* path, CommandKind kind)
{
    MenuCommand c;
    c.path = splitPath(path);
    c.command = c.path.last();
    c.kind = kind;
    return c;
}

// A separator's path is the menu plus a "-" item, and its command is "-". Many separators
// therefore share one display name per menu, which is why findMenuCommand skips them. Passing
// false keeps the separator in the table without showing it.
MenuCommand separator(const char* menu, bool visible = true)
{
    MenuCommand c = special(menu, CommandKind::Separator);
    c.path << QStringLiteral("-");
    c.command = QStringLiteral("-");
    c.visible = visible;
    return c;
}

// Clearing the path and setting inMenu false makes displayName fall back to the bare command, such
// as "Clientes". An empty path also makes rereadsUsers false for these entries.
MenuCommand withoutEntry(const char* command, const char* column, AccessRule rule,
                         const char* screenClass, const char* caption)
{
    MenuCommand c = screen(command, column, rule, screenClass, caption);
    c.path.clear();
    c.inMenu = false;
    return c;
}

// Entries are appended in the order listed. ZeroDenies screens open at any level except "0",
// FiveRequired screens fully open only at level "5", and None screens ignore the user's levels
// altogether.
QList<MenuCommand> buildTable()
{
    QList<MenuCommand> t;
    // Cadastro
    t << screen("Cadastro > Administradoras", "cadastro", R::ZeroDenies, "TFrmAdministradoras",
                "Administradoras");
    t << screen("Cadastro > Clientes/Seguradoras", "tabelas", R::ZeroDenies, "TFrmClientes",
                "Cadastro de Clientes/Seguradoras");
    t << screen("Cadastro > Entidades", "cadastro", R::ZeroDenies, "TFrmEntidades",
                "Cadastro de Entidades");
    t << screen("Cadastro > Produtores/Vendedores", "tabelas", R::ZeroDenies,
                "TFrmCadFornecedores", "Cadastro de Produtores/Vendedores");
    t << screen("Cadastro > Matriz/Filiais", "tabelas", R::ZeroDenies, "TFrmEmpresas",
                "Cadastro de  Matriz/Filiais");
    t << screen("Cadastro > Produtos", "tabelas", R::ZeroDenies, "TFrmProdutos",
                "Cadastro de Produtos");
    t << screen("Cadastro > Profissões", "cadastro", R::ZeroDenies, "TFrmProfissoes",
                "Cadastro de Profissões");
    t << screen("Cadastro > Regiões", "cadastro", R::ZeroDenies, "TFrmRegioes",
                "Cadastro de Regiões");
    t << screen("Cadastro > Status Propostas", "tabelas", R::ZeroDenies, "TFrmStatusProp",
                "Status Propostas");
    t << separator("Cadastro");
    t << screen("Cadastro > Usuários", "usuarios", R::ZeroDenies, "TFrmCadUsuarios",
                "Cadastro de Usuários");
    t << screen("Cadastro > Parâmetros", "parametros", R::ZeroDenies, "TFrmParametros",
                "Parâmetros");

    // Produção
    t << screen("Produção > Individual/Adesão > Cadastro", "individual", R::ZeroDenies,
                "TFrmPlanoSaudeInd", "Plano de Saúde Individual/Adesão");
    t << screen("Produção > Individual/Adesão > Relatório", "individual", R::ZeroDenies,
                "TFrmPlanoSaudeIndRel", "Relatório - Planos de Saúde");
    t << screen("Produção > Individual/Adesão > Curva ABC", "individual", R::ZeroDenies,
                "TFrmCurvaABCInd", "Relatório - Curva ABC Individual/Adesão");
    t << screen("Produção > PME > Cadastro", "individual", R::ZeroDenies, "TFrmPlanoSaudeEmp",
                "Plano de Saúde Empresarial");
    t << screen("Produção > PME > Relatório", "individual", R::ZeroDenies,
                "TFrmPlanoSaudeEmpRel", "Relatório - Plano de Saúde Empresarial");
    t << screen("Produção > PME > Curva ABC", "individual", R::ZeroDenies, "TFrmCurvaABCPME",
                "Relatório - Curva ABC PME");
    t << separator("Produção > PME");
    t << screen("Produção > PME > Importar", "individual", R::ZeroDenies,
                "TFrmPlanoSaudeEmpImp", "Importar Propostas PME");
    t << separator("Produção");
    t << screen("Produção > Consultar Segurado/Terceiro", "producao", R::ZeroDenies,
                "TFrmConsSegurado", "Consulta Segurado");
    t << separator("Produção");
    t << screen("Produção > Metas", "producao", R::ZeroDenies, "TfrmMetas", "Metas");
    t << separator("Produção", false);
    t << hidden(screen("Produção > Importar > Dados Plataforma", "individual", R::ZeroDenies,
                       "TFrmPlalaformaImport", "Importar - Dados Plataforma"));

    // Movimentação
    t << screen("Movimentação > Conta do Vendedor", "movimentacao", R::FiveRequired,
                "TFrmContaVendedor", "Conta Produtor");
    t << separator("Movimentação");
    t << screen("Movimentação > Alterar Comissões", "movimentacao", R::FiveRequired,
                "TFrmAlterarComissoes", "Alterar Comissões");
    t << screen("Movimentação > Baixar Extrato de Comissões", "movimentacao", R::FiveRequired,
                "TFrmBaixarParcAut", "Baixar Extrato de Comissões");
    t << hidden(screen("Movimentação > Baixar Extrato de Comissões - Qualicorp", "individual",
                       R::ZeroDenies, "TFrmBaixarQualicorp",
                       "Baixar Extrato de Comissões - Qualicorp"));
    // This entry has kind Nothing and is hidden and disabled, so its name stays in the table
    // without a screen behind it.
    t << hidden(special("Movimentação > Baixar Extrato de Comissões - Amil", CommandKind::Nothing));
    t << screen("Movimentação > Conciliação de Comissões", "movimentacao", R::FiveRequired,
                "TFrmConciliacaoComissoes", "Conciliação de Comissões");
    // Anyone with access sees the layouts and tries a sample file; changing them needs "5".
    t << screen("Movimentação > Layouts de Extrato", "movimentacao", R::ZeroDenies,
                "TFrmLayoutsExtrato", "Layouts de Extrato");
    t << screen("Movimentação > Baixar/Antecipar Parcela Manualmente", "movimentacao",
                R::FiveRequired, "TFrmBaixarParcManual", "Baixar Parcela Manual");
    t << screen("Movimentação > Comissão de Seguradora/Corretora", "movimentacao",
                R::FiveRequired, "TFrmComSeguradoraCorretora",
                "Comissão de Seguradora/Corretora");
    t << screen("Movimentação > Comissionamento Personalizado", "movimentacao", R::FiveRequired,
                "TFrmComPersonal", "Comissionamento Personalizado");
    t << separator("Movimentação");
    t << screen("Movimentação > Relatórios > Pagamento Vendedores", "movimentacao",
                R::FiveRequired, "TFrmPgtoVendedores", "Relatório - Pagamento dos Repasses");

    // Financeiro
    t << screen("Financeiro > Documentos a Receber", "financeiro", R::ZeroDenies, "TFrmReceber",
                "Contas a Receber");
    t << screen("Financeiro > Documentos a Pagar", "financeiro", R::ZeroDenies, "TFrmPagar",
                "Financeiro - Contas a Pagar");
    t << screen("Financeiro > Fluxo de Caixa", "financeiro", R::ZeroDenies, "TFrmFinanceiro",
                "Financeiro - Fluxo Caixa");
    // This uses the same screen class as Produtores/Vendedores and Recursos Humanos, but each
    // entry pairs it with its own permission column and caption.
    t << screen("Financeiro > Fornecedores", "financeiro", R::ZeroDenies, "TFrmCadFornecedores",
                "Cadastro de Fornecedores");
    t << screen("Financeiro > Plano de Contas", "financeiro", R::ZeroDenies, "TFrmPlanoContas",
                "Plano de Contas");
    t << screen("Financeiro > Contas Corrente", "financeiro", R::ZeroDenies,
                "TFrmContasCorrentes", "Financeiro - Contas Correntes");
    // Cost centres are kept on the bank-accounts screen.
    t << screen("Financeiro > Centro de Custo", "financeiro", R::ZeroDenies,
                "TFrmContasCorrentes", "Financeiro - Contas Correntes");
    t << separator("Financeiro");
    t << screen("Financeiro > Relatórios > Resumo Financeiro", "financeiro", R::ZeroDenies,
                "TFrmResumoGerenciais", "Resumo Financeiro");

    // Ferramentas
    t << special("Ferramentas > Agenda", CommandKind::Nothing);
    // An empty column is harmless with rule None, because checkAccess returns Open before the
    // column list or the SQL is consulted.
    t << screen("Ferramentas > Alterar Senha", "", R::None, "TFrmAlterarSenha", "Alterar Senha");
    t << screen("Ferramentas > Auditoria", "", R::None, "TFrmRastro", "Auditoria");
    t << separator("Ferramentas");
    t << special("Ferramentas > Conectar BD", CommandKind::ConnectDatabase);
    t << special("Ferramentas > Finalizar Excel", CommandKind::EndSpreadsheets);

    // Sair has a one-item path, so it is a top-level entry whose display name is just "Sair".
    t << special("Sair", CommandKind::Quit);

    // Open commands the menu does not offer.
    t << withoutEntry("Recursos Humanos", "rh", R::ZeroDenies, "TFrmCadFornecedores",
                      "Cadastro de Funcionários");
    t << withoutEntry("Atualizar Apólices Empresarial", "producao", R::ZeroDenies,
                      "TFrmAtualizarApolices", "Importar Apólices - PME");
    t << withoutEntry("Produção Geral", "producao", R::ZeroDenies, "TFrmProducaoGeralRel",
                      "Relatório - Produção Geral");
    t << withoutEntry("Origem de Vendas", "producao", R::ZeroDenies, "TFrmOrigemVendas",
                      "Origem das Vendas");
    t << withoutEntry("Canal das Vendas", "producao", R::ZeroDenies, "TFrmCanalVendas",
                      "Canal das Vendas");
    t << withoutEntry("Relatório Auto", "auto", R::ZeroDenies, "TFrmSegurosAutoRel",
                      "Relatório - Seguros Auto/RE");
    t << withoutEntry("Relatório de Comissão Auto/RE", "auto", R::ZeroDenies,
                      "TFrmComissaoAutoRE", "Relatório de Comissão Auto/RE/Consórcio/Vidas");
    t << withoutEntry("Metas Call Center", "producao", R::ZeroDenies, "TFrmMetasCallCenter",
                      "Metas Call Center");
    t << withoutEntry("Gerar Comissão Call Center", "producao", R::ZeroDenies,
                      "TFrmComCallCenter", "Gerar Comissão Call Center");
    t << withoutEntry("Base Imperatriz", "financeiro", R::ZeroDenies, "TFrmBaseImperat",
                      "Importar - Base Imperatriz");
    t << withoutEntry("Clientes", "producao", R::ZeroDenies, "TFrmRelCliente",
                      "Relatório - Clientes");
    t << withoutEntry("Comissão Geral", "producao", R::ZeroDenies, "TFrmComGeral",
                      "Comissão Geral");
    return t;
}

} // namespace

// Lists every column a rule may name. checkAccess refuses any other name because the name goes
// into the SQL text, and saveUser writes one level per entry in this order.
const QStringList& permissionColumns()
{
    static const QStringList columns{
        QStringLiteral("cadastro"),   QStringLiteral("producao"),     QStringLiteral("movimentacao"),
        QStringLiteral("financeiro"), QStringLiteral("tabelas"),      QStringLiteral("rh"),
        QStringLiteral("parametros"), QStringLiteral("usuarios"),     QStringLiteral("pme"),
        QStringLiteral("individual"), QStringLiteral("auto")};
    return columns;
}

// A missing level, meaning no matching user row, denies under every rule except None. Traced
// cases: ZeroDenies with "3" is Open and with "0" is Denied; FiveRequired with "5" is Open and
// with "3" is Silent. The comparisons are exact string matches.
Access accessForLevel(AccessRule rule, const std::optional<QString>& level)
{
    if (rule == AccessRule::None)
        return Access::Open;
    if (!level)
        return Access::Denied;
    if (rule == AccessRule::ZeroDenies)
        return *level == QLatin1String("0") ? Access::Denied : Access::Open;
    return *level == QLatin1String("5") ? Access::Open : Access::Silent;
}

// Rule None returns Open without a query. An unknown column is reported as an error rather than a
// denial, and a failed query is passed up unchanged.
Result<Access> checkAccess(Db& db, const QString& userName, const QString& column,
                           AccessRule rule)
{
    if (rule == AccessRule::None)
        return Access::Open;
    if (!permissionColumns().contains(column))
        return Error{QStringLiteral("Coluna de permissão desconhecida: ") + column, {}};
    // The column comparison ignores case and trailing blanks; the name must match exactly.
    auto rows = db.select(QStringLiteral("SELECT nome, %1 AS nivel FROM usuarios "
                                         "WHERE nome = :nome ORDER BY codigo")
                              .arg(Db::quoteName(column)),
                          {{QStringLiteral("nome"), userName}});
    if (!rows)
        return rows.error();
    // Only an exact name match counts. Among several exact namesakes the lowest codigo wins, and
    // with none the user is treated as having no level.
    for (const Row& row : *rows) {
        if (row.value(QStringLiteral("nome")).toString() == userName)
            return accessForLevel(rule, row.value(QStringLiteral("nivel")).toString());
    }
    return accessForLevel(rule, std::nullopt);
}

// Only commands under the Movimentação menu report that they reread users; entries with no menu
// path never do.
bool MenuCommand::rereadsUsers() const
{
    return !path.isEmpty() && path.first() == QStringLiteral("Movimentação");
}

// Menu entries show their whole path joined with " ▸ ", as in "Produção ▸ PME ▸ Cadastro", while
// entries outside the menu show only their command. findMenuCommand compares against exactly this
// text.
QString MenuCommand::displayName() const
{
    return inMenu ? path.join(QStringLiteral(" ▸ ")) : command;
}

// The table is built on first use and kept for the rest of the program, so the pointers
// findMenuCommand returns stay valid.
const QList<MenuCommand>& menuCommands()
{
    static const QList<MenuCommand> table = buildTable();
    return table;
}

// A linear search returns the first non-separator entry whose display name matches, or nullptr
// when none does.
const MenuCommand* findMenuCommand(const QString& displayName)
{
    for (const MenuCommand& c : menuCommands()) {
        if (c.kind != CommandKind::Separator && c.displayName() == displayName)
            return &c;
    }
    return nullptr;
}

} // namespace arvo
