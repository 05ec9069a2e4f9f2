#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "commissions/screens/UnitFrmBaixarParcAut.h"
#include "commissions/screens/UnitFrmContaVendedor.h"
#include "commissions/screens/UnitFrmPgtoVendedores.h"
#include "core/AppConfig.h"
#include "core/screens/UnitFrmAlterarSenha.h"
#include "core/screens/UnitFrmCadUsuarios.h"
#include "core/screens/UnitFrmRastro.h"
#include "production/screens/UnitFrmConsSegurado.h"
#include "registries/screens/UnitFrmCadFornecedores.h"
#include "registries/screens/UnitFrmClientes.h"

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
}
