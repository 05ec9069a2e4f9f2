#include "commissions/CommissionReconciliation.h"

#include "commissions/StatementImport.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace arvo {

namespace {

// The history is read from its own indexes first (STRAIGHT_JOIN, FORCE INDEX): importacoes is
// small, and a plan starting from it walks every row a run recorded, which grows with each run.

/// Joined to a receivable `%1`: the history row saying an import run (not undone) wrote it;
/// NULL codigo when none did. A join rather than EXISTS, so the server looks each receivable up
/// instead of gathering every row the imports ever wrote.
const char* kWrittenJoin =
    "LEFT JOIN (importacoes_alteracoes %2 STRAIGHT_JOIN importacoes %2I ON %2I.codigo = %2.importacao AND "
    "%2I.situacao <> 'D') ON %2.tabela = 'docreceber' AND %2.chave = %1 AND %2.operacao = 'I'";
/// A receivable row an import run wrote (and that no undo took back).
const char* kWrittenByImport =
    "EXISTS (SELECT 1 FROM importacoes_alteracoes WA STRAIGHT_JOIN importacoes WI ON WI.codigo = "
    "WA.importacao AND WI.situacao <> 'D' WHERE WA.tabela = 'docreceber' AND WA.chave = %1 AND "
    "WA.operacao = 'I')";
/// A settled row an import wrote before the history existed: issued, due and paid on the
/// statement's payment date, with the statement's file as origin.
const char* kOldImportRow = "(%1.docorigem IS NOT NULL AND %1.emissao = %1.vencto AND %1.pgto = "
                            "%1.vencto)";
/// The newest import run (not undone) that wrote or changed a receivable.
const char* kRunOf = "(SELECT MAX(RA.importacao) FROM importacoes_alteracoes RA STRAIGHT_JOIN importacoes RI "
                     "ON RI.codigo = RA.importacao AND RI.situacao <> 'D' WHERE RA.tabela = "
                     "'docreceber' AND RA.chave = %1)";
/// The other settled receivables of the same insurer, document and installment as `%1`
/// (columns %2, %3, %4): the rows the imports wrote in place of an expected one.
const char* kPaidJoin = "LEFT JOIN docreceber P ON P.cliente = %2 AND P.doc = %3 AND P.parc = %4 "
                        "AND P.cod <> %1 AND P.pgto IS NOT NULL";

/// `select` with its EXISTS tests run for each row, on the rows' indexes: left to itself the
/// server gathers the whole set an EXISTS could match (every receivable, every row the
/// history holds) once per query, which grows with the years instead of with the month.
QString eachRow(const QString& select)
{
    return QStringLiteral("SET STATEMENT optimizer_switch = 'exists_to_in=off' FOR ") + select;
}

QString writtenJoin(const QString& key, const QString& alias)
{
    return QString::fromLatin1(kWrittenJoin).arg(key, alias);
}

QString writtenByImport(const QString& key)
{
    return QString::fromLatin1(kWrittenByImport).arg(key);
}

QString runOf(const QString& key)
{
    return QString::fromLatin1(kRunOf).arg(key);
}

QString identity(const QVariant& insurer, const QString& doc, const QVariant& installment)
{
    return QStringLiteral("%1|%2|%3").arg(insurer.toInt()).arg(doc.trimmed().toUpper()).arg(installment.toInt());
}

QString joinInts(const QList<int>& values)
{
    QStringList out;
    for (int v : values)
        out << QString::number(v);
    return out.join(QLatin1Char(','));
}

struct Month
{
    QDate first;
    QDate last;
};

/// An expected receivable with what was received for it: on itself when settled in place, and
/// on every other settled row of its installment.
struct Expected
{
    int cod = 0; ///< docreceber.cod; negative for a row an import replaced
    ReconciliationLine line;
};

/// Adds rows of (key, cliente, fantasia, doc, parc, producao, vencto, liquido, received, run,
/// p_valor, p_run) to the expected receivables: one receivable per key, repeated once for each
/// other settled row of its installment (p_valor, p_run; NULL when there is none). Read by
/// position: a month has tens of thousands of them.
void addExpected(QList<Expected>& out, const Rows& rows)
{
    for (const Row& r : rows) {
        const QVariantList& v = r.values();
        const int key = v[0].toInt();
        if (out.isEmpty() || out.last().cod != key) {
            ReconciliationLine l;
            l.insurer = v[1].toInt();
            l.insurerName = v[2].toString();
            l.doc = v[3].toString();
            l.installment = v[4].toInt();
            l.proposal = v[5].toInt();
            l.due = v[6].toDate();
            l.expected = v[7].toDouble();
            l.received = v[8].toDouble();
            l.importRun = v[9].toInt();
            out << Expected{key, l};
        }
        if (v[10].isNull())
            continue;
        ReconciliationLine& l = out.last().line;
        l.received += v[10].toDouble();
        l.importRun = std::max(l.importRun, v[11].toInt());
    }
}

/// The receivables expected in the month, each with what was received for it: those still
/// there, and those a statement import replaced (as the history keeps them, keyed by their
/// negated cod: gone from docreceber, no other row can be one of them). In cod order, the rows
/// still there first.
Result<QList<Expected>> expectedReceivables(Db& db, const Month& m, const ReconciliationRequest& req)
{
    QList<Expected> out;
    Params params{{QStringLiteral("a"), m.first}, {QStringLiteral("b"), m.last}};
    QString filter;
    QString replacedFilter;
    if (req.insurer) {
        params.insert(QStringLiteral("i"), *req.insurer);
        filter = QStringLiteral(" AND D.cliente = :i");
        replacedFilter = QStringLiteral(" AND R.cliente = :i");
    }
    // Settled in place: what it received, and the import that settled it.
    auto present = db.select(
        QStringLiteral("SELECT D.cod, D.cliente, C.fantasia, D.doc, D.parc, D.producao, D.vencto, "
                       "D.liquido, IF(D.pgto <> '0000-00-00', D.valorpago, NULL), IF(D.pgto <> "
                       "'0000-00-00', %1, NULL), P.valorpago, %2 FROM docreceber D FORCE INDEX "
                       "(ix_docreceber_vencto) LEFT JOIN "
                       "clientes C ON C.codigo = D.cliente %3 %4 WHERE D.vencto BETWEEN :a AND :b%5 "
                       "AND W.codigo IS NULL AND NOT %6 ORDER BY D.cod")
            .arg(runOf(QStringLiteral("D.cod")), runOf(QStringLiteral("P.cod")),
                 writtenJoin(QStringLiteral("D.cod"), QStringLiteral("W")),
                 QString::fromLatin1(kPaidJoin)
                     .arg(QStringLiteral("D.cod"), QStringLiteral("D.cliente"),
                          QStringLiteral("D.doc"), QStringLiteral("D.parc")),
                 filter, QString::fromLatin1(kOldImportRow).arg(QStringLiteral("D"))),
        params);
    if (!present)
        return present.error();
    addExpected(out, *present);

    // Replaced by an import: the row as it was before, in the history; the run that replaced it.
    auto replaced = db.select(eachRow(
        QStringLiteral("SELECT -A.chave, R.cliente, C.fantasia, R.doc, R.parc, "
                       "JSON_VALUE(A.antes, '$.producao'), R.vencto, JSON_VALUE(A.antes, "
                       "'$.liquido'), NULL, A.importacao, P.valorpago, %1 FROM importacoes_receber "
                       "R FORCE INDEX (ix_importacoes_receber_vencto) STRAIGHT_JOIN "
                       "importacoes_alteracoes A ON A.codigo = R.alteracao STRAIGHT_JOIN "
                       "importacoes I ON I.codigo = A.importacao AND I.situacao <> 'D' LEFT JOIN "
                       "clientes C ON C.codigo = R.cliente %2 %3 "
                       "WHERE R.vencto BETWEEN :a AND :b AND A.tabela = 'docreceber' AND "
                       "A.operacao = 'E'%4 AND W.codigo IS NULL AND NOT EXISTS (SELECT 1 FROM "
                       "docreceber D WHERE D.cod = A.chave) AND NOT (JSON_VALUE(A.antes, "
                       "'$.docorigem') IS NOT NULL AND JSON_VALUE(A.antes, '$.emissao') = "
                       "R.vencto AND JSON_VALUE(A.antes, '$.pgto') = R.vencto) "
                       "ORDER BY A.chave")
            .arg(runOf(QStringLiteral("P.cod")),
                 writtenJoin(QStringLiteral("A.chave"), QStringLiteral("W")),
                 QString::fromLatin1(kPaidJoin)
                     .arg(QStringLiteral("A.chave"), QStringLiteral("R.cliente"),
                          QStringLiteral("R.doc"), QStringLiteral("R.parc")),
                 replacedFilter)),
        params);
    if (!replaced)
        return replaced.error();
    addExpected(out, *replaced);
    return out;
}

} // namespace

