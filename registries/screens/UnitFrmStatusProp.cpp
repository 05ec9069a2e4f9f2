#include "registries/screens/UnitFrmStatusProp.h"

#include "registries/screens/LookupScreens.h"

namespace {

// The proposal screens read a status's code from the start of its name.
arvo::LookupDecl statusDecl()
{
    arvo::LookupDecl d = arvo::lookupDecl(arvo::Lookup::StatusProp);
    d.hints << QStringLiteral("O nome começa pelo código de dois dígitos e um hífen. "
                              "Exemplo: 02-IMPLANTADA (08 é a proposta cancelada)");
    return d;
}

} // namespace

TFrmStatusProp::TFrmStatusProp(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : arvo::LookupListScreen(db, currentUser, statusDecl(), parent)
{
}
