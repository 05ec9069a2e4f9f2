#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "commissions/screens/UnitFrmContaVendedor.h"
#include "core/AppConfig.h"
#include "core/screens/UnitFrmRastro.h"
#include "production/screens/UnitFrmConsSegurado.h"

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerScreen(QStringLiteral("TFrmRastro"), [](QWidget* parent) -> QDialog* {
        return new TFrmRastro(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmContaVendedor"), [](QWidget* parent) -> QDialog* {
        return new TFrmContaVendedor(dm->db(), dm->currentUser(), arvo::AppConfig::load(), parent);
    });
    registerScreen(QStringLiteral("TFrmConsSegurado"), [](QWidget* parent) -> QDialog* {
        return new TFrmConsSegurado(dm->db(), parent);
    });
}
