#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "core/screens/UnitFrmRastro.h"
#include "registries/screens/UnitFrmCadFornecedores.h"

#include <memory>

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerScreen(QStringLiteral("TFrmRastro"), [](QWidget* parent) -> QDialog* {
        return new TFrmRastro(dm->db(), dm->currentUser(), parent);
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
