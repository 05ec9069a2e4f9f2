/*
 * Validates, formats, stores and deletes chart-of-accounts codes, whose length (1, 2, 3, 5 or 8
 * digits) gives the level and whose leading digits name the parent. chartLevel drives chartParent
 * and checkNewChartCode, and chartCodeForDisplay drives chartKey, which is stored as `chave`.
 * saveChartAccount runs the new-code check only for inserts, so a rename never re-checks the code.
 * deleteChartAccount makes its child and usage checks and the delete inside one transaction.
 */
#include "finance/ChartOfAccounts.h"

namespace arvo {

namespace {

const QString kDeleteChildren =
    QStringLiteral("Esta conta possui contas inferiores e não pode ser excluída!");
const QString kDeleteUsed =
    QStringLiteral("Esta conta possui lançamentos e não pode ser excluída!");

// An empty code fails because the loop never runs and the final test returns false.
bool allDigits(const QString& code)
{
    for (QChar c : code)
        if (!c.isDigit())
            return false;
    return !code.isEmpty();
}

} // namespace

// Any length outside 1, 2, 3, 5 and 8 is level 0. For example, "11101" has 5 digits and is level
// 4, while "1234" is level 0.
int chartLevel(const QString& code)
{
    if (!allDigits(code))
        return 0;
    switch (code.size()) {
    case 1: return 1;
    case 2: return 2;
    case 3: return 3;
    case 5: return 4;
    case 8: return 5;
    default: return 0;
    }
}

QString chartParent(const QString& code)
{
    // Indexed by level: each entry is the length of that level's parent code. Level 5 ("11101001")
    // keeps 5 digits and gives "11101". Entries 0 and 1 are never read, because only levels above
    // 1 index the table.
    static const int parentLength[] = {0, 0, 1, 2, 3, 5};
    const int level = chartLevel(code);
    return level > 1 ? code.left(parentLength[level]) : QString();
}

QString chartCodeForDisplay(const QString& code)
{
    static const int groups[] = {1, 1, 1, 2, 3};
    QStringList parts;
    int at = 0;
    for (int width : groups) {
        if (at >= code.size())
            break;
        parts << code.mid(at, width);
        at += width;
    }
    return parts.join(u'.');
}

QString chartKey(const QString& code, const QString& name)
{
    // The result is cut to 60 characters, so a long name is truncated in `chave`.
    return (chartCodeForDisplay(code) + QStringLiteral("   ") + name).left(60);
}

Result<ChartCodeCheck> checkNewChartCode(Db& db, const QString& code)
{
    // Level 0 also covers codes with non-digits, so those come back as WrongLength too.
    if (chartLevel(code) == 0)
        return ChartCodeCheck::WrongLength;
    auto found = findChartAccount(db, code);
    if (!found)
        return found.error();
    if (found->has_value())
        return ChartCodeCheck::AlreadyExists;
    const QString parent = chartParent(code);
    // A level-1 code has no parent to look up and passes once it is free.
    if (parent.isEmpty())
        return ChartCodeCheck::Ok;
    auto up = findChartAccount(db, parent);
    if (!up)
        return up.error();
    return up->has_value() ? ChartCodeCheck::Ok : ChartCodeCheck::ParentMissing;
}

QString chartCodeMessage(ChartCodeCheck check)
{
    switch (check) {
    case ChartCodeCheck::Ok: return {};
    case ChartCodeCheck::WrongLength: return QStringLiteral("Preenchimento Incorreto...");
    case ChartCodeCheck::AlreadyExists: return QStringLiteral("Conta já Cadastrada");
    case ChartCodeCheck::ParentMissing: return QStringLiteral("Conta Superior não Localizada");
    }
    // Reached only by a value outside the enum's four cases.
    return {};
}

Result<Rows> listChart(Db& db, const QString& nameFilter)
{
    // An empty filter lists by code. Otherwise the text is matched anywhere in `descricao`, and
    // the result is sorted by name.
    if (nameFilter.isEmpty())
        return db.select(QStringLiteral("SELECT * FROM planocontas ORDER BY codigo"));
    return db.select(QStringLiteral("SELECT * FROM planocontas WHERE descricao LIKE "
                                    "CONCAT('%', :t, '%') ORDER BY descricao"),
                     {{QStringLiteral("t"), nameFilter}});
}

Result<std::optional<Row>> findChartAccount(Db& db, const QString& code)
{
    return db.selectOne(QStringLiteral("SELECT * FROM planocontas WHERE codigo = :c"),
                        {{QStringLiteral("c"), code}});
}

Status saveChartAccount(Db& db, const QString& code, const QString& name, bool isNew)
{
    // The name is cut to 50 characters before it goes into both `descricao` and `chave`, so the
    // key shows the stored name.
    const QString descricao = name.left(50);
    const Params values{{QStringLiteral("c"), code},
                        {QStringLiteral("d"), descricao},
                        {QStringLiteral("k"), chartKey(code, descricao)}};
    if (!isNew) {
        auto done = db.exec(QStringLiteral("UPDATE planocontas SET descricao = :d, chave = :k "
                                           "WHERE codigo = :c"),
                            values);
        return done ? Status() : Status(done.error());
    }
    auto check = checkNewChartCode(db, code);
    if (!check)
        return check.error();
    // A refusal becomes an Error with the screen text and the code, so the caller can show it as
    // it is.
    if (*check != ChartCodeCheck::Ok)
        return Error{chartCodeMessage(*check), code};
    auto done = db.exec(QStringLiteral("INSERT INTO planocontas (codigo, descricao, chave) "
                                       "VALUES (:c, :d, :k)"),
                        values);
    return done ? Status() : Status(done.error());
}

Status deleteChartAccount(Db& db, const QString& code)
{
    // The checks and the delete share one transaction, and the commit is the last step.
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // Children hang from the code by its leading digits; any longer code starting with it is
    // below it in the chart.
    auto children = db.scalar(QStringLiteral("SELECT COUNT(*) FROM planocontas WHERE codigo "
                                             "LIKE CONCAT(:c, '%') AND codigo <> :c"),
                              {{QStringLiteral("c"), code}});
    if (!children)
        return children.error();
    if (children->toLongLong() > 0)
        return Error{kDeleteChildren, code};
    // The code counts as used when it appears as `planoconta` in the cash book, or as `planoconta`
    // or `planojuros` in receivables or payables.
    auto used = db.scalar(
        QStringLiteral("SELECT EXISTS(SELECT 1 FROM financeiro WHERE planoconta = :c) "
                       "OR EXISTS(SELECT 1 FROM docreceber WHERE planoconta = :c "
                       "OR planojuros = :c) "
                       "OR EXISTS(SELECT 1 FROM docpagar WHERE planoconta = :c "
                       "OR planojuros = :c)"),
        {{QStringLiteral("c"), code}});
    if (!used)
        return used.error();
    if (used->toInt() != 0)
        return Error{kDeleteUsed, code};
    auto done = db.exec(QStringLiteral("DELETE FROM planocontas WHERE codigo = :c"),
                        {{QStringLiteral("c"), code}});
    if (!done)
        return done.error();
    // Commits only after both checks have passed and the delete has succeeded.
    return tx.commit();
}

} // namespace arvo
