#include "commissions/CommissionReconciliation.h"

#include "commissions/StatementImport.h"

#include <QHash>
#include <QMap>
#include <QSet>

#include <algorithm>

namespace arvo {

namespace {

/// A receivable row an import run wrote (and that no undo took back).
const char* kWrittenByImport =
    "EXISTS (SELECT 1 FROM importacoes_alteracoes WA JOIN importacoes WI ON WI.codigo = "
    "WA.importacao AND WI.situacao <> 'D' WHERE WA.tabela = 'docreceber' AND WA.operacao = 'I' "
    "AND WA.chave = %1)";
/// A settled row an import wrote before the history existed: issued, due and paid on the
/// statement's payment date, with the statement's file as origin.
const char* kOldImportRow = "(%1.docorigem IS NOT NULL AND %1.emissao = %1.vencto AND %1.pgto = "
                            "%1.vencto)";
/// The newest import run (not undone) that wrote or changed a receivable.
const char* kRunOf = "(SELECT MAX(RA.importacao) FROM importacoes_alteracoes RA JOIN importacoes RI "
                     "ON RI.codigo = RA.importacao AND RI.situacao <> 'D' WHERE RA.tabela = "
                     "'docreceber' AND RA.chave = %1)";

QString writtenByImport(const QString& key)
{
    return QString::fromLatin1(kWrittenByImport).arg(key);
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

/// A temporary table of (cod, c, d, n) receivable identities, joined on docreceber's own index.
class Identities
{
public:
    explicit Identities(Db& db) : m_db(db) {}
    ~Identities()
    {
        if (m_made)
            (void)m_db.execRaw(QStringLiteral("DROP TEMPORARY TABLE IF EXISTS arvo_conc_identidades"));
    }
    Identities(const Identities&) = delete;
    Identities& operator=(const Identities&) = delete;

    Status fill(const QList<ReconciliationLine>& lines, const QList<int>& codes)
    {
        for (const char* sql :
             {"DROP TEMPORARY TABLE IF EXISTS arvo_conc_identidades",
              "CREATE TEMPORARY TABLE arvo_conc_identidades (cod INT, c INT, d VARCHAR(20), n INT, "
              "KEY (c, d, n)) ENGINE=MEMORY"}) {
            if (auto st = m_db.execRaw(QString::fromLatin1(sql)); !st)
                return st;
            m_made = true;
        }
        constexpr qsizetype chunk = 1000;
        for (qsizetype from = 0; from < lines.size(); from += chunk) {
            QStringList values;
            for (qsizetype i = from; i < std::min(lines.size(), from + chunk); ++i)
                values << QStringLiteral("(%1,%2,%3,%4)")
                              .arg(codes[i])
                              .arg(lines[i].insurer)
                              .arg(m_db.quote(lines[i].doc.left(20)))
                              .arg(lines[i].installment);
            if (auto st = m_db.execRaw(QStringLiteral("INSERT INTO arvo_conc_identidades VALUES ") +
                                       values.join(QLatin1Char(',')));
                !st)
                return st;
        }
        return {};
    }

private:
    Db& m_db;
    bool m_made = false;
};

struct Month
{
    QDate first;
    QDate last;
};

/// The receivables expected in the month: those still there, and those a statement import
/// replaced. Each carries what was received on itself; the key is the receivable's cod.
Result<QList<std::pair<int, ReconciliationLine>>> expectedReceivables(Db& db, const Month& m,
                                                                      const ReconciliationRequest& req)
{
    QList<std::pair<int, ReconciliationLine>> out;
    Params params{{QStringLiteral("a"), m.first}, {QStringLiteral("b"), m.last}};
    QString filter;
    if (req.insurer) {
        params.insert(QStringLiteral("i"), *req.insurer);
        filter = QStringLiteral(" AND D.cliente = :i");
    }
    auto present = db.select(
        QStringLiteral("SELECT D.cod, D.cliente, C.fantasia, D.doc, D.parc, D.producao, D.vencto, "
                       "D.liquido, D.pgto, D.valorpago, %1 AS run FROM docreceber D LEFT JOIN "
                       "clientes C ON C.codigo = D.cliente WHERE D.vencto BETWEEN :a AND :b%2 AND "
                       "NOT %3 AND NOT %4")
            .arg(QString::fromLatin1(kRunOf).arg(QStringLiteral("D.cod")), filter,
                 writtenByImport(QStringLiteral("D.cod")),
                 QString::fromLatin1(kOldImportRow).arg(QStringLiteral("D"))),
        params);
    if (!present)
        return present.error();
    for (const Row& r : *present) {
        ReconciliationLine l;
        l.insurer = r["cliente"].toInt();
        l.insurerName = r["fantasia"].toString();
        l.doc = r["doc"].toString();
        l.installment = r["parc"].toInt();
        l.proposal = r["producao"].toInt();
        l.due = r["vencto"].toDate();
        l.expected = r["liquido"].toDouble();
        if (!r["pgto"].isNull() && r["pgto"].toDate().isValid()) {
            l.received = r["valorpago"].toDouble();
            l.importRun = r["run"].toInt();
        }
        out << std::pair{r["cod"].toInt(), l};
    }

    // Replaced by an import: the row as it was before, in the history.
    Params json{{QStringLiteral("a"), m.first.toString(Qt::ISODate)},
                {QStringLiteral("b"), m.last.toString(Qt::ISODate)}};
    QString jsonFilter;
    if (req.insurer) {
        json.insert(QStringLiteral("i"), *req.insurer);
        jsonFilter = QStringLiteral(" AND JSON_VALUE(A.antes, '$.cliente') = :i");
    }
    auto replaced = db.select(
        QStringLiteral("SELECT A.chave, A.importacao, C.fantasia, JSON_VALUE(A.antes, '$.cliente') "
                       "AS cliente, JSON_VALUE(A.antes, '$.doc') AS doc, JSON_VALUE(A.antes, "
                       "'$.parc') AS parc, JSON_VALUE(A.antes, '$.producao') AS producao, "
                       "JSON_VALUE(A.antes, '$.vencto') AS vencto, JSON_VALUE(A.antes, '$.liquido') "
                       "AS liquido, JSON_VALUE(A.antes, '$.emissao') AS emissao, JSON_VALUE(A.antes, "
                       "'$.pgto') AS pgto, JSON_VALUE(A.antes, '$.docorigem') AS docorigem FROM "
                       "importacoes_alteracoes A JOIN importacoes I ON I.codigo = A.importacao AND "
                       "I.situacao <> 'D' LEFT JOIN clientes C ON C.codigo = JSON_VALUE(A.antes, "
                       "'$.cliente') WHERE A.tabela = 'docreceber' AND A.operacao = 'E' AND "
                       "JSON_VALUE(A.antes, '$.vencto') BETWEEN :a AND :b%1 AND NOT EXISTS (SELECT 1 "
                       "FROM docreceber D WHERE D.cod = A.chave) AND NOT %2 ORDER BY A.chave")
            .arg(jsonFilter, writtenByImport(QStringLiteral("A.chave"))),
        json);
    if (!replaced)
        return replaced.error();
    QSet<int> seen;
    for (const Row& r : *replaced) {
        const int cod = r["chave"].toInt();
        const QString due = r["vencto"].toString();
        if (seen.contains(cod) ||
            (!r["docorigem"].isNull() && r["emissao"].toString() == due && r["pgto"].toString() == due))
            continue;
        seen.insert(cod);
        ReconciliationLine l;
        l.insurer = r["cliente"].toInt();
        l.insurerName = r["fantasia"].toString();
        l.doc = r["doc"].toString();
        l.installment = r["parc"].toInt();
        l.proposal = r["producao"].toInt();
        l.due = QDate::fromString(due, Qt::ISODate);
        l.expected = r["liquido"].toDouble();
        l.importRun = r["importacao"].toInt();
        out << std::pair{-cod, l}; // gone from docreceber: no other row can be this one
    }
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
    QList<int> codes;
    QHash<QString, qsizetype> byIdentity;
    for (const auto& [cod, line] : *found) {
        const QString id = identity(line.insurer, line.doc, line.installment);
        if (byIdentity.contains(id))
            continue;
        byIdentity.insert(id, expected.size());
        expected << line;
        codes << cod;
    }

    // What else was paid for the same installments: the rows the imports wrote in their place.
    Identities identities(db);
    if (auto st = identities.fill(expected, codes); !st)
        return st.error();
    auto paid = db.select(QStringLiteral("SELECT E.c, E.d, E.n, D.valorpago, %1 AS run FROM "
                                         "arvo_conc_identidades E JOIN docreceber D ON D.cliente = "
                                         "E.c AND D.doc = E.d AND D.parc = E.n WHERE D.cod <> E.cod "
                                         "AND D.pgto IS NOT NULL")
                              .arg(QString::fromLatin1(kRunOf).arg(QStringLiteral("D.cod"))));
    if (!paid)
        return paid.error();
    for (const Row& r : *paid) {
        ReconciliationLine& l = expected[byIdentity.value(identity(r["c"], r["d"].toString(), r["n"]))];
        l.received += r["valorpago"].toDouble();
        if (r["run"].toInt() > 0)
            l.importRun = r["run"].toInt();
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

        // Installments the imports paid that no receivable expected.
        filter = req.insurer ? QStringLiteral(" AND D.cliente = :i") : QString();
        auto written = db.select(
            QStringLiteral("SELECT D.cod, D.cliente, C.fantasia, D.doc, D.parc, D.producao, "
                           "D.valorpago, A.importacao FROM importacoes_alteracoes A JOIN docreceber D "
                           "ON D.cod = A.chave LEFT JOIN clientes C ON C.codigo = D.cliente WHERE "
                           "A.importacao IN (%1) AND A.tabela = 'docreceber' AND A.operacao = 'I'%2 "
                           "AND NOT EXISTS (SELECT 1 FROM docreceber X WHERE X.cliente = D.cliente "
                           "AND X.doc = D.doc AND X.parc = D.parc AND X.cod <> D.cod AND NOT %3 AND "
                           "NOT %4) ORDER BY D.cod")
                .arg(in, filter, writtenByImport(QStringLiteral("X.cod")),
                     QString::fromLatin1(kOldImportRow).arg(QStringLiteral("X"))),
            params);
        if (!written)
            return written.error();
        // Expected receivables an import replaced, due in any month.
        auto replaced = db.select(
            QStringLiteral("SELECT JSON_VALUE(B.antes, '$.cliente') AS c, JSON_VALUE(B.antes, "
                           "'$.doc') AS d, JSON_VALUE(B.antes, '$.parc') AS n FROM "
                           "importacoes_alteracoes B JOIN importacoes BI ON BI.codigo = B.importacao "
                           "AND BI.situacao <> 'D' WHERE B.tabela = 'docreceber' AND B.operacao = "
                           "'E' AND NOT %1")
                .arg(writtenByImport(QStringLiteral("B.chave"))));
        if (!replaced)
            return replaced.error();
        QSet<QString> wasExpected;
        for (const Row& r : *replaced)
            wasExpected.insert(identity(r["c"], r["d"].toString(), r["n"]));
        for (const Row& r : *written) {
            const QString id = identity(r["cliente"], r["doc"].toString(), r["parc"]);
            if (byIdentity.contains(id) || wasExpected.contains(id))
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
