/*
 * Builds the individual/adhesion ABC ranking screen on AbcRankingScreen with its flag set to
 * false; the current user is not used.
 */
#include "production/screens/UnitFrmCurvaABCInd.h"

TFrmCurvaABCInd::TFrmCurvaABCInd(arvo::Db& db, const QString&, QWidget* parent)
    : AbcRankingScreen(db, false, QStringLiteral("Relatório - Curva ABC Individual/Adesão"), parent)
{
}
