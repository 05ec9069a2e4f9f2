/*
 * Keeps the documents to receive (docreceber): it reads, checks, inserts, changes and deletes
 * single documents, each write paired with an audit row under "DOC. RECEBER" in one transaction.
 * It also runs batch maintenance over the consulted rows or over a ReceivableFilter. That
 * maintenance deletes consulted rows, drops open copies of paid installments and removes documents
 * whose proposal is missing or cancelled. It also links documents to proposals in seguros. A last
 * group loads what the screen needs at opening, stores the tax rate and reads an operator's
 * finance level.
 */
#include "finance/Receivables.h"

#include "finance/Settlement.h"

#include <QSet>

namespace arvo {

namespace {

// The routine name written on every document audit row here.
const QString kRotina = QStringLiteral("DOC. RECEBER");

// A missing amount binds as a null QVariant, so the column gets SQL NULL rather than 0.
QVariant optionalMoney(const std::optional<double>& v)
{
    return v ? QVariant(*v) : QVariant();
}

// A NULL column becomes nullopt, so an unset amount stays distinct from a stored 0.
std::optional<double> moneyOf(const QVariant& v)
{
    return v.isNull() ? std::nullopt : std::optional<double>(v.toDouble());
}

// Shared by insert and update: doc and nf are cut to 20 characters, and a missing insurer binds as
// NULL.
Params documentParams(const ReceivableInput& in)
{
    return {{QStringLiteral("cliente"), in.cliente ? QVariant(*in.cliente) : QVariant()},
            {QStringLiteral("doc"), in.doc.left(20)},
            {QStringLiteral("emissao"), in.emissao},
            {QStringLiteral("vencto"), in.vencto},
            {QStringLiteral("valor"), in.valor},
            {QStringLiteral("liquido"), optionalMoney(in.liquido)},
            {QStringLiteral("nf"), in.nf.left(20)}};
}

// The insurer's name is looked up only when an insurer is set, and a failed lookup aborts the
// write. The audit row stores the insurer code and net value, each 0 when absent.
Result<AuditEntry> documentAudit(Db& db, const ReceivableInput& in, const QString& operacao,
                                 const QString& user, const AuditStamp& stamp)
{
    QString name;
    if (in.cliente) {
        auto n = partyName(db, DocumentKind::receivable(), *in.cliente);
        if (!n)
            return n.error();
        name = *n;
    }
    return AuditEntry{stamp, user, kRotina, operacao, documentHistory(in.doc, name, in.nf),
                      in.cliente.value_or(0), in.liquido.value_or(0), {}};
}

} // namespace

QString dueAndValueRequiredMessage()
{
    return QStringLiteral("Preenchimento do Vencimento e Valor Obrigatório");
}

Result<std::optional<ReceivableView>> loadReceivable(Db& db, qint64 cod)
{
    // Every join is LEFT, so a document with no insurer, account or proposal still loads, just
    // with empty names.
    auto found = db.selectOne(
        QStringLiteral("SELECT D.cod, D.cliente, C.nome AS cnome, D.doc, D.docorigem, D.nf, "
                       "D.emissao, D.vencto, D.pgto, D.valor, D.liquido, D.valorpago, D.conta, "
                       "CC.descricao AS contanome, D.planoconta, D.parc, D.producao, "
                       "SC.nome AS segurado, FV.apelido AS vendedor, FP.fantasia AS repasse, "
                       "A.nome AS adm "
                       "FROM docreceber D LEFT JOIN clientes C ON C.codigo = D.cliente "
                       "LEFT JOIN contascorrente CC ON CC.conta = D.conta "
                       "LEFT JOIN seguros S ON S.codigo = D.producao "
                       "LEFT JOIN seguros_clientes SC ON SC.codigo = S.segurado "
                       "LEFT JOIN fornecedores FV ON FV.codigo = S.vendedor "
                       "LEFT JOIN fornecedores FP ON FP.codigo = S.produtor "
                       "LEFT JOIN adma A ON A.codigo = S.administradora WHERE D.cod = :cod"),
        {{QStringLiteral("cod"), cod}});
    if (!found)
        return found.error();
    if (!found->has_value())
        return std::optional<ReceivableView>();
    const Row& r = **found;
    ReceivableView v;
    v.cod = r.value(QStringLiteral("cod")).toLongLong();
    // A NULL insurer reads as 0; producao below stays unset when NULL.
    v.cliente = r.value(QStringLiteral("cliente")).toLongLong();
    v.clienteNome = r.value(QStringLiteral("cnome")).toString();
    v.doc = r.value(QStringLiteral("doc")).toString();
    v.docorigem = r.value(QStringLiteral("docorigem")).toString();
    v.nf = r.value(QStringLiteral("nf")).toString();
    v.emissao = r.value(QStringLiteral("emissao")).toDate();
    v.vencto = r.value(QStringLiteral("vencto")).toDate();
    v.pgto = r.value(QStringLiteral("pgto")).toDate();
    v.valor = moneyOf(r.value(QStringLiteral("valor")));
    v.liquido = moneyOf(r.value(QStringLiteral("liquido")));
    v.valorpago = moneyOf(r.value(QStringLiteral("valorpago")));
    v.conta = r.value(QStringLiteral("conta")).toString();
    v.contaNome = r.value(QStringLiteral("contanome")).toString();
    v.planoconta = r.value(QStringLiteral("planoconta")).toString();
    v.parc = r.value(QStringLiteral("parc")).toInt();
    if (!r.value(QStringLiteral("producao")).isNull())
        v.producao = r.value(QStringLiteral("producao")).toLongLong();
    v.segurado = r.value(QStringLiteral("segurado")).toString();
    v.vendedor = r.value(QStringLiteral("vendedor")).toString();
    v.repasse = r.value(QStringLiteral("repasse")).toString();
    v.adm = r.value(QStringLiteral("adm")).toString();
    return std::optional<ReceivableView>(std::move(v));
}

Result<bool> receivableExists(Db& db, const QString& doc, std::optional<qint64> cliente)
{
    // The null-safe `<=>` lets a missing insurer match documents stored with a NULL cliente, which
    // plain `=` never matches.
    auto hit = db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = :doc "
                                        "AND cliente <=> :cliente"),
                         {{QStringLiteral("doc"), doc},
                          {QStringLiteral("cliente"), cliente ? QVariant(*cliente) : QVariant()}});
    if (!hit)
        return hit.error();
    return hit->toLongLong() > 0;
}

