/*
 * Maintains commission schedules in three tables: broker rates per insurer and type
 * (com_segur_corretora), personalised rates per insurer, seller, product, administrator and type
 * (com_prod_filial), and the rates on individual proposals (seguros). Names typed by the user are
 * turned into codes by one lookup helper, where an empty name becomes 0 and 0 means "no filter".
 * Multi-statement writes run inside a Transaction that is committed last, so an early return
 * leaves nothing committed; several of them also write an audit entry inside the same transaction.
 * rateCopyFor reads a personalised schedule into a RateCopy that countRateCopy and
 * copyRatesToProposals then apply to the matching proposals.
 */
#include "commissions/CommissionRates.h"

#include "core/Audit.h"

namespace arvo {

namespace {

// A user-facing error with only a message and no detail text.
Error userError(const QString& message)
{
    return Error{message, {}};
}

/// The code of the row whose `column` equals `name`, 0 when the name is empty; an unknown name
/// gives `missing` as the error.
Result<int> codeByName(Db& db, const char* table, const char* column, const QString& name,
                       const QString& missing)
{
    // The name is trimmed before both the emptiness test and the lookup, so "  ACME " matches
    // "ACME" and a blank name gives 0.
    if (name.trimmed().isEmpty())
        return 0;
    // table and column are spliced into the SQL text and only the name is bound; when several rows
    // share the name, ORDER BY codigo LIMIT 1 picks the lowest code.
    auto code = db.scalar(QStringLiteral("SELECT codigo FROM %1 WHERE %2 = :n ORDER BY codigo LIMIT 1")
                              .arg(QLatin1String(table), QLatin1String(column)),
                          {{QStringLiteral("n"), name.trimmed()}});
    if (!code)
        return code.error();
    // A null scalar is taken as no matching row and reported with the caller's message.
    if (code->isNull())
        return userError(missing);
    return code->toInt();
}

// Binds c1..c6 from com[0]..com[5], the placeholders used by the UPDATE statements below.
Params ratesParams(const std::array<double, 6>& com)
{
    Params p;
    for (int i = 0; i < 6; ++i)
        p.insert(QStringLiteral("c%1").arg(i + 1), com[size_t(i)]);
    return p;
}

/// " AND C.col = :x" for each filled filter of the personalised schedule.
QString personalFilter(const PersonalRateCodes& c, Params& p, const QString& alias)
{
    QString where;
    // Codes of 0 or less add nothing. The placeholder is named after its column: with seguradora
    // 7, tipo "01", the rest 0 and alias "C.", the result is " AND C.seguradora = :seguradora AND
    // C.tipo = :tipo".
    auto add = [&](int code, const char* column) {
        if (code <= 0)
            return;
        where += QStringLiteral(" AND %1%2 = :%2").arg(alias, QLatin1String(column));
        p.insert(QLatin1String(column), code);
    };
    add(c.seguradora, "seguradora");
    add(c.vendedor, "vendedor");
    add(c.produto, "produto");
    add(c.adma, "adma");
    if (!c.tipo.isEmpty()) {
        where += QStringLiteral(" AND %1tipo = :tipo").arg(alias);
        p.insert(QStringLiteral("tipo"), c.tipo);
    }
    return where;
}

// Builds one audit entry stamped with the current time and writes it through the caller's
// connection, so it joins any transaction open there.
Status audit(Db& db, const QString& user, const QString& rotina, const QString& operacao,
             const QString& historico, const QString& obs, qint64 favorecido = 0, double valor = 0)
{
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = rotina;
    e.operacao = operacao;
    e.historico = historico;
    e.obs = obs;
    e.favorecido = favorecido;
    e.valor = valor;
    return writeAudit(db, e);
}

} // namespace

Status saveBrokerageRate(Db& db, const BrokerageRate& rate)
{
    // Only insurer and type are checked; com1 is bound as given.
    if (rate.seguradora.trimmed().isEmpty() || rate.tipo.trimmed().isEmpty())
        return userError(QStringLiteral("Preencha: Seguradora, Tipo e 1ª Comissão!"));
    auto insurer = codeByName(db, "clientes", "fantasia", rate.seguradora,
                              QStringLiteral("Seguradora não Cadastrada!"));
    if (!insurer)
        return insurer.error();
    // The type is cut to its first two characters both here and in the lookup below, so the key
    // written always matches the key searched.
    Params p{{QStringLiteral("s"), *insurer},
             {QStringLiteral("t"), rate.tipo.left(2)},
             {QStringLiteral("c1"), rate.com1},
             {QStringLiteral("v"), rate.vitalicio ? QStringLiteral("S") : QStringLiteral("N")}};
    for (int i = 0; i < 4; ++i) {
        const auto& v = rate.com25[size_t(i)];
        // com2..com5 are optional: an empty one is bound as a typed null double, so the column
        // stores NULL rather than 0.
        p.insert(QStringLiteral("c%1").arg(i + 2), v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Double)));
    }
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // FOR UPDATE inside the transaction locks the matching rows while the choice between UPDATE
    // and INSERT is made.
    auto existing = db.scalar(QStringLiteral("SELECT COUNT(*) FROM com_segur_corretora "
                                             "WHERE seguradora = :s AND tipo = :t FOR UPDATE"),
                              {{QStringLiteral("s"), *insurer}, {QStringLiteral("t"), rate.tipo.left(2)}});
    if (!existing)
        return existing.error();
    const QString sql = existing->toInt() > 0
        ? QStringLiteral("UPDATE com_segur_corretora SET com1 = :c1, com2 = :c2, com3 = :c3, "
                         "com4 = :c4, com5 = :c5, vitalicio = :v WHERE seguradora = :s AND tipo = :t")
        : QStringLiteral("INSERT INTO com_segur_corretora (seguradora, tipo, com1, com2, com3, "
                         "com4, com5, vitalicio) VALUES (:s, :t, :c1, :c2, :c3, :c4, :c5, :v)");
    if (auto r = db.exec(sql, p); !r)
        return r.error();
    return tx.commit();
}

