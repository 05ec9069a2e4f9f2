/*
 * Health-plan report dialog built on SalesMapScreen; the user argument is ignored.
 */
#include "production/screens/UnitFrmPlanoSaudeIndRel.h"

TFrmPlanoSaudeIndRel::TFrmPlanoSaudeIndRel(arvo::Db& db, const QString&, QWidget* parent)
    : SalesMapScreen(db, false, QStringLiteral("Relatório - Planos de Saúde"), parent)
{
}
