/*
 * Reads and changes an employee's loan account (emprestimos), absences (faltasfunc) and overtime
 * (horasextras), and assigns sellers to branches. Each add or delete pairs its statement with an
 * audit row through audited, which runs the write, then writeAudit, and commits only when both
 * succeed. addLoan opens its own transaction because it must read the balance before it writes.
 * Deletions go through deleteAudited, which first loads the row with rowOf, so the audit text can
 * quote the row's values and a key belonging to another employee is refused. The branch helpers
 * touch fornecedores and empresas without writing audit rows.
 */
#include "registries/EmployeeRecords.h"

#include "core/Audit.h"
#include "registries/RegistryText.h"

namespace arvo {

namespace {

QString quantityText(double q)
{
    return QString::number(q, 'g', 12).replace(u'.', u',');
}

// Runs `write` and the audit row in one transaction.
template <typename Write>
Status audited(Db& db, const AuditEntry& entry, Write write)
{
    // The write and the audit row share this transaction, and any failure returns before commit,
    // so commit is reached only when both succeeded.
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (Status s = write(); !s)
        return s;
    if (Status s = writeAudit(db, entry); !s)
        return s;
    return tx.commit();
}

AuditEntry entry(const QString& user, const QString& routine, const QString& op,
                 const QString& historico, qint64 code, double valor, const QString& obs)
{
    return AuditEntry{AuditStamp::now(), user, routine, op, historico, code, valor, obs};
}

// A statement whose affected-row count nobody reads.
Status run(Db& db, const QString& sql, const Params& params)
{
    // Only success or the error is kept. The affected-row count is dropped, so a statement that
    // matches no row still succeeds.
    if (auto done = db.exec(sql, params); !done)
        return done.error();
    return {};
}

// The employee's row of `table`; another employee's key counts as not found.
Result<Row> rowOf(Db& db, const QString& table, qint64 employee, qint64 rowKey)
{
    // The funcionario filter ties the key to this employee. Asking for another employee's codigo
    // returns no row, and so the "Registro não encontrado" error.
    auto row = db.selectOne(
        QStringLiteral("SELECT * FROM %1 WHERE codigo = :k AND funcionario = :f").arg(table),
        {{QStringLiteral("k"), rowKey}, {QStringLiteral("f"), employee}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return Error{QStringLiteral("Registro não encontrado"), QString::number(rowKey)};
    return **row;
}

// Deletes the employee's row of `table` with the audit row `describe` writes for it.
template <typename Describe>
Status deleteAudited(Db& db, const QString& table, const Employee& who, qint64 rowKey,
                     Describe describe)
{
    // The row is read before the transaction starts so that describe can build the audit text from
    // its columns. A missing or foreign row stops here with nothing written.
    auto row = rowOf(db, table, who.code, rowKey);
    if (!row)
        return row.error();
    return audited(db, describe(*row), [&] {
        // Deletes by codigo alone, because rowOf has already checked that the row belongs to this
        // employee.
        return run(db, QStringLiteral("DELETE FROM %1 WHERE codigo = :k").arg(table),
                   {{QStringLiteral("k"), rowKey}});
    });
}

// The audit row of a deleted absence or overtime row.
AuditEntry deletedQuantity(const QString& user, const QString& routine, const Employee& who,
                           const Row& r, const QString& obs)
{
    // historico is the name plus the stored qtd: a qtd of 0.5 ends in " - 0,5". valor is 0.
    return entry(user, routine, QStringLiteral("E"),
                 who.name + " - " + quantityText(r["qtd"].toDouble()), who.code, 0, obs);
}

} // namespace

Result<Rows> loanRows(Db& db, qint64 employee)
{
    // Ordered by key, which is the order in which each row's saldo was chained from the one before
    // it.
    return db.select(QStringLiteral("SELECT * FROM emprestimos WHERE funcionario = :f "
                                    "ORDER BY codigo"),
                     {{QStringLiteral("f"), employee}});
}

Result<double> loanBalance(Db& db, qint64 employee)
{
    // The latest row by key: without an order "the last row" is whatever the server returns.
    auto v = db.scalar(QStringLiteral("SELECT saldo FROM emprestimos WHERE funcionario = :f "
                                      "ORDER BY codigo DESC LIMIT 1 FOR UPDATE"),
                       {{QStringLiteral("f"), employee}});
    if (!v)
        return v.error();
    // No row for the employee, or a NULL saldo, reads as a balance of 0.
    return v->isNull() ? 0.0 : v->toDouble();
}

Result<double> addLoan(Db& db, const Employee& who, const QDate& date, double amount, bool credit,
                       const QString& user)
{
    // The balance is read inside this transaction, so the FOR UPDATE lock on the latest row holds
    // until commit.
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto balance = loanBalance(db, who.code);
    if (!balance)
        return balance.error();
    // The new row's saldo chains from the latest one. With a balance of 100 and an amount of 30, a
    // credit stores 130 and a debit stores 70.
    const double saldo = credit ? *balance + amount : *balance - amount;
    // A typed NULL fills the unused side, so a credit row has debito NULL and a debit row has
    // credito NULL.
    const QVariant none(QMetaType(QMetaType::Double));
    auto ins = db.exec(QStringLiteral("INSERT INTO emprestimos (funcionario, data, credito, debito, "
                                      "saldo) VALUES (:f, :d, :c, :b, :s)"),
                       {{QStringLiteral("f"), who.code},
                        {QStringLiteral("d"), date},
                        {QStringLiteral("c"), credit ? QVariant(amount) : none},
                        {QStringLiteral("b"), credit ? none : QVariant(amount)},
                        {QStringLiteral("s"), saldo}});
    if (!ins)
        return ins.error();
    // The audit row records the amount moved, not the new balance.
    if (Status s = writeAudit(db, entry(user, QStringLiteral("EMPRESTIMO"), QStringLiteral("I"),
                                        who.name, who.code, amount,
                                        credit ? QStringLiteral("CREDITO")
                                               : QStringLiteral("DEBITO")));
        !s)
        return s.error();
    if (Status c = tx.commit(); !c)
        return c.error();
    return saldo;
}

Status deleteLoan(Db& db, const Employee& who, qint64 rowKey, const QString& user)
{
    return deleteAudited(db, QStringLiteral("emprestimos"), who, rowKey, [&](const Row& r) {
        const double credito = r["credito"].toDouble();
        // A positive credito marks a credit row. A NULL credito reads as 0, so a debit row falls
        // through to its debito: credito NULL with debito 50 audits valor 50 and obs "DEBITO".
        const bool isCredit = credito > 0;
        const double valor = isCredit ? credito : r["debito"].toDouble();
        return entry(user, QStringLiteral("EMPRESTIMO"), QStringLiteral("E"), who.name, who.code,
                     valor, isCredit ? QStringLiteral("CREDITO") : QStringLiteral("DEBITO"));
    });
}

Result<Rows> absenceRows(Db& db, qint64 employee)
{
    return db.select(QStringLiteral("SELECT * FROM faltasfunc WHERE funcionario = :f "
                                    "ORDER BY data, codigo"),
                     {{QStringLiteral("f"), employee}});
}

Status addAbsence(Db& db, const Employee& who, const QDate& date, double days,
                  const QString& quantity, bool justified, const QString& remark,
                  const QString& user)
{
    // Checked before any database work. A remark of only spaces counts as none.
    if (justified && remark.trimmed().isEmpty())
        return Error{QStringLiteral("Falta justificada sem observação"), {}};
    // The remark is cut once, and the same text goes both to the obs column and to the audit obs
    // after "FJ - ".
    const QString obs = justified ? fit(remark, 40) : QString();
    const QString tipo = justified ? QStringLiteral("FJ") : QStringLiteral("F");
    return audited(
        db,
        entry(user, QStringLiteral("FALTAS"), QStringLiteral("I"), who.name + " - " + quantity,
              who.code, 0, justified ? QStringLiteral("FJ - ") + obs : QStringLiteral("F")),
        [&] {
            // qtd stores the numeric days, while the audit historico uses the quantity as typed.
            // An unjustified absence stores obs as a NULL string.
            return run(db,
                       QStringLiteral("INSERT INTO faltasfunc (funcionario, data, qtd, tipo, obs) "
                                      "VALUES (:f, :d, :q, :t, :o)"),
                       {{QStringLiteral("f"), who.code},
                        {QStringLiteral("d"), date},
                        {QStringLiteral("q"), days},
                        {QStringLiteral("t"), tipo},
                        {QStringLiteral("o"),
                         justified ? QVariant(obs) : QVariant(QMetaType(QMetaType::QString))}});
        });
}

Status deleteAbsence(Db& db, const Employee& who, qint64 rowKey, const QString& user)
{
    return deleteAudited(db, QStringLiteral("faltasfunc"), who, rowKey, [&](const Row& r) {
        // obs is tipo, " - " and the stored remark. An unjustified absence has a NULL obs, which
        // reads as empty and gives "F - ".
        return deletedQuantity(user, QStringLiteral("FALTAS"), who, r,
                               r["tipo"].toString() + " - " + r["obs"].toString());
    });
}

Result<Rows> overtimeRows(Db& db, qint64 employee)
{
    return db.select(QStringLiteral("SELECT * FROM horasextras WHERE funcionario = :f "
                                    "ORDER BY data, codigo"),
                     {{QStringLiteral("f"), employee}});
}

Status addOvertime(Db& db, const Employee& who, const QDate& date, double hours,
                   const QString& quantity, const QString& user)
{
    // obs carries the date as day/month/four-digit year. historico carries the quantity as typed,
    // while qtd stores the hours.
    return audited(db,
                   entry(user, QStringLiteral("Horas Extras"), QStringLiteral("I"),
                         who.name + " - " + quantity, who.code, 0,
                         date.toString(QStringLiteral("dd/MM/yyyy"))),
                   [&] {
                       return run(db,
                                  QStringLiteral("INSERT INTO horasextras (funcionario, data, "
                                                 "qtd) VALUES (:f, :d, :q)"),
                                  {{QStringLiteral("f"), who.code},
                                   {QStringLiteral("d"), date},
                                   {QStringLiteral("q"), hours}});
                   });
}

Status deleteOvertime(Db& db, const Employee& who, qint64 rowKey, const QString& user)
{
    return deleteAudited(db, QStringLiteral("horasextras"), who, rowKey, [&](const Row& r) {
        // Uses the same date format as addOvertime, so the insertion and deletion audit rows
        // match.
        return deletedQuantity(user, QStringLiteral("Horas Extras"), who, r,
                               r["data"].toDate().toString(QStringLiteral("dd/MM/yyyy")));
    });
}

Result<Rows> sellersForBranches(Db& db)
{
    // Matches any funcao that contains VEND. empresa is the seller's current branch key.
    return db.select(QStringLiteral("SELECT codigo, nome, empresa FROM fornecedores "
                                    "WHERE funcao LIKE '%VEND%' ORDER BY nome"));
}

Result<QStringList> branchNames(Db& db)
{
    // Ordered by key, not by name.
    auto rows = db.select(QStringLiteral("SELECT nome FROM empresas ORDER BY codigo"));
    if (!rows)
        return rows.error();
    QStringList names;
    for (const Row& r : *rows)
        names << r.value(0).toString();
    return names;
}

Result<std::optional<qint64>> branchByName(Db& db, const QString& name)
{
    // With duplicate names the lowest key wins. No match gives a NULL scalar and so an empty
    // optional.
    auto v = db.scalar(QStringLiteral("SELECT codigo FROM empresas WHERE nome = :n "
                                      "ORDER BY codigo LIMIT 1"),
                       {{QStringLiteral("n"), name}});
    if (!v)
        return v.error();
    if (v->isNull())
        return std::optional<qint64>{};
    return std::optional<qint64>{v->toLongLong()};
}

Status assignBranch(Db& db, qint64 seller, qint64 branch)
{
    // Writes no audit row and opens no transaction. A seller key that matches no row still
    // succeeds, since the count is not read.
    return run(db, QStringLiteral("UPDATE fornecedores SET empresa = :e WHERE codigo = :k"),
               {{QStringLiteral("e"), branch}, {QStringLiteral("k"), seller}});
}

} // namespace arvo