Status deleteBrokerageRate(Db& db, int seguradora, const QString& tipo, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto name = db.scalar(QStringLiteral("SELECT fantasia FROM clientes WHERE codigo = :s"),
                          {{QStringLiteral("s"), seguradora}});
    if (!name)
        return name.error();
    // Index 0 is empty so a type number indexes the list directly: "03" gives 3 and "AUTO";
    // anything outside 1..8 gives an empty name.
    static const QStringList names{QString(), QStringLiteral("PME"), QStringLiteral("INDIVIDUAL"),
                                   QStringLiteral("AUTO"), QStringLiteral("RE"),
                                   QStringLiteral("ADESÃO"), QStringLiteral("VIDAS"),
                                   QStringLiteral("CONSORCIO"), QStringLiteral("CARTAO DE CREDITO")};
    const int t = tipo.toInt();
    const QString typeName = t >= 1 && t <= 8 ? names[t] : QString();
    // The audit entry is written before the delete in the same transaction, so both commit
    // together or neither does.
    if (auto st = audit(db, user, QStringLiteral("COMISSÃO"), QStringLiteral("E"), name->toString(),
                        typeName + QStringLiteral(" - ") + name->toString());
        !st)
        return st;
    if (auto r = db.exec(QStringLiteral("DELETE FROM com_segur_corretora WHERE seguradora = :s AND tipo = :t"),
                         {{QStringLiteral("s"), seguradora}, {QStringLiteral("t"), tipo}});
        !r)
        return r.error();
    return tx.commit();
}

