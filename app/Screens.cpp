#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "commissions/screens/UnitFrmContaVendedor.h"
#include "commissions/screens/UnitFrmPgtoVendedores.h"
#include "core/AppConfig.h"
#include "core/screens/MessageService.h"
#include "core/screens/UnitFrmAlterarSenha.h"
#include "core/screens/UnitFrmCadUsuarios.h"
#include "core/screens/UnitFrmParametros.h"
#include "core/screens/UnitFrmRastro.h"
#include "production/screens/UnitFrmConsSegurado.h"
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
#include <memory>

namespace {

// Screens built from the connection and the logged-in user alone.
template <typename Screen>
void registerPlain(const char* screenClass)
{
    registerScreen(QString::fromLatin1(screenClass), [](QWidget* parent) -> QDialog* {
        return new Screen(dm->db(), dm->currentUser(), parent);
    });
}

} // namespace

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerPlain<TFrmRastro>("TFrmRastro");
    registerPlain<TFrmCadUsuarios>("TFrmCadUsuarios");
    registerPlain<TFrmAlterarSenha>("TFrmAlterarSenha");
    registerPlain<TFrmClientes>("TFrmClientes");
    registerPlain<TFrmEmpresas>("TFrmEmpresas");
    registerPlain<TFrmAdministradoras>("TFrmAdministradoras");
    registerPlain<TFrmEntidades>("TFrmEntidades");
    registerPlain<TFrmProfissoes>("TFrmProfissoes");
    registerPlain<TFrmRegioes>("TFrmRegioes");
    registerPlain<TFrmStatusProp>("TFrmStatusProp");
    registerPlain<TFrmOrigemVendas>("TFrmOrigemVendas");
    registerPlain<TFrmCanalVendas>("TFrmCanalVendas");
    registerPlain<TFrmProdutos>("TFrmProdutos");
    registerPlain<TFrmPlanoSaudeIndRel>("TFrmPlanoSaudeIndRel");
    registerPlain<TFrmPlanoSaudeEmpRel>("TFrmPlanoSaudeEmpRel");
    registerPlain<TFrmSegurosAutoRel>("TFrmSegurosAutoRel");
    registerPlain<TFrmCurvaABCInd>("TFrmCurvaABCInd");
    registerPlain<TFrmCurvaABCPME>("TFrmCurvaABCPME");
    registerPlain<TfrmMetas>("TfrmMetas");
    registerPlain<TFrmMetasCallCenter>("TFrmMetasCallCenter");
    registerScreen(QStringLiteral("TFrmProducaoGeralRel"), [](QWidget* parent) -> QDialog* {
        // A user outside the head office reports on the branch the main window's band shows.
        auto* main = qobject_cast<TFrmPrincipal*>(parent);
        return new TFrmProducaoGeralRel(dm->db(), dm->currentUser(), parent,
                                        main && main->band() ? main->band()->text() : QString());
    });
    registerScreen(QStringLiteral("TFrmParametros"), [](QWidget* parent) -> QDialog* {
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
    registerScreen(QStringLiteral("TFrmCadFornecedores"), [](QWidget* parent) -> QDialog* {
        TFrmCadFornecedores::setReconnect([] { return dm->reconnect(); });
        // Relatório opens the supplier listing once it is registered; until then the screen
        // previews its own plain listing.
        if (hasScreen(QStringLiteral("TFrmRelFornecedor")))
            TFrmCadFornecedores::setListingOpener([](QWidget* owner, const QString& title) {
                std::unique_ptr<QDialog> listing(
                    createScreen(QStringLiteral("TFrmRelFornecedor"), owner));
                listing->setWindowTitle(title);
                listing->exec();
            });
        return new TFrmCadFornecedores(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeInd"), [](QWidget* parent) -> QDialog* {
        PlanoSaudeIndHooks hooks;
        hooks.pickProfissao = [] {
            return TFrmProfissoes::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.pickEntidade = [] {
            return TFrmEntidades::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.reconnect = []() { (void)dm->reconnect(); };
        hooks.dossierFolder = arvo::AppConfig::load().proposalDocsFolder;
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeInd(dm->db(), dm->currentUser(), hooks, parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeEmp"), [](QWidget* parent) -> QDialog* {
        PlanoSaudeEmpHooks hooks;
        hooks.pickProfissao = [] {
            return TFrmProfissoes::pick(dm->db(), dm->currentUser(), QApplication::activeWindow());
        };
        hooks.reconnect = []() { (void)dm->reconnect(); };
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeEmp(dm->db(), dm->currentUser(), hooks, parent);
    });
    registerScreen(QStringLiteral("TFrmConsSegurado"), [](QWidget* parent) -> QDialog* {
        return new TFrmConsSegurado(dm->db(), parent);
    });
    registerScreen(QStringLiteral("TFrmBaixarParcAut"), [](QWidget* parent) -> QDialog* {
        return new TFrmBaixarParcAut(dm->db(), dm->currentUser(),
                                     arvo::AppConfig::load().programFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmContaVendedor"), [](QWidget* parent) -> QDialog* {
        return new TFrmContaVendedor(dm->db(), dm->currentUser(), arvo::AppConfig::load(), parent);
    });
    registerScreen(QStringLiteral("TFrmPgtoVendedores"), [](QWidget* parent) -> QDialog* {
        return new TFrmPgtoVendedores(dm->db(), dm->currentUser(),
                                      arvo::AppConfig::load().statementPdfFolder, parent);
    });
}
