/*
 * Storage for bank and cash accounts (contascorrente) and their yearly balance rows
 * (contascorrente_saldo), with audit rows under the routine "CONTAS CORRENTE". Each write opens a
 * Transaction, returns at the first failure without reaching commit, and commits the account
 * change, the balance change and the audit row together. MonthBalances turns a balance row into
 * twelve credit and twelve debit values and adds them up to any month's end. startFinancialYear
 * uses that sum to carry December's balance into the next year.
 */
#include "finance/BankAccounts.h"

#include "core/Audit.h"

namespace arvo {

namespace {

const QString kRoutine = QStringLiteral("CONTAS CORRENTE");

// Trims the text and reads a whole number. Anything else, including empty text or "1.5", becomes a
// null value; "12 " gives 12.
QVariant intOrNull(const QString& text)
{
    bool ok = false;
    const int v = text.trimmed().toInt(&ok);
    return ok ? QVariant(v) : QVariant();
}

// Same as intOrNull but reads a decimal number. Empty or non-numeric text gives null.
QVariant numberOrNull(const QString& text)
{
    bool ok = false;
    const double v = text.trimmed().toDouble(&ok);
    return ok ? QVariant(v) : QVariant();
}

// Empty text becomes null, and other text is cut to `width`. The text is not trimmed, so a single
// space is stored as a space.
QVariant textOrNull(const QString& text, int width)
{
    return text.isEmpty() ? QVariant() : QVariant(text.left(width));
}

// Writes the audit row directly with the current stamp, this file's routine name and an empty
// observation.
Status audit(Db& db, const QString& user, const QString& op, const QString& historico)
{
    const AuditEntry e{.stamp = AuditStamp::now(),
                       .operador = user,
                       .rotina = kRoutine,
                       .operacao = op,
                       .historico = historico,
                       .obs = {}};
    return writeAudit(db, e, AuditWay::DirectInsert);
}

} // namespace

// Adds each month's credit minus debit for the first `month` months. The loop stops at 12, so a
// month above 12 gives the December balance, and 0 or a negative month gives the opening balance.
// Example: opening 100, January credit 50 and debit 20, month 1 gives 130.
double MonthBalances::balanceAt(int month) const
{
    double b = opening;
    for (int m = 0; m < month && m < 12; ++m)
        b += credit[m] - debit[m];
    return b;
}

// Reads "saldoant" and "cred1".."cred12" / "deb1".."deb12". Index m holds month m + 1.
MonthBalances MonthBalances::fromRow(const Row& row)
{
    MonthBalances out;
    out.found = true;
    out.opening = row.value(QStringLiteral("saldoant")).toDouble();
    for (int m = 0; m < 12; ++m) {
        out.credit[m] = row.value(QStringLiteral("cred%1").arg(m + 1)).toDouble();
        out.debit[m] = row.value(QStringLiteral("deb%1").arg(m + 1)).toDouble();
    }
    return out;
}

Result<Rows> listBankAccounts(Db& db)
{
    return db.select(QStringLiteral("SELECT * FROM contascorrente ORDER BY conta"));
}

Result<std::optional<Row>> findBankAccount(Db& db, const QString& conta)
{
    return db.selectOne(QStringLiteral("SELECT * FROM contascorrente WHERE conta = :c"),
                        {{QStringLiteral("c"), conta}});
}

Result<std::optional<Row>> findBankAccountByName(Db& db, const QString& descricao)
{
    // When several accounts share the name, the lowest code is returned.
    return db.selectOne(QStringLiteral("SELECT * FROM contascorrente WHERE descricao = :d "
                                       "ORDER BY conta LIMIT 1"),
                        {{QStringLiteral("d"), descricao}});
}

Result<MonthBalances> accountYear(Db& db, const QString& conta, const QString& year)
{
    auto row = db.selectOne(QStringLiteral("SELECT * FROM contascorrente_saldo "
                                           "WHERE conta = :c AND ano = :a"),
                            {{QStringLiteral("c"), conta}, {QStringLiteral("a"), year}});
    // A query error is passed on. A missing row gives a default MonthBalances with `found` false
    // and every value 0.
    if (!row)
        return row.error();
    return row->has_value() ? MonthBalances::fromRow(**row) : MonthBalances{};
}

Status saveBankAccount(Db& db, const BankAccount& a, bool isNew, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // One parameter set serves both INSERT and UPDATE. The code is cut to 5 characters and the
    // name to 30; the optional fields go through the helpers above, so empty input becomes null.
    Params p{{QStringLiteral("conta"), a.conta.left(5)},
             {QStringLiteral("descricao"), a.descricao.left(30)},
             {QStringLiteral("carteira"), intOrNull(a.carteira)},
             {QStringLiteral("nnumero"), numberOrNull(a.nossoNumero)},
             {QStringLiteral("convenio"), intOrNull(a.convenio)},
             {QStringLiteral("banco"), intOrNull(a.banco)},
             {QStringLiteral("agencia"), intOrNull(a.agencia)},
             {QStringLiteral("agenciad"), textOrNull(a.agenciad, 1)},
             {QStringLiteral("cc"), intOrNull(a.contacorrente)},
             {QStringLiteral("ccd"), textOrNull(a.contacorrented, 1)},
             {QStringLiteral("agcc"), textOrNull(a.agenciacc, 16)},
             {QStringLiteral("agccd"), textOrNull(a.agenciaccd, 1)},
             {QStringLiteral("path"), textOrNull(a.pathretorno, 40)}};
    // Starts with a value so `done` exists before either branch assigns it.
    Result<qint64> done = qint64(0);
    if (isNew) {
        done = db.exec(QStringLiteral("INSERT INTO contascorrente (conta, descricao, carteira, "
                                      "N_Numero, convenio, banco, agencia, agenciad, "
                                      "contacorrente, contacorrented, AgenciaCC, AgenciaCCD, "
                                      "pathretorno) VALUES (:conta, :descricao, :carteira, "
                                      ":nnumero, :convenio, :banco, :agencia, :agenciad, :cc, "
                                      ":ccd, :agcc, :agccd, :path)"),
                       p);
    } else {
        // A change writes empty integer fields as 0.
        for (const char* k : {"carteira", "nnumero", "convenio", "banco", "agencia", "cc"})
            if (p.value(QLatin1String(k)).isNull())
                p.insert(QLatin1String(k), 0);
        // The UPDATE matches on `conta` and does not set it, so an account's code never changes
        // here.
        done = db.exec(QStringLiteral("UPDATE contascorrente SET descricao = :descricao, "
                                      "carteira = :carteira, N_Numero = :nnumero, "
                                      "convenio = :convenio, banco = :banco, agencia = :agencia, "
                                      "agenciad = :agenciad, contacorrente = :cc, "
                                      "contacorrented = :ccd, AgenciaCC = :agcc, "
                                      "pathretorno = :path, AgenciaCCD = :agccd "
                                      "WHERE conta = :conta"),
                       p);
    }
    if (!done)
        return done.error();
    // The balance row is written only when an opening balance was typed. Only a database error
    // from that write stops the save.
    if (a.saldoAnt) {
        const Params s{{QStringLiteral("c"), a.conta.left(5)},
                       {QStringLiteral("a"), a.year},
                       {QStringLiteral("s"), *a.saldoAnt}};
        auto saldo = isNew ? db.exec(QStringLiteral("INSERT INTO contascorrente_saldo (conta, "
                                                    "ano, SaldoAnt) VALUES (:c, :a, :s)"),
                                     s)
                           : db.exec(QStringLiteral("UPDATE contascorrente_saldo SET "
                                                    "SaldoAnt = :s WHERE conta = :c AND ano = :a"),
                                     s);
        if (!saldo)
            return saldo.error();
    }
    // The audit operation is "I" for a new account and "A" for a change. The history is the uncut
    // code and name joined by a space.
    if (auto a2 = audit(db, user, isNew ? QStringLiteral("I") : QStringLiteral("A"),
                        a.conta + QStringLiteral(" ") + a.descricao);
        !a2)
        return a2;
    return tx.commit();
}

Status deleteBankAccount(Db& db, const QString& conta, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto account = findBankAccount(db, conta);
    if (!account)
        return account.error();
    // An unknown code commits without deleting anything or writing an audit row, and reports
    // success.
    if (!account->has_value())
        return tx.commit();
    // Any cash-book row that uses the code blocks the delete before anything is removed.
    auto used = db.scalar(QStringLiteral("SELECT EXISTS(SELECT 1 FROM financeiro "
                                         "WHERE conta = :c)"),
                          {{QStringLiteral("c"), conta}});
    if (!used)
        return used.error();
    if (used->toInt() != 0)
        return Error{QStringLiteral("Esta conta corrente possui movimentos e não pode ser "
                                    "excluída!"),
                     conta};
    auto done = db.exec(QStringLiteral("DELETE FROM contascorrente WHERE conta = :c"),
                        {{QStringLiteral("c"), conta}});
    if (!done)
        return done.error();
    // The audit history uses the name read before the delete, since the row is gone afterwards.
    if (auto a = audit(db, user, QStringLiteral("E"),
                       conta + QStringLiteral(" ") +
                           (**account).value(QStringLiteral("descricao")).toString());
        !a)
        return a;
    return tx.commit();
}

Result<double> startFinancialYear(Db& db, const QString& conta, const QString& year,
                                  const QString& user)
{
    bool ok = false;
    const int y = year.toInt(&ok);
    // The year must read as a number and be exactly four characters long; for example, "2023"
    // makes the next year "2024".
    if (!ok || year.size() != 4)
        return Error{QStringLiteral("Ano inválido."), year};
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // FOR UPDATE locks the balance row for the rest of the transaction while the December balance
    // is computed.
    auto row = db.selectOne(QStringLiteral("SELECT * FROM contascorrente_saldo "
                                           "WHERE conta = :c AND ano = :a FOR UPDATE"),
                            {{QStringLiteral("c"), conta}, {QStringLiteral("a"), year}});
    if (!row)
        return row.error();
    // With no row for `year`, December counts as 0. Example: opening 1000, credits summing 500 and
    // debits summing 200 give 1300.
    const double december = row->has_value() ? MonthBalances::fromRow(**row).balanceAt(12) : 0.0;
    // Months already processed for the next year stay; only its opening balance is set.
    auto done = db.exec(QStringLiteral("INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt) "
                                       "VALUES (:c, :n, :s) "
                                       "ON DUPLICATE KEY UPDATE SaldoAnt = VALUES(SaldoAnt)"),
                        {{QStringLiteral("c"), conta},
                         {QStringLiteral("n"), QString::number(y + 1)},
                         {QStringLiteral("s"), december}});
    if (!done)
        return done.error();
    // This is audited as a change ("A") of the account, with a fixed history suffix.
    if (auto a = audit(db, user, QStringLiteral("A"),
                       conta + QStringLiteral(" - Inicio do Novo Ano Contábil"));
        !a)
        return a.error();
    if (auto c = tx.commit(); !c)
        return c.error();
    // Returns the carried balance only after the commit succeeds.
    return december;
}

} // namespace arvo
