/*
 * Builds the PME ABC ranking screen on AbcRankingScreen with its flag set to true; the current
 * user is not used.
 */
#include "production/screens/UnitFrmCurvaABCPME.h"

TFrmCurvaABCPME::TFrmCurvaABCPME(arvo::Db& db, const QString&, QWidget* parent)
    : AbcRankingScreen(db, true, QStringLiteral("Relatório - Curva ABC PME"), parent)
{
}
