/*
 * Reads the ledger screen's drop-down lists and a producer's registry row, and deletes or changes
 * conta_produtor rows. Each write opens a Transaction, writes its audit entry first, then runs the
 * delete or update, then commits. Any failed step returns before the commit. One builder fills
 * every audit entry with the current stamp and the routine "CONTA_PRODUTOR"; the receipt audit
 * reuses it and replaces the routine.
 */
#include "commissions/LedgerOperations.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"

namespace arvo {

namespace {

const QString kRoutine = QStringLiteral("CONTA_PRODUTOR");

// The operation letter is "E" for the deletions below, "A" for the changes and "I" for the
// receipt.
AuditEntry ledgerAudit(const QString& user, const QString& op, const QString& historico,
                       qint64 favorecido, double valor, const QString& obs)
{
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = kRoutine;
    e.operacao = op;
    e.historico = historico;
    e.favorecido = favorecido;
    e.valor = valor;
    e.obs = obs;
    return e;
}

// Column 0 becomes the code and column 1 the name, both as text, so text keys such as bank
// accounts pass unchanged. A query error is returned as it is, with no partial list.
Result<QList<NamedCode>> namedCodes(Db& db, const QString& sql)
{
    auto rows = db.select(sql);
    if (!rows)
        return rows.error();
    QList<NamedCode> out;
    for (const Row& r : *rows)
        out.append({r.value(0).toString(), r.value(1).toString()});
    return out;
}

// Zero-padded day/month/year, e.g. 5 March 2024 gives "05/03/2024", the form every audit text here
// uses.
QString shownDate(const QDate& date)
{
    return date.toString(QStringLiteral("dd/MM/yyyy"));
}

// The number of rows deleted is not checked, so a code that matches no row still succeeds. There
// is no audit or transaction here; callers supply both.
Status deleteByCode(Db& db, int code)
{
    auto done = db.exec(QStringLiteral("delete from conta_produtor where codigo = :codigo"),
                        {{QStringLiteral("codigo"), code}});
    if (!done)
        return done.error();
    return {};
}

} // namespace

// The lists are loaded in order and the first failing query ends the call, so no partial choices
// are returned. The nickname query has no tipo filter. When codigo repeats, QHash::insert keeps
// the last row read.
Result<LedgerChoices> loadLedgerChoices(Db& db)
{
    LedgerChoices c;
    auto insurers = namedCodes(db, QStringLiteral("select codigo, fantasia from clientes "
                                                  "where fantasia <> '' order by fantasia"));
    if (!insurers)
        return insurers.error();
    c.insurers = std::move(*insurers);
    auto accounts = namedCodes(db, QStringLiteral("select conta, descricao from contascorrente "
                                                  "order by descricao"));
    if (!accounts)
        return accounts.error();
    c.accounts = std::move(*accounts);
    auto producers = namedCodes(db, QStringLiteral("select codigo, apelido from fornecedores "
                                                   "where tipo = 'J' order by apelido"));
    if (!producers)
        return producers.error();
    c.producers = std::move(*producers);
    auto branches = namedCodes(db, QStringLiteral("select codigo, fantasia from empresas "
                                                  "where fantasia <> '' order by fantasia"));
    if (!branches)
        return branches.error();
    c.branches = std::move(*branches);
    auto nicknames = db.select(QStringLiteral("select codigo, apelido from fornecedores"));
    if (!nicknames)
        return nicknames.error();
    for (const Row& r : *nicknames)
        c.nicknames.insert(r.value(0).toInt(), r.value(1).toString());
    return c;
}

// The empty optional means "not registered", which keeps it apart from a failed query. Only the
// e-mail is trimmed.
Result<std::optional<ProducerAccount>> loadProducerAccount(Db& db, int code)
{
    auto row = db.selectOne(QStringLiteral("select codigo, nome, apelido, cpf, banco, agencia, "
                                           "cc, tipocc, email from fornecedores "
                                           "where codigo = :codigo"),
                            {{QStringLiteral("codigo"), code}});
    if (!row)
        return row.error();
    if (!*row)
        return std::optional<ProducerAccount>();
    const Row& r = **row;
    ProducerAccount p;
    p.code = r["codigo"].toInt();
    p.nome = r["nome"].toString();
    p.apelido = r["apelido"].toString();
    p.cpf = r["cpf"].toString();
    p.banco = r["banco"].toString();
    p.agencia = r["agencia"].toString();
    p.cc = r["cc"].toString();
    p.tipocc = r["tipocc"].toString();
    p.email = r["email"].toString().trimmed();
    return std::optional<ProducerAccount>(p);
}

// The name is cut to 60 characters after the "Crédito "/"Dédito " prefix. The audit is written
// before the delete, so a failed audit deletes nothing.
Status deleteLedgerRow(Db& db, const LedgerRowInfo& row, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    const QString historico = (row.credit ? QStringLiteral("Crédito ") : QStringLiteral("Dédito "))
                              + row.insuredName.left(60);
    if (auto st = writeAudit(db, ledgerAudit(user, QStringLiteral("E"), historico, row.favorecido,
                                             row.valor, row.obs));
        !st)
        return st;
    if (auto st = deleteByCode(db, row.code); !st)
        return st;
    return tx.commit();
}

Status deleteRawLedgerRow(Db& db, int code, bool credit, qint64 segurado, double valor,
                          const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    const QString historico = credit ? QStringLiteral("Exclusao do Crédito")
                                     : QStringLiteral("Exclusão do Dédito");
    if (auto st = writeAudit(db, ledgerAudit(user, QStringLiteral("E"), historico, segurado,
                                             valor, {}));
        !st)
        return st;
    if (auto st = deleteByCode(db, code); !st)
        return st;
    return tx.commit();
}

// The audit row carries no party and no amount. The count returned by the delete is handed back
// only after the commit succeeds.
Result<qint64> deleteStatementDay(Db& db, int insurer, const QDate& date,
                                  const QString& insurerName, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    const QString historico = QStringLiteral("Data: ") + shownDate(date) +
                              QStringLiteral(" - Seguradora: ") + insurerName;
    if (auto st = writeAudit(db, ledgerAudit(user, QStringLiteral("E"), historico, 0, 0, {}));
        !st)
        return st.error();
    auto done = db.exec(QStringLiteral("delete from conta_produtor where seguradora = :seguradora "
                                       "and data = :data"),
                        {{QStringLiteral("seguradora"), insurer},
                         {QStringLiteral("data"), dateForSql(date)}});
    if (!done)
        return done.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return *done;
}

// Each listed row gets its audit just before its delete, all in one transaction. An empty list
// only commits.
Status deleteListedRows(Db& db, const QList<ListedRow>& rows, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    for (const ListedRow& row : rows) {
        const QString historico = QStringLiteral("Data: ") + shownDate(row.date) +
                                  QStringLiteral(" - Seguradora: ") + row.insurerName;
        if (auto st = writeAudit(db, ledgerAudit(user, QStringLiteral("E"), historico, 0, 0, {}));
            !st)
            return st;
        if (auto st = deleteByCode(db, row.code); !st)
            return st;
    }
    return tx.commit();
}

// The history holds the new date and the note the old one; only the data column of this code
// changes.
Status changeLedgerDate(Db& db, int code, const QDate& newDate, const QDate& oldDate,
                        qint64 favorecido, double valor, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = writeAudit(db, ledgerAudit(user, QStringLiteral("A"),
                                             QStringLiteral("Data Atual: ") + shownDate(newDate),
                                             favorecido, valor,
                                             QStringLiteral("Data Ant.: ") + shownDate(oldDate)));
        !st)
        return st;
    auto done = db.exec(QStringLiteral("update conta_produtor set\ndata = :busca\n"
                                       "where codigo = :codigo"),
                        {{QStringLiteral("busca"), dateForSql(newDate)},
                         {QStringLiteral("codigo"), code}});
    if (!done)
        return done.error();
    return tx.commit();
}

