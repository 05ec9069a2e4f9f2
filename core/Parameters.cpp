/*
 * Office settings move between the parametros row, a Parameters value and the text fields of the
 * parameters screen. loadParameters reads the row. parameterForm formats the edited fields,
 * turning account codes into descriptions from accountChoices. readParameterForm parses the fields
 * back into the passed-in base, stopping at the first bad field, and leaves every other member of
 * the base as it was. saveParameters writes the edited columns in a transaction. Both form
 * functions match codes and descriptions by exact equality, so they need the same account list.
 */
#include "core/Parameters.h"

#include "core/InputHelpers.h"

namespace arvo {

Result<Parameters> loadParameters(Db& db)
{
    auto row = db.selectOne(QStringLiteral("SELECT * FROM parametros LIMIT 1"));
    if (!row)
        return row.error();
    Parameters p;
    // An empty table gives a default-constructed Parameters, not an error.
    if (!row->has_value())
        return p;
    const Row& r = **row;
    p.cnpj = r["cnpj"].toString();
    p.razaoSocial = r["razaosocial"].toString();
    p.endereco = r["Endereco"].toString();
    p.fantasia = r["Fantasia"].toString();
    p.cidade = r["Cidade"].toString();
    p.estado = r["Estado"].toString();
    p.recibo = r["recibo"].toInt();
    p.contaCaixa = r["ContaCaixa"].toString();
    p.contaBanco = r["ContaBanco"].toString();
    p.percImp = r["percImp"].toDouble();
    p.vlrSetorPme = r["vlrsetorpme"].toDouble();
    p.gerGeralAut = r["GerGeralAut"].toInt();
    p.gerSetorAut = r["GerSetorAut"].toInt();
    p.txAdm = r["txadm"].toDouble();
    p.comGA = r["comGA"].toDouble();
    p.encPme = r["encPME"].toDouble();
    p.encInd = r["encInd"].toDouble();
    return p;
}

namespace {

// The "0.00" mask: two decimals with the decimal comma, no thousands separator.
QString twoDecimals(double value)
{
    // For example, 12.5 gives "12.50" and then "12,50"; the value is rounded to two places and a
    // minus sign is kept.
    return QString::number(value, 'f', 2).replace(u'.', u',');
}

Result<double> moneyOrZero(const QString& text)
{
    // A blank or all-space field is 0 without calling moneyFromText.
    if (text.trimmed().isEmpty())
        return 0.0;
    return moneyFromText(text);
}

Result<int> wholeOrZero(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0;
    bool ok = false;
    // Only a plain whole number converts: "12,5" and "1.000" fail, and the message quotes the text
    // as typed, spaces included.
    const int value = trimmed.toInt(&ok);
    if (!ok)
        return Error{QStringLiteral("'%1' não é um número inteiro válido").arg(text), {}};
    return value;
}

Result<QString> accountCode(const QString& description, const QList<AccountChoice>& accounts)
{
    // An empty field means no account was chosen, so it gives an empty code rather than an error.
    if (description.isEmpty())
        return QString();
    // With duplicate descriptions, the first account in the list wins.
    for (const AccountChoice& a : accounts)
        if (a.descricao == description)
            return a.conta;
    return Error{QStringLiteral("Conta não Cadastrada"), {}};
}

QString accountDescription(const QString& code, const QList<AccountChoice>& accounts)
{
    // An unknown or empty code gives an empty description, which readParameterForm reads back as
    // an empty code.
    for (const AccountChoice& a : accounts)
        if (a.conta == code)
            return a.descricao;
    return {};
}

} // namespace

Result<QList<AccountChoice>> accountChoices(Db& db)
{
    auto rows = db.select(QStringLiteral("select conta, descricao from contascorrente "
                                         "order by conta"));
    if (!rows)
        return rows.error();
    QList<AccountChoice> accounts;
    for (const Row& r : rows.value())
        accounts.append({r["conta"].toString(), r["descricao"].toString()});
    return accounts;
}

Result<std::optional<QString>> sellerName(Db& db, qint64 code)
{
    auto row = db.selectOne(QStringLiteral("select nome from fornecedores where codigo = :codigo"),
                            {{"codigo", code}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<QString>();
    return std::optional<QString>((**row)["nome"].toString());
}

ParameterForm parameterForm(const Parameters& p, const QList<AccountChoice>& accounts)
{
    ParameterForm f;
    // A value of zero or below is shown empty (or as "0" or "0,00"), so a round trip through
    // readParameterForm stores it as 0: a negative encPme shows empty and is saved as 0.
    f.vlrSetorPme = p.vlrSetorPme > 0 ? moneyForDisplay(p.vlrSetorPme) : QString();
    // The rate is rounded to a whole number for display, so 2.6 shows as "3" and is read back and
    // saved as 3.
    f.txAdm = p.txAdm > 0 ? QString::number(qRound64(p.txAdm)) : QStringLiteral("0");
    f.encPme = p.encPme > 0 ? twoDecimals(p.encPme) : QString();
    f.encInd = p.encInd > 0 ? twoDecimals(p.encInd) : QString();
    f.contaCaixa = accountDescription(p.contaCaixa, accounts);
    f.contaBanco = accountDescription(p.contaBanco, accounts);
    f.gerGeralAut = p.gerGeralAut >= 1 ? QString::number(p.gerGeralAut) : QString();
    f.comGA = p.comGA > 0 ? twoDecimals(p.comGA) : QStringLiteral("0,00");
    f.gerSetorAut = p.gerSetorAut >= 1 ? QString::number(p.gerSetorAut) : QString();
    return f;
}

Result<Parameters> readParameterForm(const ParameterForm& form,
                                     const QList<AccountChoice>& accounts, Parameters p)
{
    // The fields are parsed in screen order, and the first failure returns its error. Nothing is
    // assigned until every field has parsed, so the caller never gets a half-updated Parameters.
    auto vlr = moneyOrZero(form.vlrSetorPme);
    if (!vlr)
        return vlr.error();
    auto tx = wholeOrZero(form.txAdm);
    if (!tx)
        return tx.error();
    auto encPme = moneyOrZero(form.encPme);
    if (!encPme)
        return encPme.error();
    auto encInd = moneyOrZero(form.encInd);
    if (!encInd)
        return encInd.error();
    auto caixa = accountCode(form.contaCaixa, accounts);
    if (!caixa)
        return caixa.error();
    auto banco = accountCode(form.contaBanco, accounts);
    if (!banco)
        return banco.error();
    auto geral = wholeOrZero(form.gerGeralAut);
    if (!geral)
        return geral.error();
    auto comGA = moneyOrZero(form.comGA);
    if (!comGA)
        return comGA.error();
    auto setor = wholeOrZero(form.gerSetorAut);
    if (!setor)
        return setor.error();
    p.vlrSetorPme = vlr.value();
    p.txAdm = tx.value();
    p.encPme = encPme.value();
    p.encInd = encInd.value();
    p.contaCaixa = caixa.value();
    p.contaBanco = banco.value();
    p.gerGeralAut = geral.value();
    p.comGA = comGA.value();
    p.gerSetorAut = setor.value();
    return p;
}

Status saveParameters(Db& db, const Parameters& p)
{
    Transaction tx(db);
    // The failed start is returned as the Status itself; the count, the insert and the update all
    // run inside this transaction.
    if (!tx.started())
        return tx.started();
    auto count = db.scalar(QStringLiteral("select count(*) from parametros"));
    if (!count)
        return count.error();
    // The placeholder row, whose receipt counter is 0, gives the following update a row to change.
    if (count->toLongLong() == 0) {
        // A new database without its settings row: the screen's values must not vanish.
        auto inserted = db.exec(QStringLiteral("insert into parametros (recibo) values (0)"));
        if (!inserted)
            return inserted.error();
    }
    // No WHERE clause: the table holds one row, and every reader takes the first.
    auto updated = db.exec(QStringLiteral("update parametros set\n"
                                          "encPME = :P_encPME,\n"
                                          "encInd = :P_encInd,\n"
                                          "contacaixa = :P_conta,\n"
                                          "contabanco = :P_contabanco,\n"
                                          "vlrsetorpme = :P_vlrsetorpme,\n"
                                          "GerGeralAut = :P_GerGeralAut,\n"
                                          "GerSetorAut = :P_GerSetorAut,\n"
                                          "txadm = :P_txadm,\n"
                                          "comGA = :P_comGA"),
                           {{"P_encPME", p.encPme},
                            {"P_encInd", p.encInd},
                            {"P_conta", p.contaCaixa},
                            {"P_contabanco", p.contaBanco},
                            {"P_vlrsetorpme", p.vlrSetorPme},
                            {"P_GerGeralAut", p.gerGeralAut},
                            {"P_GerSetorAut", p.gerSetorAut},
                            {"P_txadm", p.txAdm},
                            {"P_comGA", p.comGA}});
    if (!updated)
        return updated.error();
    // The commit's outcome is the result of the whole save.
    return tx.commit();
}

} // namespace arvo
