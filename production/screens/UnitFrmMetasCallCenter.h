#pragma once

#include "production/screens/GoalScreen.h"

/// "Metas Call Center": the monthly call-centre goal per line with the amounts paid per life.
class TFrmMetasCallCenter : public arvo::GoalScreen
{
    Q_OBJECT
public:
    TFrmMetasCallCenter(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);
};
