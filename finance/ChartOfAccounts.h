#pragma once

#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace arvo {

/// The level of a chart-of-accounts code by its length (1, 2, 3, 5 or 8 digits give levels
/// 1 to 5); 0 for any other length or a code that is not all digits.
int chartLevel(const QString& code);

/// The code a chart account hangs from: its first 1, 2, 3 or 5 digits by level; empty for a
/// level-1 code or an invalid one.
QString chartParent(const QString& code);

/// The code shown with the mask "#.#.#.##.###" ("11101001" -> "1.1.1.01.001", "11" -> "1.1").
QString chartCodeForDisplay(const QString& code);

/// `chave`: the shown code, three spaces and the name.
QString chartKey(const QString& code, const QString& name);

/// Why a typed code cannot become a new account.
enum class ChartCodeCheck { Ok, WrongLength, AlreadyExists, ParentMissing };

/// Checks a code typed for a new account: its length, that it is free, and that its parent
/// exists.
Result<ChartCodeCheck> checkNewChartCode(Db& db, const QString& code);

/// The refusal text shown for a check (empty for Ok).
QString chartCodeMessage(ChartCodeCheck check);

/// Every account of the chart ordered by code, or those whose name contains `nameFilter`
/// ordered by name.
Result<Rows> listChart(Db& db, const QString& nameFilter = {});

/// One account; nothing when the code is not in the chart.
Result<std::optional<Row>> findChartAccount(Db& db, const QString& code);

/// Gravar: inserts a new account (`isNew`) or renames an existing one; `chave` is recomputed.
/// A new code is checked as checkNewChartCode() does. A refusal comes back as an Error whose
/// message is the screen's text and whose detail is the code; other errors carry the SQL.
Status saveChartAccount(Db& db, const QString& code, const QString& name, bool isNew);

/// Excluir: removes an account that has no child account and that no movement, receivable
/// or payable uses; otherwise an Error saying why (detail: the code), and nothing is removed.
Status deleteChartAccount(Db& db, const QString& code);

} // namespace arvo
