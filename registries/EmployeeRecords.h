#pragma once

// Employee records kept against a fornecedores row: the loan account, absences, overtime and
// the branch a seller works for. Each change writes its audit row in the same transaction.

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// The person the records belong to: fornecedores.codigo and name (for the audit rows).
struct Employee
{
    qint64 code = 0;
    QString name;
};

/// The person's loan rows, oldest first (by key, the order their balances were chained in).
Result<Rows> loanRows(Db& db, qint64 employee);

/// The balance after the person's latest loan row (by key); 0 when there is none.
Result<double> loanBalance(Db& db, qint64 employee);

/// Appends a loan row: a credit adds `amount` (reais) to the latest balance, a debit subtracts
/// it; the row keeps the new balance in `saldo`. Audit "EMPRESTIMO" "I", valor = amount, obs
/// "CREDITO" or "DEBITO". Returns the new balance.
Result<double> addLoan(Db& db, const Employee& who, const QDate& date, double amount, bool credit,
                       const QString& user);

/// Deletes one loan row (audit "EMPRESTIMO" "E" first). Later balances are left as they are.
Status deleteLoan(Db& db, const Employee& who, qint64 rowKey, const QString& user);

/// The person's absences, by date.
Result<Rows> absenceRows(Db& db, qint64 employee);

/// Appends an absence of `days` (tipo "F"), or a justified one (tipo "FJ") with its remark
/// (cut to 40). `quantityText` is the quantity as typed, for the audit row. Audit "FALTAS" "I",
/// historico = name + " - " + quantity, obs "F" or "FJ - " + remark. A justified absence
/// without a remark is refused.
Status addAbsence(Db& db, const Employee& who, const QDate& date, double days,
                  const QString& quantityText, bool justified, const QString& remark,
                  const QString& user);
Status deleteAbsence(Db& db, const Employee& who, qint64 rowKey, const QString& user);

/// The person's overtime rows, by date.
Result<Rows> overtimeRows(Db& db, qint64 employee);
/// Appends `hours` of overtime. Audit "Horas Extras" "I", obs = the date dd/mm/yyyy.
Status addOvertime(Db& db, const Employee& who, const QDate& date, double hours,
                   const QString& quantityText, const QString& user);
Status deleteOvertime(Db& db, const Employee& who, qint64 rowKey, const QString& user);

/// Everyone whose function contains VEND: codigo, nome, empresa (the branch), by name.
Result<Rows> sellersForBranches(Db& db);
/// All branch names (empresas.nome), in table order.
Result<QStringList> branchNames(Db& db);
/// The key of the branch with this name; empty when none.
Result<std::optional<qint64>> branchByName(Db& db, const QString& name);
/// Assigns a seller to a branch (fornecedores.empresa). Nothing else of the row changes.
Status assignBranch(Db& db, qint64 seller, qint64 branch);

} // namespace arvo
