/*
 * Builds the region look-up list from the shared Regioes declaration; unlike the entity list it
 * offers no picker.
 */
#include "registries/screens/UnitFrmRegioes.h"

#include "registries/screens/LookupScreens.h"

TFrmRegioes::TFrmRegioes(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::Regioes), parent)
{
}