Result<qint64> insertReceivable(Db& db, const ReceivableInput& in, const QString& user,
                                const AuditStamp& stamp)
{
    // A missing due date is refused before any transaction is opened.
    if (!in.vencto.isValid())
        return Error{dueAndValueRequiredMessage(), {}};
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    Params p = documentParams(in);
    p.insert(QStringLiteral("empresa"), in.empresa);
    p.insert(QStringLiteral("parc"), in.parc ? QVariant(*in.parc) : QVariant());
    // A manual document is of type "OU" (other), as every other writer stores it.
    auto added = db.exec(QStringLiteral("INSERT INTO docreceber (empresa, cliente, tipo, doc, "
                                        "emissao, vencto, valor, liquido, nf, parc) VALUES "
                                        "(:empresa, :cliente, 'OU', :doc, :emissao, :vencto, "
                                        ":valor, :liquido, :nf, :parc)"),
                         p);
    if (!added)
        return added.error();
    // The new code is read right after the insert, on the same connection and inside the same
    // transaction.
    auto id = db.lastInsertId();
    if (!id)
        return id.error();
    auto audit = documentAudit(db, in, QStringLiteral("I"), user, stamp);
    if (!audit)
        return audit.error();
    if (auto st = writeAudit(db, *audit); !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return *id;
}

Status updateReceivable(Db& db, qint64 cod, const ReceivableInput& in, const QString& user,
                        const AuditStamp& stamp)
{
    if (!in.vencto.isValid())
        return Error{dueAndValueRequiredMessage(), {}};
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Unlike the insert, the audit row here is written before the change; both still commit
    // together.
    auto audit = documentAudit(db, in, QStringLiteral("A"), user, stamp);
    if (!audit)
        return audit.error();
    if (auto st = writeAudit(db, *audit); !st)
        return st;
    Params p = documentParams(in);
    p.insert(QStringLiteral("cod"), cod);
    // An absent net value is written as 0 on update, while the insert stores NULL. The update
    // leaves empresa, tipo and parc untouched.
    if (!in.liquido)
        p.insert(QStringLiteral("liquido"), 0.0);
    auto changed = db.exec(QStringLiteral("UPDATE docreceber SET cliente = :cliente, doc = :doc, "
                                          "emissao = :emissao, vencto = :vencto, valor = :valor, "
                                          "liquido = :liquido, nf = :nf WHERE cod = :cod"),
                           p);
    if (!changed)
        return changed.error();
    return tx.commit();
}

Status deleteReceivable(Db& db, qint64 cod, const QString& reason, const QString& user,
                        const AuditStamp& stamp)
{
    // The document is read before the transaction so its audit row can name the deleted doc,
    // insurer, nf and net value; a missing code is refused.
    auto view = loadReceivable(db, cod);
    if (!view)
        return view.error();
    if (!view->has_value())
        return Error{QStringLiteral("Documento não encontrado."), {}};
    const ReceivableView& v = **view;
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    if (auto st = writeAudit(db, {stamp, user, kRotina, QStringLiteral("E"),
                                  documentHistory(v.doc, v.clienteNome, v.nf), v.cliente,
                                  v.liquido.value_or(0), reason});
        !st)
        return st;
    // The row itself is removed by the stored procedure sp_d_docsreceber, given the code as d_cod.
    if (auto st = db.call(QStringLiteral("sp_d_docsreceber"), {QStringLiteral("d_cod")},
                          {{QStringLiteral("d_cod"), cod}});
        !st)
        return st;
    return tx.commit();
}

Result<int> deleteConsulted(Db& db, const Rows& consulted, const QString& user,
                            const AuditStamp& stamp)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    QList<AuditEntry> audits;
    QStringList codes;
    // Each consulted row must carry cod, doc and parc. Its audit history is "doc parc", with 0 for
    // insurer and value.
    for (const Row& r : consulted) {
        const QString parc = r.value(QStringLiteral("parc")).toString();
        audits.append({stamp, user, kRotina, QStringLiteral("E"),
                       r.value(QStringLiteral("doc")).toString() + u' ' + parc, 0, 0, {}});
        codes << QString::number(r.value(QStringLiteral("cod")).toLongLong());
    }
    // All audit rows are written before any row is deleted.
    if (auto st = writeAudits(db, audits); !st)
        return st.error();
    int deleted = 0;
    // The codes are whole numbers read from the database; in chunks to keep statements short.
    for (qsizetype i = 0; i < codes.size(); i += 1000) {
        auto done = db.exec(QStringLiteral("DELETE FROM docreceber WHERE cod IN (%1)")
                                .arg(codes.mid(i, 1000).join(u',')));
        if (!done)
            return done.error();
        deleted += int(*done);
    }
    if (auto st = tx.commit(); !st)
        return st.error();
    return deleted;
}

