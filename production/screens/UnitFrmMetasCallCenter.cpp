/*
 * Builds the call-centre Metas screen on GoalScreen with the current user and its flag set to
 * true.
 */
#include "production/screens/UnitFrmMetasCallCenter.h"

TFrmMetasCallCenter::TFrmMetasCallCenter(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : GoalScreen(db, currentUser, true, parent)
{
}
