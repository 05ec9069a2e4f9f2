#pragma once

#include "production/screens/GoalScreen.h"

/// "Metas": the brokerage's monthly production goal per line of business.
class TfrmMetas : public arvo::GoalScreen
{
    Q_OBJECT
public:
    TfrmMetas(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
