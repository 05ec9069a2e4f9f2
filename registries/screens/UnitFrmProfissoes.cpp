/*
 * Builds the profession look-up list from the shared Profissoes declaration; the static pick
 * reuses that same declaration, so the list and the picker show the same rows.
 */
#include "registries/screens/UnitFrmProfissoes.h"

#include "registries/screens/LookupScreens.h"

TFrmProfissoes::TFrmProfissoes(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, arvo::lookupDecl(arvo::Lookup::Profissoes), parent)
{
}

std::optional<qint64> TFrmProfissoes::pick(arvo::Db& db, const QString& currentUser, QWidget* parent)
{
    return arvo::LookupListScreen::pick(db, currentUser, arvo::lookupDecl(arvo::Lookup::Profissoes),
                                        parent);
}
