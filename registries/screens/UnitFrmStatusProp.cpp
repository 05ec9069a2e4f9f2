#include "registries/screens/UnitFrmStatusProp.h"

#include "registries/screens/LookupScreens.h"

TFrmStatusProp::TFrmStatusProp(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::StatusProp), parent)
{
}
