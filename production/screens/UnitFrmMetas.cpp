/*
 * Builds the Metas screen on GoalScreen with the current user and its flag set to false.
 */
#include "production/screens/UnitFrmMetas.h"

TfrmMetas::TfrmMetas(arvo::Db& db, const QString& currentUser, QWidget* parent)
    : GoalScreen(db, currentUser, false, parent)
{
}
