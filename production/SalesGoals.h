#pragma once

#include "platform/db/Db.h"

#include <QString>

namespace arvo {

/// A monthly production goal as typed on the goals screen.
struct GoalInput
{
    QString referencia; ///< month and year, six digits month first ("032016"); a slash is ignored
    QString item;       ///< the line combo's item ("02-INDIVIDUAL")
    QString qtd;        ///< the goal as typed
};

/// A monthly call-centre goal as typed.
struct CallCenterGoalInput
{
    QString referencia;
    QString item;
    QString qtd;     ///< "Meta Semanal", a whole number of lives
    QString vlrbb;   ///< amounts as typed or shown ("1.234,50")
    QString vlrcc;
    QString vlrmeta;
};

/// Whether every field the screen requires is filled (nothing happens otherwise).
bool goalComplete(const GoalInput& input);
bool goalComplete(const CallCenterGoalInput& input);

/// Stores the goal and its audit row (rotina "METAS", operation "I") in one transaction. A month
/// outside 01-12, a goal without a number or a line without its code is refused and nothing is
/// stored.
Status addGoal(Db& db, const GoalInput& input, const QString& user);
/// The same for the call centre (rotina "METASCC"); "Meta Semanal" must be a whole number.
Status addCallCenterGoal(Db& db, const CallCenterGoalInput& input, const QString& user);

/// Deletes every goal of that month and line, with its audit row (operation "E") naming the
/// shown row; `row` is a row of loadGoals()/loadCallCenterGoals().
Status deleteGoal(Db& db, const Row& row, const QString& user);
Status deleteCallCenterGoal(Db& db, const Row& row, const QString& user);

/// Every goal by month and line, with the line's name as `produto`.
Result<Rows> loadGoals(Db& db);
Result<Rows> loadCallCenterGoals(Db& db);

/// A float as the goal screens' audit texts show it: "150", "4,5".
QString plainNumberText(double value);

} // namespace arvo
