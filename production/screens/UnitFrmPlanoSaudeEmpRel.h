#pragma once

#include "production/screens/SalesMapScreen.h"

/// "Relatório - Plano de Saúde Empresarial": the PME sales map with contracts, lives and
/// installment values.
class TFrmPlanoSaudeEmpRel : public arvo::SalesMapScreen
{
    Q_OBJECT
public:
    TFrmPlanoSaudeEmpRel(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