Result<int> processPaidInstallments(Db& db, const ReceivableFilter& f, const Progress& progress)
{
    // D is the open copy and P a paid row of the same insurer, document and installment with
    // another code. Only a D without nf is deleted, and the filters narrow P, not D.
    QString sql = QStringLiteral(
        "DELETE D FROM docreceber D JOIN docreceber P ON P.cliente = D.cliente AND P.doc = D.doc "
        "AND P.parc = D.parc AND P.cod <> D.cod WHERE P.pgto IS NOT NULL AND D.pgto IS NULL "
        "AND (D.nf = '' OR D.nf IS NULL)");
    Params p;
    // A range counts only when both ends are valid; a one-sided range is ignored.
    if (f.issuedFrom.isValid() && f.issuedTo.isValid()) {
        sql += QStringLiteral(" AND P.emissao BETWEEN :e1 AND :e2");
        p.insert(QStringLiteral("e1"), f.issuedFrom);
        p.insert(QStringLiteral("e2"), f.issuedTo);
    }
    if (f.dueFrom.isValid() && f.dueTo.isValid()) {
        sql += QStringLiteral(" AND P.vencto BETWEEN :v1 AND :v2");
        p.insert(QStringLiteral("v1"), f.dueFrom);
        p.insert(QStringLiteral("v2"), f.dueTo);
    }
    if (f.insurer) {
        sql += QStringLiteral(" AND P.cliente = :cliente");
        p.insert(QStringLiteral("cliente"), *f.insurer);
    }
    // Progress is reported only as 0 of 1 and 1 of 1 around the single statement.
    reportProgress(progress, 0, 1, QStringLiteral("Processando parcelas pagas"));
    auto done = db.exec(sql, p);
    if (!done)
        return done.error();
    reportProgress(progress, 1, 1, QStringLiteral("Processando parcelas pagas"));
    return int(*done);
}

