/*
 * Builds the sales-origin look-up list from the shared OrigemVendas declaration; unlike the entity
 * list it offers no picker.
 */
#include "registries/screens/UnitFrmOrigemVendas.h"

#include "registries/screens/LookupScreens.h"

TFrmOrigemVendas::TFrmOrigemVendas(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::OrigemVendas), parent)
{
}
