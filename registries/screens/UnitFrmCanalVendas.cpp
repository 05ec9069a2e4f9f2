/*
 * Builds the sales-channel look-up screen by handing LookupListScreen the CanalVendas declaration
 * from lookupDecl.
 */
#include "registries/screens/UnitFrmCanalVendas.h"

#include "registries/screens/LookupScreens.h"

TFrmCanalVendas::TFrmCanalVendas(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::CanalVendas), parent)
{
}
