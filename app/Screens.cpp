#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "core/screens/UnitFrmRastro.h"
#include "registries/screens/UnitFrmCadFornecedores.h"

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerScreen(QStringLiteral("TFrmRastro"), [](QWidget* parent) -> QDialog* {
        return new TFrmRastro(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmCadFornecedores"), [](QWidget* parent) -> QDialog* {
        TFrmCadFornecedores::setReconnect([] { return dm->reconnect(); });
        return new TFrmCadFornecedores(dm->db(), dm->currentUser(), parent);
    });
}
