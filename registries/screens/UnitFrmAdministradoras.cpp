/*
 * Opens the look-up list screen on the administrators' list declaration.
 */
#include "registries/screens/UnitFrmAdministradoras.h"

#include "registries/screens/LookupScreens.h"

TFrmAdministradoras::TFrmAdministradoras(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::Administradoras), parent)
{
}
