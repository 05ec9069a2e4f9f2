/*
 * Fills the screen registry at start-up. Each entry maps a menu-table class name to a factory that
 * builds the dialog from the global data module dm and, for some screens, from the loaded
 * configuration or from hooks that reach other screens. Screens needing only the connection and
 * the logged-in user go through registerPlain; the rest get lambdas that gather their extra
 * arguments when they run, so each opening sees the current session, company and configuration.
 * Several hooks open other screens through createScreen, so they find whatever is registered when
 * the hook runs. The two finance reports also get openers installed here.
 */
#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "commissions/screens/CommissionRateScreens.h"
#include "commissions/screens/CommissionReportScreens.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "commissions/screens/UnitFrmConciliacaoComissoes.h"
#include "commissions/screens/UnitFrmBaixarParcManual.h"
#include "commissions/screens/UnitFrmBaixarQualicorp.h"
#include "commissions/screens/UnitFrmContaVendedor.h"
#include "commissions/screens/UnitFrmLayoutsExtrato.h"
#include "commissions/screens/UnitFrmPgtoVendedores.h"
#include "core/AppConfig.h"
#include "core/screens/MessageService.h"
#include "core/screens/UnitFrmAlterarSenha.h"
#include "core/screens/UnitFrmCadUsuarios.h"
#include "core/screens/UnitFrmParametros.h"
#include "core/screens/UnitFrmRastro.h"
#include "production/screens/UnitFrmAtualizarApolices.h"
#include "production/screens/UnitFrmBaseImperat.h"
#include "finance/screens/UnitFrmContasCorrentes.h"
#include "finance/screens/UnitFrmFinanceiro.h"
#include "finance/screens/UnitFrmPlanoContas.h"
#include "finance/screens/UnitFrmPlanoContasCons.h"
#include "finance/ChartOfAccounts.h"
#include "finance/screens/UnitFrmProcFinanceiro.h"
#include "finance/screens/UnitFrmPagar.h"
#include "finance/screens/UnitFrmReceber.h"
#include "finance/screens/UnitFrmRecibo.h"
#include "finance/screens/FinanceScreens.h"
#include "finance/screens/UnitFrmRelCCImp.h"
#include "finance/screens/UnitFrmRelCliente.h"
#include "finance/screens/UnitFrmRelFornecedor.h"
#include "finance/screens/UnitFrmRelplano.h"
#include "finance/screens/UnitFrmResumoGerenciais.h"
#include "production/screens/UnitFrmConsSegurado.h"
#include "production/screens/UnitFrmPlalaformaImport.h"
#include "production/screens/UnitFrmPlanoSaudeEmpImp.h"
#include "production/screens/UnitFrmPlanoSaudeEmp.h"
#include "production/screens/UnitFrmPlanoSaudeInd.h"
#include "production/screens/UnitFrmPlanoSaudeIndRel.h"
#include "production/screens/UnitFrmPlanoSaudeEmpRel.h"
#include "production/screens/UnitFrmProducaoGeralRel.h"
#include "production/screens/UnitFrmSegurosAutoRel.h"
#include "production/screens/UnitFrmCurvaABCInd.h"
#include "production/screens/UnitFrmCurvaABCPME.h"
#include "production/screens/UnitFrmMetas.h"
#include "production/screens/UnitFrmMetasCallCenter.h"
#include "app/UnitFrmPrincipal.h"
#include <QLabel>
#include "registries/screens/UnitFrmAdministradoras.h"
#include "registries/screens/UnitFrmCadFornecedores.h"
#include "registries/screens/UnitFrmCanalVendas.h"
#include "registries/screens/UnitFrmClientes.h"
#include "registries/screens/UnitFrmEmpresas.h"
#include "registries/screens/UnitFrmEntidades.h"
#include "registries/screens/UnitFrmOrigemVendas.h"
#include "registries/screens/UnitFrmProdutos.h"
#include "registries/screens/UnitFrmProfissoes.h"
#include "registries/screens/UnitFrmRegioes.h"
#include "registries/screens/UnitFrmStatusProp.h"

#include <QApplication>
#include <QDir>
#include <memory>