QString reconciliationStatusText(ReconciliationStatus status)
{
    switch (status) {
    case ReconciliationStatus::Received:
        return QStringLiteral("Recebido");
    case ReconciliationStatus::Underpaid:
        return QStringLiteral("Recebido a menor");
    case ReconciliationStatus::NotReceived:
        return QStringLiteral("Não recebido");
    case ReconciliationStatus::Open:
        return QStringLiteral("A vencer");
    case ReconciliationStatus::Unexpected:
        return QStringLiteral("Não esperado");
    }
    return {};
}

Result<Reconciliation> reconcileCommissions(Db& db, const ReconciliationRequest& req)
{
    if (!req.month.isValid())
        return Error{QStringLiteral("Informe o mês da conciliação."), {}};
    const Month m{QDate(req.month.year(), req.month.month(), 1),
                  QDate(req.month.year(), req.month.month(), 1).addMonths(1).addDays(-1)};
    const QDate today = req.today.isValid() ? req.today : QDate::currentDate();

    auto found = expectedReceivables(db, m, req);
    if (!found)
        return found.error();
    QList<ReconciliationLine> expected;
    QSet<QString> byIdentity;
    for (const Expected& e : *found) {
        const QString id = identity(e.line.insurer, e.line.doc, e.line.installment);
        if (byIdentity.contains(id))
            continue;
        byIdentity.insert(id);
        expected << e.line;
    }
    for (ReconciliationLine& l : expected) {
        l.difference = l.expected - l.received;
        if (l.received > 0 && l.difference <= req.tolerance + 1e-9)
            l.status = ReconciliationStatus::Received;
        else if (l.received > 0)
            l.status = ReconciliationStatus::Underpaid;
        else
            l.status = l.due < today ? ReconciliationStatus::NotReceived : ReconciliationStatus::Open;
    }

    Reconciliation out;
    out.lines = expected;

    // The month's imports: their unmatched lines, and what they paid with nothing expected.
    auto runs = db.select(QStringLiteral("SELECT codigo, seguradora FROM importacoes WHERE situacao "
                                         "<> 'D' AND data_pgto BETWEEN :a AND :b"),
                          {{QStringLiteral("a"), m.first}, {QStringLiteral("b"), m.last}});
    if (!runs)
        return runs.error();
    QList<int> runIds;
    QSet<int> covered;
    for (const Row& r : *runs) {
        runIds << r["codigo"].toInt();
        if (r["seguradora"].toInt() > 0)
            covered.insert(r["seguradora"].toInt());
    }
    if (!runIds.isEmpty()) {
        const QString in = joinInts(runIds);
        auto matched = db.select(QStringLiteral("SELECT DISTINCT S.seguradora FROM importacoes_linhas "
                                                "L JOIN seguros S ON S.codigo = L.producao WHERE "
                                                "L.importacao IN (%1)")
                                     .arg(in));
        if (!matched)
            return matched.error();
        for (const Row& r : *matched)
            covered.insert(r.value(0).toInt());

        Params params;
        QString filter;
        if (req.insurer) {
            params.insert(QStringLiteral("i"), *req.insurer);
            filter = QStringLiteral(" AND (I.seguradora = :i OR I.seguradora IS NULL)");
        }
        auto unmatched = db.select(
            QStringLiteral("SELECT L.importacao, L.linha, L.apolice, L.parcela, L.valor_doc, "
                           "I.seguradora, I.origem FROM importacoes_linhas L JOIN importacoes I ON "
                           "I.codigo = L.importacao WHERE L.importacao IN (%1) AND L.resultado = :m%2 "
                           "ORDER BY L.importacao, L.linha")
                .arg(in, filter),
            [&] {
                Params p = params;
                p.insert(QStringLiteral("m"), kNotFound);
                return p;
            }());
        if (!unmatched)
            return unmatched.error();
        for (const Row& r : *unmatched) {
            ReconciliationLine l;
            l.status = ReconciliationStatus::Unexpected;
            l.insurer = r["seguradora"].toInt();
            l.insurerName = r["origem"].toString();
            l.doc = r["apolice"].toString();
            l.installment = r["parcela"].toInt();
            l.received = r["valor_doc"].toDouble();
            l.difference = -l.received;
            l.importRun = r["importacao"].toInt();
            l.sheetRow = r["linha"].toInt();
            out.lines << l;
        }

        // Installments the imports paid that no receivable expected: no other receivable of
        // the installment that no import wrote, and none that an import replaced.
        filter = req.insurer ? QStringLiteral(" AND D.cliente = :i") : QString();
        auto written = db.select(eachRow(
            QStringLiteral("SELECT D.cod, D.cliente, C.fantasia, D.doc, D.parc, D.producao, "
                           "D.valorpago, A.importacao FROM importacoes_alteracoes A FORCE INDEX "
                           "(ix_importacoes_alteracoes_linha) STRAIGHT_JOIN docreceber D "
                           "ON D.cod = A.chave LEFT JOIN clientes C ON C.codigo = D.cliente WHERE "
                           "A.importacao IN (%1) AND A.tabela = 'docreceber' AND A.operacao = 'I'%2 "
                           "AND NOT EXISTS (SELECT 1 FROM docreceber X WHERE X.cliente = D.cliente "
                           "AND X.doc = D.doc AND X.parc = D.parc AND X.cod <> D.cod AND NOT %3 AND "
                           "NOT %4) AND NOT EXISTS (SELECT 1 FROM importacoes_receber RB FORCE "
                           "INDEX (ix_importacoes_receber_chave) STRAIGHT_JOIN "
                           "importacoes_alteracoes B ON B.codigo = RB.alteracao STRAIGHT_JOIN "
                           "importacoes BI ON BI.codigo = B.importacao AND BI.situacao <> 'D' WHERE "
                           "RB.cliente = D.cliente AND RB.doc = D.doc AND RB.parc = D.parc AND "
                           "B.tabela = 'docreceber' AND B.operacao = 'E' "
                           "AND NOT %5) ORDER BY D.cod")
                .arg(in, filter, writtenByImport(QStringLiteral("X.cod")),
                     QString::fromLatin1(kOldImportRow).arg(QStringLiteral("X")),
                     writtenByImport(QStringLiteral("B.chave")))),
            params);
        if (!written)
            return written.error();
        for (const Row& r : *written) {
            const QString id = identity(r["cliente"], r["doc"].toString(), r["parc"]);
            if (byIdentity.contains(id))
                continue;
            ReconciliationLine l;
            l.status = ReconciliationStatus::Unexpected;
            l.insurer = r["cliente"].toInt();
            l.insurerName = r["fantasia"].toString();
            l.doc = r["doc"].toString();
            l.installment = r["parc"].toInt();
            l.proposal = r["producao"].toInt();
            l.received = r["valorpago"].toDouble();
            l.difference = -l.received;
            l.importRun = r["importacao"].toInt();
            out.lines << l;
        }
    }

    std::stable_sort(out.lines.begin(), out.lines.end(),
                     [](const ReconciliationLine& a, const ReconciliationLine& b) {
        if (a.insurerName != b.insurerName)
            return a.insurerName < b.insurerName;
        if (a.status != b.status)
            return a.status < b.status;
        if (a.doc != b.doc)
            return a.doc < b.doc;
        return a.installment < b.installment;
    });

    QMap<QString, ReconciliationTotals> totals;
    QMap<QString, bool> missing;
    out.office.name = QStringLiteral("Total do escritório");
    for (const ReconciliationLine& l : out.lines) {
        ReconciliationTotals& t = totals[l.insurerName];
        t.insurer = l.insurer;
        t.name = l.insurerName;
        for (ReconciliationTotals* s : {&t, &out.office}) {
            s->expected += l.expected;
            s->received += l.received;
            if (l.status != ReconciliationStatus::Unexpected)
                s->difference += l.difference;
            s->counts[int(l.status)] += 1;
        }
        if (l.status != ReconciliationStatus::Unexpected && !covered.contains(l.insurer))
            missing.insert(l.insurerName, true);
    }
    out.insurers = totals.values();
    out.missingStatements = missing.keys();
    return out;
}

} // namespace arvo
