#pragma once

#include "production/screens/SalesMapScreen.h"

/// "Relatório - Planos de Saúde": the sales map of the non-PME proposals (listing, spreadsheet
/// or per-insurer summary of the individual plans).
class TFrmPlanoSaudeIndRel : public arvo::SalesMapScreen
{
    Q_OBJECT
public:
    TFrmPlanoSaudeIndRel(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