Result<int> deleteWithoutProposal(Db& db, const Rows& consulted, const Progress& progress)
{
    // Collects each insurer and document pair once, in first-seen order. The key joins them with
    // the unit separator \x1f so that insurer 1 with doc "23" and insurer 12 with doc "3" stay
    // apart.
    QList<QPair<qint64, QString>> pairs;
    QSet<QString> seen;
    for (const Row& r : consulted) {
        const qint64 cliente = r.value(QStringLiteral("cliente")).toLongLong();
        const QString doc = r.value(QStringLiteral("doc")).toString();
        if (!seen.contains(QString::number(cliente) + u'\x1f' + doc)) {
            seen.insert(QString::number(cliente) + u'\x1f' + doc);
            pairs.append({cliente, doc});
        }
    }
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // The three statements are prepared once and reused for every pair inside one transaction.
    auto find = db.prepare(QStringLiteral("SELECT status_prop FROM seguros WHERE seguradora = "
                                          ":c AND proposta = :d ORDER BY codigo LIMIT 1"));
    auto dropOpen = db.prepare(QStringLiteral("DELETE FROM docreceber WHERE cliente = :c AND "
                                              "doc = :d AND pgto IS NULL"));
    auto dropAll = db.prepare(QStringLiteral("DELETE FROM docreceber WHERE cliente = :c AND doc = :d"));
    if (!find)
        return find.error();
    if (!dropOpen)
        return dropOpen.error();
    if (!dropAll)
        return dropAll.error();
    int deleted = 0;
    qint64 step = 0;
    for (const auto& [cliente, doc] : pairs) {
        reportProgress(progress, step++, pairs.size(), doc);
        const Params key{{QStringLiteral("c"), cliente}, {QStringLiteral("d"), doc}};
        // Takes the status of the proposal with the lowest codigo whose insurer and proposal
        // number match the pair.
        auto proposal = find->select(key);
        if (!proposal)
            return proposal.error();
        Result<qint64> done = qint64(0);
        // No proposal deletes every row of the pair, status 6 deletes only unpaid rows, and any
        // other status deletes nothing, leaving done at 0.
        if (proposal->isEmpty())
            done = dropAll->exec(key);
        else if (proposal->rows.first().value(0).toInt() == 6)
            done = dropOpen->exec(key);
        if (!done)
            return done.error();
        deleted += int(*done);
    }
    reportProgress(progress, pairs.size(), pairs.size(), {});
    if (auto st = tx.commit(); !st)
        return st.error();
    return deleted;
}

Result<int> linkAllToProposals(Db& db, const ReceivableFilter& f)
{
    // Only documents not yet linked (producao NULL) change; each gets the codigo of a seguros row
    // with the same insurer and a proposal number equal to its doc.
    QString sql = QStringLiteral(
        "UPDATE docreceber D JOIN seguros S ON S.seguradora = D.cliente AND S.proposta = D.doc "
        "SET D.producao = S.codigo WHERE D.producao IS NULL");
    Params p;
    if (f.issuedFrom.isValid() && f.issuedTo.isValid()) {
        sql += QStringLiteral(" AND D.emissao BETWEEN :e1 AND :e2");
        p.insert(QStringLiteral("e1"), f.issuedFrom);
        p.insert(QStringLiteral("e2"), f.issuedTo);
    }
    if (f.insurer) {
        sql += QStringLiteral(" AND D.cliente = :cliente");
        p.insert(QStringLiteral("cliente"), *f.insurer);
    }
    // The document filter is trimmed before comparison; an all-blank one is left out.
    if (!f.doc.trimmed().isEmpty()) {
        sql += QStringLiteral(" AND D.doc = :doc");
        p.insert(QStringLiteral("doc"), f.doc.trimmed());
    }
    auto done = db.exec(sql, p);
    if (!done)
        return done.error();
    return int(*done);
}