namespace {

// Screens built from the connection and the logged-in user alone, checked against the menu's
// caption.
template <typename Screen>
void registerPlain(const char* screenClass)
{
    // The lambda captures nothing and reads dm each time it runs, so the screen gets the
    // connection and user current at opening, not at registration.
    registerScreen(QString::fromLatin1(screenClass), [](QWidget* parent) -> QDialog* {
        return new Screen(dm->db(), dm->currentUser(), parent);
    });
}

// Screens built from the connection and the logged-in user alone.
template <typename Screen>
void registerPlain(const char* screenClass, const char* caption)
{
    // The caption is decoded as UTF-8 so accented literals such as "Usuários" stay intact, while
    // the class name is plain ASCII and goes through fromLatin1.
    registerScreen(QString::fromLatin1(screenClass), QString::fromUtf8(caption),
                   [](QWidget* parent) -> QDialog* {
        return new Screen(dm->db(), dm->currentUser(), parent);
    });
}

} // namespace

// Each screen of the menu table is registered here by its class name, with the caption it
// must carry. A menu entry whose screen is not registered says the screen is not built yet.
void registerScreens()
{
    // Order does not matter for lookups, since the registry is a hash and registeredScreens sorts;
    // registering a class twice keeps only the later factory.
    registerPlain<TFrmRastro>("TFrmRastro", "Auditoria");
    registerPlain<TFrmCadUsuarios>("TFrmCadUsuarios", "Cadastro de Usuários");
    registerPlain<TFrmAlterarSenha>("TFrmAlterarSenha", "Alterar Senha");
    registerPlain<TFrmClientes>("TFrmClientes", "Cadastro de Clientes/Seguradoras");
    registerPlain<TFrmEmpresas>("TFrmEmpresas", "Cadastro de  Matriz/Filiais");
    registerPlain<TFrmAdministradoras>("TFrmAdministradoras", "Administradoras");
    registerPlain<TFrmEntidades>("TFrmEntidades", "Cadastro de Entidades");
    registerPlain<TFrmProfissoes>("TFrmProfissoes", "Cadastro de Profissões");
    registerPlain<TFrmRegioes>("TFrmRegioes", "Cadastro de Regiões");
    registerPlain<TFrmStatusProp>("TFrmStatusProp", "Status Propostas");
    registerPlain<TFrmOrigemVendas>("TFrmOrigemVendas", "Origem das Vendas");
    registerPlain<TFrmCanalVendas>("TFrmCanalVendas", "Canal das Vendas");
    registerPlain<TFrmProdutos>("TFrmProdutos", "Cadastro de Produtos");
    registerPlain<TFrmPlanoContas>("TFrmPlanoContas", "Plano de Contas");
    registerPlain<TFrmContasCorrentes>("TFrmContasCorrentes", "Financeiro - Contas Correntes");
    registerPlain<TFrmFinanceiro>("TFrmFinanceiro", "Financeiro - Fluxo Caixa");
    // This factory takes the connection but not the user, so it cannot go through registerPlain.
    registerScreen(QStringLiteral("TFrmProcFinanceiro"), QStringLiteral("Processamento Financeiro"),
                   [](QWidget* parent) -> QDialog* {
        return new TFrmProcFinanceiro(dm->db(), parent);
    });
    registerPlain<TFrmRelCCImp>("TFrmRelCCImp", "Extrato de Conta");
    registerPlain<TFrmRelplano>("TFrmRelplano", "Financeiro - Plano de Contas");
    registerPlain<TFrmResumoGerenciais>("TFrmResumoGerenciais", "Resumo Financeiro");
    registerPlain<TFrmRelFornecedor>("TFrmRelFornecedor", "Relatório - Fornecedor");
    registerPlain<TFrmRelCliente>("TFrmRelCliente", "Relatório - Clientes");
    // Installs an opener for each of the two finance reports by class name; each opener looks its
    // screen up through createScreen when it is called, so it finds the report screens registered
    // just above.
    for (auto [report, screen] : {std::pair{arvo::finance::FinanceReport::AccountStatement, "TFrmRelCCImp"},
                                  std::pair{arvo::finance::FinanceReport::ChartOfAccounts, "TFrmRelplano"}})
        arvo::finance::setFinanceReportOpener(report, [screen](QWidget* parent) {
            // The statement reads the month totals: the processing comes first.
            if (QLatin1String(screen) == QLatin1String("TFrmRelCCImp")) {
                // The processing screen runs modally on the stack before the statement; its exec
                // result is not used, so the statement opens whether the processing finished or
                // was cancelled.
                arvo::inform(QStringLiteral("Para realizar este procedimento, realize\ro processamento financeiro"));
                TFrmProcFinanceiro(dm->db(), parent).exec();
            }
            // The opener owns the dialog and destroys it when exec returns; a class without a
            // factory yields nullptr, and then nothing opens.
            std::unique_ptr<QDialog> dialog(createScreen(QString::fromLatin1(screen), parent));
            if (dialog)
                dialog->exec();
        });
    // These report, goal and commission screens register without a caption, so the title they are
    // checked against is the one the menu table gives.
    registerPlain<TFrmPlanoSaudeIndRel>("TFrmPlanoSaudeIndRel");
    registerPlain<TFrmPlanoSaudeEmpRel>("TFrmPlanoSaudeEmpRel");
    registerPlain<TFrmSegurosAutoRel>("TFrmSegurosAutoRel");
    registerPlain<TFrmCurvaABCInd>("TFrmCurvaABCInd");
    registerPlain<TFrmCurvaABCPME>("TFrmCurvaABCPME");
    registerPlain<TfrmMetas>("TfrmMetas");
    registerPlain<TFrmMetasCallCenter>("TFrmMetasCallCenter");
    registerPlain<TFrmComSeguradoraCorretora>("TFrmComSeguradoraCorretora");
    registerPlain<TFrmComPersonal>("TFrmComPersonal");
    registerPlain<TFrmAlterarComissoes>("TFrmAlterarComissoes");
    registerPlain<TFrmComCallCenter>("TFrmComCallCenter");
    registerPlain<TFrmComGeral>("TFrmComGeral");
    registerPlain<TFrmComissaoAutoRE>("TFrmComissaoAutoRE");
    registerScreen(QStringLiteral("TFrmProducaoGeralRel"), [](QWidget* parent) -> QDialog* {
        // A user outside the head office reports on the branch the main window's band shows.
        auto* main = qobject_cast<TFrmPrincipal*>(parent);
        return new TFrmProducaoGeralRel(dm->db(), dm->currentUser(), parent,
                                        main && main->band() ? main->band()->text() : QString());
    });
    registerScreen(QStringLiteral("TFrmParametros"), QStringLiteral("Parâmetros"),
                   [](QWidget* parent) -> QDialog* {
        // The parameters screen gets two callbacks: one picks a supplier in Parameters mode,
        // parented to the window the screen passes in, and one re-reads the shared parametros
        // query and shows its error when the reload fails.
        return new TFrmParametros(
            dm->db(), dm->currentUser(),
            [](QWidget* owner) {
                return TFrmCadFornecedores::pick(dm->db(), dm->currentUser(),
                                                 FornecedorPicker::Parameters, owner);
            },
            []() {
                if (const auto reloaded = dm->parametros().refresh(); !reloaded)
                    arvo::showError(reloaded.error());
            },
            parent);
    });
    registerScreen(QStringLiteral("TFrmCadFornecedores"),
                   QStringLiteral("Cadastro de Produtores/Vendedores"),
                   [](QWidget* parent) -> QDialog* {
        // Each creation reinstalls the reconnect and listing hooks as class-wide settings. By the
        // time any factory runs, registerScreens has finished and TFrmRelFornecedor is registered
        // above, so the hasScreen check holds unless the registry was cleared.
        TFrmCadFornecedores::setReconnect([] { return dm->reconnect(); });
        // Relatório opens the supplier listing once it is registered; until then the screen
        // previews its own plain listing.
        if (hasScreen(QStringLiteral("TFrmRelFornecedor")))
            TFrmCadFornecedores::setListingOpener([](QWidget* owner, const QString& title) {
                // A listing is created for each call, carries the title passed in, and is
                // destroyed when its modal run ends.
                std::unique_ptr<QDialog> listing(
                    createScreen(QStringLiteral("TFrmRelFornecedor"), owner));
                listing->setWindowTitle(title);
                listing->exec();
            });
        return new TFrmCadFornecedores(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeInd"),
                   QStringLiteral("Plano de Saúde Individual/Adesão"),
                   [](QWidget* parent) -> QDialog* {
        // The hooks let the individual-plan screen open the profession and entity pickers,
        // parented to whatever window is active at pick time, and reconnect with the status
        // discarded.
        PlanoSaudeIndHooks hooks;
        hooks.pickProfissao = [] {
            return TFrmProfissoes::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.pickEntidade = [] {
            return TFrmEntidades::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.reconnect = []() { (void)dm->reconnect(); };
        // The configuration is loaded on each creation, so a changed proposal documents folder
        // takes effect the next time the screen opens.
        hooks.dossierFolder = arvo::AppConfig::load().proposalDocsFolder;
        // A missing, non-numeric or non-positive company code falls back to 1: toInt gives 0 for
        // "" or "abc", so both yield company 1, while "3" yields 3.
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeInd(dm->db(), dm->currentUser(), hooks, parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeEmp"),
                   QStringLiteral("Plano de Saúde Empresarial"),
                   [](QWidget* parent) -> QDialog* {
        // Same wiring as the individual plan, without the entity picker or the dossier folder.
        PlanoSaudeEmpHooks hooks;
        hooks.pickProfissao = [] {
            return TFrmProfissoes::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.reconnect = []() { (void)dm->reconnect(); };
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeEmp(dm->db(), dm->currentUser(), hooks, parent);
    });
    registerScreen(QStringLiteral("TFrmConsSegurado"), QStringLiteral("Consulta Segurado"),
                   [](QWidget* parent) -> QDialog* {
        // The insured-person lookup takes only the connection.
        return new TFrmConsSegurado(dm->db(), parent);
    });
    // The import screens receive a folder from the configuration, read at creation time.
    registerScreen(QStringLiteral("TFrmAtualizarApolices"), QStringLiteral("Importar Apólices - PME"),
                   [](QWidget* parent) -> QDialog* {
        return new TFrmAtualizarApolices(dm->db(), dm->currentUser(),
                                         arvo::AppConfig::load().programFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeEmpImp"), QStringLiteral("Importar Propostas PME"),
                   [](QWidget* parent) -> QDialog* {
        return new TFrmPlanoSaudeEmpImp(dm->db(), dm->currentUser(),
                                        arvo::AppConfig::load().programFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmPlalaformaImport"),
                   QStringLiteral("Importar - Dados Plataforma"), [](QWidget* parent) -> QDialog* {
        return new TFrmPlalaformaImport(dm->db(), dm->currentUser(),
                                        arvo::AppConfig::load().platformFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmBaseImperat"), QStringLiteral("Importar - Base Imperatriz"),
                   [](QWidget* parent) -> QDialog* {
        // This importer takes only the program folder, with no connection or user.
        return new TFrmBaseImperat(arvo::AppConfig::load().programFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmBaixarParcAut"),
                   QStringLiteral("Baixar Extrato de Comissões"),
                   [](QWidget* parent) -> QDialog* {
        return new TFrmBaixarParcAut(dm->db(), dm->currentUser(),
                                     arvo::AppConfig::load().programFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmConciliacaoComissoes"),
                   QStringLiteral("Conciliação de Comissões"), [](QWidget* parent) -> QDialog* {
        // The screen is created before it is returned so the proposal opener can capture its
        // pointer and parent each proposal dialog to it.
        auto* screen = new TFrmConciliacaoComissoes(dm->db(), dm->currentUser(), parent);
        // Exports go to the relatorios subfolder of the program folder; for example, program
        // folder C:/arvo gives C:/arvo/relatorios.
        screen->setExportFolder(QDir(arvo::AppConfig::load().programFolder)
                                    .filePath(QStringLiteral("relatorios")));
        screen->setProposalOpener([screen](int code) {
            // The proposal opens on the screen of its line of business.
            const auto tipo = dm->db().scalar(QStringLiteral("SELECT tipo FROM seguros WHERE codigo = :c"),
                                              {{QStringLiteral("c"), code}});
            // Only a seguros.tipo of "01" chooses the business-plan screen. Any other value, or a
            // lookup that yields nothing, chooses the individual-plan screen.
            const bool pme = tipo && tipo->toString() == QLatin1String("01");
            std::unique_ptr<QDialog> proposal(
                createScreen(pme ? QStringLiteral("TFrmPlanoSaudeEmp") : QStringLiteral("TFrmPlanoSaudeInd"),
                             screen));
            // The proposal is loaded through the concrete screen type. A dialog of neither type
            // loads nothing, and a null dialog (class not registered) is not run.
            if (auto* emp = qobject_cast<TFrmPlanoSaudeEmp*>(proposal.get()))
                emp->loadProposal(code);
            else if (auto* ind = qobject_cast<TFrmPlanoSaudeInd*>(proposal.get()))
                ind->loadProposal(code);
            if (proposal)
                proposal->exec();
        });
        return screen;
    });
    // Statement layouts need only the connection and user, so registerPlain serves.
    registerPlain<TFrmLayoutsExtrato>("TFrmLayoutsExtrato", "Layouts de Extrato");
    registerScreen(QStringLiteral("TFrmBaixarParcManual"), QStringLiteral("Baixar Parcela Manual"),
                   [](QWidget* parent) -> QDialog* {
        return new TFrmBaixarParcManual(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmBaixarQualicorp"),
                   QStringLiteral("Baixar Extrato de Comissões - Qualicorp"),
                   [](QWidget* parent) -> QDialog* {
        // This screen reads its statements from the Vital subfolder of the program folder, for
        // example C:/arvo/Vital.
        return new TFrmBaixarQualicorp(dm->db(), dm->currentUser(),
                                       QDir(arvo::AppConfig::load().programFolder)
                                           .filePath(QStringLiteral("Vital")),
                                       parent);
    });
    registerScreen(QStringLiteral("TFrmContaVendedor"), QStringLiteral("Conta Produtor"),
                   [](QWidget* parent) -> QDialog* {
        // This screen receives the whole loaded configuration rather than a single folder.
        return new TFrmContaVendedor(dm->db(), dm->currentUser(), arvo::AppConfig::load(), parent);
    });
    registerScreen(QStringLiteral("TFrmPgtoVendedores"),
                   QStringLiteral("Relatório - Pagamento dos Repasses"),
                   [](QWidget* parent) -> QDialog* {
        // This screen receives the configured statement PDF folder.
        return new TFrmPgtoVendedores(dm->db(), dm->currentUser(),
                                      arvo::AppConfig::load().statementPdfFolder, parent);
    });
    // Registered without a caption. Its hooks open the insurer picker, a chart-of-accounts lookup,
    // a chart-name resolver and a receipt dialog, each parented to the window active when the hook
    // runs.
    registerScreen(QStringLiteral("TFrmReceber"), [](QWidget* parent) -> QDialog* {
        ReceberHooks hooks;
        hooks.pickInsurer = [] {
            return TFrmClientes::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.pickChartCode = []() -> std::optional<QString> {
            // The lookup dialog lives on the stack; its chosen signal records the code and
            // accepts, so closing without a choice returns an empty optional.
            TFrmPlanoContasCons lookup(dm->db(), dm->currentUser(), QApplication::activeWindow());
            std::optional<QString> code;
            QObject::connect(&lookup, &TFrmPlanoContasCons::chosen, &lookup,
                             [&](const QString& chosen) {
                                 code = chosen;
                                 lookup.accept();
                             });
            lookup.exec();
            return code;
        };
        hooks.chartName = [](const QString& code) {
            // The result has two layers: the lookup can fail, or it can succeed with no account.
            // The descricao column is read only when both are present; otherwise the name is
            // empty.
            auto account = arvo::findChartAccount(dm->db(), code);
            return account && account->has_value() ? (**account).value(QStringLiteral("descricao")).toString()
                                                   : QString();
        };
        // The receipt is filled with amount, payer and text before its modal run; its two pickers
        // choose a client, or a supplier in Receipts mode.
        hooks.openReceipt = [](double value, const QString& payer, const QString& text) {
            TFrmRecibo receipt(dm->db(), dm->currentUser(), QApplication::activeWindow());
            receipt.setPickers(
                [] {
                    return TFrmClientes::pick(dm->db(), dm->currentUser(),
                                              QApplication::activeWindow());
                },
                [] {
                    return TFrmCadFornecedores::pick(dm->db(), dm->currentUser(),
                                                     FornecedorPicker::Receipts,
                                                     QApplication::activeWindow());
                });
            receipt.fill(value, payer, text);
            receipt.exec();
        };
        // Same company fallback as the plan screens: a code of 0 or one that does not parse
        // becomes company 1.
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmReceber(dm->db(), dm->currentUser(), hooks, parent);
    });
    registerScreen(QStringLiteral("TFrmPagar"), [](QWidget* parent) -> QDialog* {
        PagarHooks hooks;
        // Payables pick suppliers through the Payables picker mode, parented to the active window.
        hooks.pickSupplier = [] {
            return TFrmCadFornecedores::pick(dm->db(), dm->currentUser(),
                                             FornecedorPicker::Payables,
                                             QApplication::activeWindow());
        };
        return new TFrmPagar(dm->db(), dm->currentUser(), hooks, parent);
    });
}
