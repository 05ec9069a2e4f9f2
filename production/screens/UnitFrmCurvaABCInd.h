#pragma once

#include "production/screens/AbcRankingScreen.h"

/// "Relatório - Curva ABC Individual/Adesão": producers or sellers ranked by premium and lives.
class TFrmCurvaABCInd : public arvo::AbcRankingScreen
{
    Q_OBJECT
public:
    TFrmCurvaABCInd(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