// The audit amount is the new debit, and the old debit goes into the note through moneyForDisplay.
Status changeLedgerDebit(Db& db, int code, double newDebit, double oldDebit,
                         const QString& producerNickname, qint64 favorecido,
                         const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = writeAudit(db, ledgerAudit(user, QStringLiteral("A"),
                                             QStringLiteral("Repasse: ") + producerNickname,
                                             favorecido, newDebit,
                                             QStringLiteral("Débito Ant.: ") +
                                                 moneyForDisplay(oldDebit)));
        !st)
        return st;
    auto done = db.exec(QStringLiteral("update conta_produtor set\ndebito = :saida\n"
                                       "where codigo = :codigo"),
                        {{QStringLiteral("saida"), newDebit}, {QStringLiteral("codigo"), code}});
    if (!done)
        return done.error();
    return tx.commit();
}

// Rows of the same date have no fixed order among themselves.
Result<Rows> rawLedger(Db& db, int producer)
{
    return db.select(QStringLiteral("select * from conta_produtor\nwhere repasse = :repasse\n"
                                    "order by data"),
                     {{QStringLiteral("repasse"), producer}});
}

// Writes only the audit row and opens no transaction of its own.
Status auditLedgerReceipt(Db& db, const QString& producerNickname, double valor,
                          const QString& obs, const QString& user)
{
    AuditEntry e = ledgerAudit(user, QStringLiteral("I"),
                               QStringLiteral("Vlr ref pagto ") + producerNickname, 0, valor, obs);
    e.rotina = QStringLiteral("RECIBO");
    return writeAudit(db, e);
}

} // namespace arvo
