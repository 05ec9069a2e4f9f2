#pragma once

#include "platform/db/Db.h"

#include <QString>

#include <array>
#include <optional>

namespace arvo {

/// A month table of a year: opening balance, money in and out of months 1 to 12 (index 0 is
/// January) and the balance at the end of each month. Missing values count as 0.
struct MonthBalances
{
    bool found = false; ///< whether the row exists
    double opening = 0;
    std::array<double, 12> credit{};
    std::array<double, 12> debit{};

    /// opening + credits of months 1..m − debits of months 1..m (m from 1 to 12).
    double balanceAt(int month) const;

    /// Reads `SaldoAnt`/`saldoant`, `cred1`.. and `deb1`.. of a row.
    static MonthBalances fromRow(const Row& row);
};

/// One bank or cash account (`contascorrente`) as the accounts screen edits it. Integer fields
/// are kept as typed: empty means not given.
struct BankAccount
{
    QString conta;
    QString descricao;
    QString carteira;
    QString nossoNumero; ///< N_Numero
    QString convenio;
    QString banco;
    QString agencia;
    QString agenciad;
    QString contacorrente;
    QString contacorrented;
    QString agenciacc;
    QString agenciaccd;
    QString pathretorno;
    std::optional<double> saldoAnt; ///< opening balance of `year`, when typed
    QString year;                   ///< four digits
};

/// Every account, ordered by code.
Result<Rows> listBankAccounts(Db& db);

/// One account; nothing when the code is unknown.
Result<std::optional<Row>> findBankAccount(Db& db, const QString& conta);

/// One account by its name (`descricao`); nothing when no account has it.
Result<std::optional<Row>> findBankAccountByName(Db& db, const QString& descricao);

/// The balance row of an account for a year; `found` false (all zero) when there is none.
Result<MonthBalances> accountYear(Db& db, const QString& conta, const QString& year);

/// Gravar: inserts (`isNew`) or updates the account with its audit row, in one transaction.
/// A new account with an opening balance also gets its balance row for `year`; a change
/// with an opening balance sets it on the existing row only (none is created).
Status saveBankAccount(Db& db, const BankAccount& account, bool isNew, const QString& user);

/// Excluir: removes the account and writes its audit row; refused (an Error with the text
/// for the user, detail: the code) while the cash book holds movements of the account.
Status deleteBankAccount(Db& db, const QString& conta, const QString& user);

/// "Iniciar Exercicio": the December balance of `year`, computed from the stored row, becomes
/// the opening balance of `year` + 1. The next year's row keeps its months (created when
/// missing); returns that opening balance.
Result<double> startFinancialYear(Db& db, const QString& conta, const QString& year,
                                  const QString& user);

} // namespace arvo