Result<int> linkRowToProposal(Db& db, qint64 cliente, const QString& doc, const QString& policy)
{
    // The lookup and the update are built together, so a given policy narrows both: the proposal
    // by contrato and the documents by nf.
    QString find = QStringLiteral("SELECT codigo FROM seguros WHERE seguradora = :c AND "
                                  "proposta = :d");
    QString change = QStringLiteral("UPDATE docreceber SET producao = :opcao WHERE cliente = :c "
                                    "AND doc = :d");
    Params p{{QStringLiteral("c"), cliente}, {QStringLiteral("d"), doc}};
    if (!policy.trimmed().isEmpty()) {
        find += QStringLiteral(" AND contrato = :nf");
        change += QStringLiteral(" AND nf = :nf");
        p.insert(QStringLiteral("nf"), policy.trimmed());
    }
    // The lowest-codigo proposal wins. A NULL result means no match: nothing is changed and 0 is
    // returned.
    auto code = db.scalar(find + QStringLiteral(" ORDER BY codigo LIMIT 1"), p);
    if (!code)
        return code.error();
    if (code->isNull())
        return 0;
    // Every matching document is set, including ones already linked to another proposal.
    p.insert(QStringLiteral("opcao"), code->toLongLong());
    auto done = db.exec(change, p);
    if (!done)
        return done.error();
    return int(*done);
}

Result<int> linkRowToProduction(Db& db, qint64 cliente, const QString& doc, qint64 producao)
{
    // The proposal's existence is checked first, so a wrong code is refused with its number in the
    // message instead of being stored.
    auto exists = db.scalar(QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo = :p"),
                            {{QStringLiteral("p"), producao}});
    if (!exists)
        return exists.error();
    if (exists->toLongLong() == 0)
        return Error{QStringLiteral("Produção %1 não cadastrada!").arg(producao), {}};
    auto done = db.exec(QStringLiteral("UPDATE docreceber SET producao = :busca WHERE cliente = "
                                       ":c AND doc = :d"),
                        {{QStringLiteral("busca"), producao},
                         {QStringLiteral("c"), cliente},
                         {QStringLiteral("d"), doc}});
    if (!done)
        return done.error();
    return int(*done);
}

} // namespace arvo

namespace arvo {

Result<ReceivablesScreenStart> startReceivablesScreen(Db& db)
{
    // The cleanup procedure runs before the lists are read, and its failure stops the screen's
    // start.
    if (auto st = db.call(QStringLiteral("sp_d_docscliente0"), {QStringLiteral("d_cliente")},
                          {{QStringLiteral("d_cliente"), 0}});
        !st)
        return st.error();
    ReceivablesScreenStart out;
    auto accounts = db.select(QStringLiteral("SELECT conta, descricao FROM contascorrente "
                                             "ORDER BY descricao"));
    if (!accounts)
        return accounts.error();
    for (const Row& r : *accounts)
        out.accounts.append({r.value(0).toString(), r.value(1).toString()});
    auto adms = db.select(QStringLiteral("SELECT codigo, nome FROM adma WHERE ativo = 'S' "
                                         "ORDER BY nome"));
    if (!adms)
        return adms.error();
    for (const Row& r : *adms)
        out.administrators.append({r.value(0).toLongLong(), r.value(1).toString()});
    // The rate comes from the first parametros row.
    auto rate = db.scalar(QStringLiteral("SELECT percImp FROM parametros LIMIT 1"));
    if (!rate)
        return rate.error();
    out.percImp = rate->toDouble();
    return out;
}

Status savePercImp(Db& db, double rate)
{
    // Has no WHERE clause, so every parametros row gets the rate.
    auto done = db.exec(QStringLiteral("UPDATE parametros SET percImp = :juros"),
                        {{QStringLiteral("juros"), rate}});
    if (!done)
        return done.error();
    return {};
}

Result<QString> financeLevel(Db& db, const QString& user)
{
    // A name with no user gives a null value, which toString turns into an empty level.
    auto level = db.scalar(QStringLiteral("SELECT financeiro FROM usuarios WHERE nome = :n"),
                           {{QStringLiteral("n"), user}});
    if (!level)
        return level.error();
    return level->toString();
}

} // namespace arvo
