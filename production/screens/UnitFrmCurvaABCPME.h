#pragma once

#include "production/screens/AbcRankingScreen.h"

/// "Relatório - Curva ABC PME": producers or sellers ranked by premium and lives.
class TFrmCurvaABCPME : public arvo::AbcRankingScreen
{
    Q_OBJECT
public:
    TFrmCurvaABCPME(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
