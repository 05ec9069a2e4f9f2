/*
 * A SalesMapScreen opened with the flag true and the PME report title.
 */
#include "production/screens/UnitFrmPlanoSaudeEmpRel.h"

TFrmPlanoSaudeEmpRel::TFrmPlanoSaudeEmpRel(arvo::Db& db, const QString&, QWidget* parent)
    : SalesMapScreen(db, true, QStringLiteral("Relatório - Plano de Saúde Empresarial"), parent)
{
}
