#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "commissions/screens/UnitFrmContaVendedor.h"
#include "commissions/screens/UnitFrmPgtoVendedores.h"
#include "core/AppConfig.h"
#include "core/screens/RegistryScreen.h"
#include "core/screens/UnitFrmAlterarSenha.h"
#include "core/screens/UnitFrmCadUsuarios.h"
#include "core/screens/UnitFrmRastro.h"
#include "production/screens/UnitFrmConsSegurado.h"
#include "production/screens/UnitFrmPlanoSaudeInd.h"
#include "registries/screens/UnitFrmCadFornecedores.h"
#include "registries/screens/UnitFrmClientes.h"

#include <QApplication>
#include <memory>

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerScreen(QStringLiteral("TFrmRastro"), [](QWidget* parent) -> QDialog* {
        return new TFrmRastro(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmCadUsuarios"), [](QWidget* parent) -> QDialog* {
        return new TFrmCadUsuarios(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmAlterarSenha"), [](QWidget* parent) -> QDialog* {
        return new TFrmAlterarSenha(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmClientes"), [](QWidget* parent) -> QDialog* {
        return new TFrmClientes(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmPgtoVendedores"), [](QWidget* parent) -> QDialog* {
        return new TFrmPgtoVendedores(dm->db(), dm->currentUser(),
                                      arvo::AppConfig::load().statementPdfFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmBaixarParcAut"), [](QWidget* parent) -> QDialog* {
        return new TFrmBaixarParcAut(dm->db(), dm->currentUser(),
                                     arvo::AppConfig::load().programFolder, parent);
    });
    registerScreen(QStringLiteral("TFrmContaVendedor"), [](QWidget* parent) -> QDialog* {
        return new TFrmContaVendedor(dm->db(), dm->currentUser(), arvo::AppConfig::load(), parent);
    });
    registerScreen(QStringLiteral("TFrmConsSegurado"), [](QWidget* parent) -> QDialog* {
        return new TFrmConsSegurado(dm->db(), parent);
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
        // F10 pickers over the look-up tables until their registry screens take over.
        auto picker = [](const char* table, const char* caption) {
            return [table, caption]() -> std::optional<qint64> {
                arvo::RegistryDecl decl;
                decl.table = {QString::fromLatin1(table), QStringLiteral("nome"), QString()};
                decl.caption = QString::fromUtf8(caption);
                decl.selectMessage = QStringLiteral("Selecione um Registro");
                decl.fields = {{QStringLiteral("nome"), QStringLiteral("ednome"),
                                QStringLiteral("Nome"), arvo::RegistryField::Text, 40, true,
                                QStringLiteral("Nome Deve Ser Preenchido")}};
                decl.grid = {{QStringLiteral("Código"), QStringLiteral("codigo")},
                             {QStringLiteral("Nome"), QStringLiteral("nome")}};
                return arvo::RegistryScreen::pick(dm->db(), dm->currentUser(), decl,
                                                  QApplication::activeWindow());
            };
        };
        PlanoSaudeIndHooks hooks;
        hooks.pickProfissao = picker("profissoes", "Profissões");
        hooks.pickEntidade = picker("entidades", "Entidades");
        hooks.reconnect = []() { (void)dm->reconnect(); };
        hooks.dossierFolder = arvo::AppConfig::load().proposalDocsFolder;
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeInd(dm->db(), dm->currentUser(), hooks, parent);
    });
}