Result<PersonalRateCodes> resolvePersonalRate(Db& db, const PersonalRateInput& input)
{
    PersonalRateCodes c;
    // Lookups run in a fixed order and the first unknown name ends the call with its message;
    // empty names stay 0.
    auto s = codeByName(db, "clientes", "fantasia", input.seguradora,
                        QStringLiteral("Seguradora não Cadastrada!"));
    if (!s)
        return s.error();
    auto v = codeByName(db, "fornecedores", "apelido", input.vendedor,
                        QStringLiteral("Repasse não Cadastrado!"));
    if (!v)
        return v.error();
    auto p = codeByName(db, "produtos", "nome", input.produto, QStringLiteral("Produto não Cadastrado!"));
    if (!p)
        return p.error();
    auto a = codeByName(db, "adma", "nome", input.administradora,
                        QStringLiteral("Administradora não Cadastrada!"));
    if (!a)
        return a.error();
    c.seguradora = *s;
    c.vendedor = *v;
    c.produto = *p;
    c.adma = *a;
    // Only the first two characters of the trimmed type are kept; an empty type means no type
    // filter.
    c.tipo = input.tipoItem.trimmed().left(2);
    return c;
}

Result<int> generatePersonalRates(Db& db, const PersonalRateInput& input, const QString& user,
                                  const Progress& progress)
{
    if (input.tipoItem.trimmed().isEmpty())
        return userError(QStringLiteral("Escolha o Tipo do Produto!!!"));
    auto codes = resolvePersonalRate(db, input);
    if (!codes)
        return codes.error();
    // A named seller limits the run to that code; otherwise every supplier whose funcao contains
    // "VEND" takes part, and likewise a named insurer or every client.
    auto sellers = codes->vendedor > 0
        ? db.select(QStringLiteral("SELECT codigo FROM fornecedores WHERE codigo = :v"),
                    {{QStringLiteral("v"), codes->vendedor}})
        : db.select(QStringLiteral("SELECT codigo FROM fornecedores WHERE funcao LIKE '%VEND%' "
                                   "ORDER BY codigo"));
    if (!sellers)
        return sellers.error();
    auto insurers = codes->seguradora > 0
        ? db.select(QStringLiteral("SELECT codigo FROM clientes WHERE codigo = :s"),
                    {{QStringLiteral("s"), codes->seguradora}})
        : db.select(QStringLiteral("SELECT codigo FROM clientes ORDER BY codigo"));
    if (!insurers)
        return insurers.error();

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // The procedure's parameter names; p supplies a value for each.
    static const QStringList names{
        QStringLiteral("s_produto"), QStringLiteral("s_filial"), QStringLiteral("s_seguradora"),
        QStringLiteral("s_vendedor"), QStringLiteral("s_com1"), QStringLiteral("s_com2"),
        QStringLiteral("s_com3"), QStringLiteral("s_com4"), QStringLiteral("s_com5"),
        QStringLiteral("s_com6"), QStringLiteral("s_tipo"), QStringLiteral("s_adma")};
    Params p{{QStringLiteral("s_produto"), codes->produto},
             {QStringLiteral("s_filial"), 1},
             {QStringLiteral("s_tipo"), codes->tipo},
             {QStringLiteral("s_adma"), codes->adma}};
    // Product, branch, type, administrator and rates stay fixed; only seller and insurer change
    // inside the loops.
    for (int i = 0; i < 6; ++i)
        p.insert(QStringLiteral("s_com%1").arg(i + 1), input.com[size_t(i)]);
    int written = 0;
    qint64 done = 0;
    // One procedure call per seller and insurer pair: 3 sellers and 10 insurers make 30 calls and
    // return 30, with progress reported 3 times, once per seller.
    for (const Row& seller : *sellers) {
        p.insert(QStringLiteral("s_vendedor"), seller.value(0).toInt());
        for (const Row& insurer : *insurers) {
            p.insert(QStringLiteral("s_seguradora"), insurer.value(0).toInt());
            // A failed call returns before the commit, so rows from earlier calls are not
            // committed.
            if (auto st = db.call(QStringLiteral("sp_i_compersonalizado"), names, p); !st)
                return st.error();
            ++written;
        }
        reportProgress(progress, ++done, sellers->size(), QString());
    }
    if (auto st = audit(db, user, QStringLiteral("COM.PERSON."), QStringLiteral("I"),
                        QStringLiteral("INCLUSÃO GERAL - ") + input.seguradora, input.tipoItem);
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return written;
}

Result<qint64> updatePersonalRates(Db& db, const PersonalRateInput& input)
{
    auto codes = resolvePersonalRate(db, input);
    if (!codes)
        return codes.error();
    Params p = ratesParams(input.com);
    // Only filled codes filter; with every name empty and no type, the UPDATE reaches every row of
    // com_prod_filial.
    const QString where = personalFilter(*codes, p, QString());
    // One statement: the same rows the grid shows, all or nothing.
    return db.exec(QStringLiteral("UPDATE com_prod_filial SET com1 = :c1, com2 = :c2, com3 = :c3, "
                                  "com4 = :c4, com5 = :c5, com6 = :c6 WHERE 1 = 1")
                       + where,
                   p);
}

Result<qint64> deletePersonalRates(Db& db, const PersonalRateInput& input, const QString& user)
{
    // An insurer is required, so this delete can never cover the whole table.
    if (input.seguradora.trimmed().isEmpty())
        return userError(QStringLiteral("Escolha a Seguradora!!!"));
    auto codes = resolvePersonalRate(db, input);
    if (!codes)
        return codes.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    if (auto st = audit(db, user, QStringLiteral("COM.PERSON."), QStringLiteral("E"),
                        QStringLiteral("EXCLUSÃO GERAL - ") + input.seguradora, input.tipoItem);
        !st)
        return st.error();
    Params p{{QStringLiteral("s"), codes->seguradora}};
    // Only insurer and, when given, type restrict the delete; seller, product and administrator
    // codes, even when resolved, are not used here.
    QString sql = QStringLiteral("DELETE FROM com_prod_filial WHERE seguradora = :s");
    if (!codes->tipo.isEmpty()) {
        sql += QStringLiteral(" AND tipo = :t");
        p.insert(QStringLiteral("t"), codes->tipo);
    }
    auto n = db.exec(sql, p);
    if (!n)
        return n.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return *n;
}

Result<Rows> loadPersonalRates(Db& db, const PersonalRateInput& input)
{
    auto codes = resolvePersonalRate(db, input);
    if (!codes)
        return codes.error();
    Params p;
    const QString where = personalFilter(*codes, p, QStringLiteral("C."));
    // Inner joins on insurer and seller drop rows whose codes match no client or supplier;
    // administrator and product are left joins, giving '' when missing, and a product code below 1
    // shows as '' as well.
    return db.select(
        QStringLiteral("SELECT C.seguradora, C.vendedor, C.adma, C.com1, C.com2, C.com3, C.com4, "
                       "C.com5, C.com6, S.fantasia, V.apelido, C.tipo, C.produto, "
                       "COALESCE(A.nome, '') AS nomeadma, "
                       "CASE WHEN C.produto < 1 THEN '' ELSE COALESCE(P.nome, '') END AS nomeproduto "
                       "FROM com_prod_filial C JOIN clientes S ON C.seguradora = S.codigo "
                       "JOIN fornecedores V ON C.vendedor = V.codigo "
                       "LEFT JOIN adma A ON A.codigo = C.adma "
                       "LEFT JOIN produtos P ON P.codigo = C.produto WHERE 1 = 1")
            + where + QStringLiteral(" ORDER BY S.fantasia, V.apelido"),
        p);
}

namespace {

QString copyWhere(const RateCopy& copy, Params& p)
{
    // Type, insurer and producer always filter; administrator only when above 0, and the base date
    // keeps proposals whose producao falls on or after it.
    QString where = QStringLiteral(" WHERE tipo = :tipo AND seguradora = :seg AND produtor = :prod");
    p.insert(QStringLiteral("tipo"), copy.tipo);
    p.insert(QStringLiteral("seg"), copy.seguradora);
    p.insert(QStringLiteral("prod"), copy.produtor);
    if (copy.adma > 0) {
        where += QStringLiteral(" AND administradora = :adma");
        p.insert(QStringLiteral("adma"), copy.adma);
    }
    if (copy.baseDate.isValid()) {
        where += QStringLiteral(" AND producao >= :base");
        p.insert(QStringLiteral("base"), copy.baseDate);
    }
    return where;
}

Status checkCopy(const RateCopy& copy)
{
    // Refuses a copy missing its type, insurer or producer, which would otherwise widen the WHERE
    // clause built by copyWhere.
    if (copy.tipo.isEmpty())
        return userError(QStringLiteral("Escolha o Tipo do Produto!!!"));
    if (copy.seguradora <= 0)
        return userError(QStringLiteral("Seguradora não Cadastrada!"));
    if (copy.produtor <= 0)
        return userError(QStringLiteral("Repasse não Cadastrado!"));
    return {};
}

} // namespace

Result<qint64> countRateCopy(Db& db, const RateCopy& copy)
{
    if (auto st = checkCopy(copy); !st)
        return st.error();
    Params p;
    // Uses the same filter as copyRatesToProposals, so the count previews the rows a copy with the
    // same RateCopy would change.
    auto n = db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros") + copyWhere(copy, p), p);
    if (!n)
        return n.error();
    return n->toLongLong();
}

Result<qint64> copyRatesToProposals(Db& db, const RateCopy& copy, const QString& user)
{
    if (auto st = checkCopy(copy); !st)
        return st.error();
    Params p = ratesParams(copy.com);
    const QString where = copyWhere(copy, p);
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Sets all six rates on every matching proposal in one statement; the affected-row count is
    // returned after the audit entry and commit.
    auto n = db.exec(QStringLiteral("UPDATE seguros SET com1 = :c1, com2 = :c2, com3 = :c3, "
                                    "com4 = :c4, com5 = :c5, com6 = :c6")
                         + where,
                     p);
    if (!n)
        return n.error();
    if (auto st = audit(db, user, QStringLiteral("COM.PERSON."), QStringLiteral("A"), copy.description,
                        QStringLiteral("Alteração do Com. Data Base: ")
                            + (copy.baseDate.isValid() ? copy.baseDate.toString(QStringLiteral("dd/MM/yyyy"))
                                                       : QString()));
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return *n;
}

Result<RateCopy> rateCopyFor(Db& db, const QString& insurer, const QString& tipo,
                             const QString& producer, const QString& administrator,
                             const QDate& baseDate)
{
    PersonalRateInput in;
    in.seguradora = insurer;
    in.vendedor = producer;
    in.administradora = administrator;
    in.tipoItem = tipo;
    auto codes = resolvePersonalRate(db, in);
    if (!codes)
        return codes.error();
    RateCopy copy;
    copy.seguradora = codes->seguradora;
    // The seller typed by the user becomes the producer that filters the proposals.
    copy.produtor = codes->vendedor;
    copy.adma = codes->adma;
    copy.tipo = codes->tipo;
    copy.baseDate = baseDate;
    if (auto st = checkCopy(copy); !st)
        return st.error();
    // Rates come from the schedule row with the lowest product code for this insurer, seller, type
    // and administrator; an empty administrator name gives code 0, which is matched literally
    // here.
    auto row = db.selectOne(QStringLiteral("SELECT com1, com2, com3, com4, com5, com6 FROM com_prod_filial "
                                           "WHERE seguradora = :s AND vendedor = :v AND tipo = :t "
                                           "AND adma = :a ORDER BY produto LIMIT 1"),
                            {{QStringLiteral("s"), copy.seguradora},
                             {QStringLiteral("v"), copy.produtor},
                             {QStringLiteral("t"), copy.tipo},
                             {QStringLiteral("a"), copy.adma}});
    if (!row)
        return row.error();
    // An empty result is a user error, not an empty copy.
    if (!row->has_value())
        return userError(QStringLiteral("Comissionamento não encontrado para a seguradora, o "
                                        "repasse, o tipo e a administradora informados."));
    for (int i = 0; i < 6; ++i)
        copy.com[size_t(i)] = (*row)->value(i).toDouble();
    // Text for the audit entry written by copyRatesToProposals, e.g. "ACME - 01 - XYZ".
    copy.description = insurer + QStringLiteral(" - ") + tipo + QStringLiteral(" - ") + administrator;
    return copy;
}

// Sets the six rates and the commission discount of one proposal, found by its code.
Status updateProposalRates(Db& db, int proposal, const std::array<double, 6>& com, double desccom)
{
    Params p = ratesParams(com);
    p.insert(QStringLiteral("d"), desccom);
    p.insert(QStringLiteral("k"), proposal);
    auto r = db.exec(QStringLiteral("UPDATE seguros SET com1 = :c1, com2 = :c2, com3 = :c3, com4 = :c4, "
                                    "com5 = :c5, com6 = :c6, desccom = :d WHERE codigo = :k"),
                     p);
    if (!r)
        return r.error();
    return {};
}

Result<Rows> searchProposalRates(Db& db, RateSearch by, const QString& text)
{
    QString cond;
    Params p;
    // Proposta matches exactly; seller nickname and insured name match anywhere inside, so an
    // empty text with Vendedor becomes '%%' and matches every non-null nickname.
    switch (by) {
    case RateSearch::Proposta:
        cond = QStringLiteral(" AND S.proposta = :t");
        p.insert(QStringLiteral("t"), text.trimmed());
        break;
    case RateSearch::Vendedor:
        cond = QStringLiteral(" AND V.apelido LIKE :t");
        p.insert(QStringLiteral("t"), QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
        break;
    case RateSearch::Nome:
        cond = QStringLiteral(" AND F.nome LIKE :t");
        p.insert(QStringLiteral("t"), QLatin1Char('%') + text.trimmed() + QLatin1Char('%'));
        break;
    }
    // Comma joins act as inner joins: a proposal whose seller, insurer, product or insured has no
    // matching row is left out.
    return db.select(
        QStringLiteral("SELECT S.codigo, S.proposta, S.vlrcomissionado, V.apelido, C.fantasia, "
                       "P.nome, F.nome AS nomesegurado, S.com1, S.com2, S.com3, S.com4, S.com5, "
                       "S.com6, S.desccom FROM seguros S, fornecedores V, clientes C, produtos P, "
                       "seguros_clientes F WHERE S.vendedor = V.codigo AND S.seguradora = C.codigo "
                       "AND S.produto = P.codigo AND S.segurado = F.codigo")
            + cond + QStringLiteral(" ORDER BY S.proposta"),
        p);
}

Result<qint64> fillDefaultPmeRates(Db& db)
{
    // One statement over the fixed table of insurer defaults; other insurers stay as they are.
    return db.exec(QStringLiteral(
        "UPDATE seguros SET "
        "com1 = 100, com2 = 50, "
        "com3 = CASE WHEN seguradora = 2 THEN 50 WHEN seguradora IN (3, 4, 12) THEN 30 ELSE 0 END "
        "WHERE tipo = '01' AND com1 IS NULL AND seguradora IN (2, 3, 4, 9, 11, 12)"));
}

Result<qint64> fillCommissionDiscounts(Db& db)
{
    // Type '01' takes the insurer's taxaPME and '02' its taxaInd, with a non-positive rate stored
    // as 0: with taxaPME 5 and taxaInd 0, a '01' proposal gets 5 and a '02' proposal gets 0.
    // Insurers with neither rate positive are skipped.
    return db.exec(QStringLiteral(
        "UPDATE seguros S JOIN clientes C ON C.codigo = S.seguradora SET "
        "S.desccom = CASE WHEN S.tipo = '01' THEN IF(C.taxaPME > 0, C.taxaPME, 0) "
        "ELSE IF(C.taxaInd > 0, C.taxaInd, 0) END "
        "WHERE S.tipo IN ('01', '02') AND (C.taxaPME > 0 OR C.taxaInd > 0)"));
}

} // namespace arvo
