/*
 * Builds the entity look-up list from the shared Entidades look-up declaration, and the static
 * pick opens that same declaration as a modal picker through the base class.
 */
#include "registries/screens/UnitFrmEntidades.h"

#include "registries/screens/LookupScreens.h"

TFrmEntidades::TFrmEntidades(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::Entidades), parent)
{
}

std::optional<qint64> TFrmEntidades::pick(arvo::Db& db, const QString& currentUser, QWidget* parent)
{
    return arvo::LookupListScreen::pick(db, currentUser, arvo::lookupDecl(arvo::Lookup::Entidades),
                                        parent);
}
