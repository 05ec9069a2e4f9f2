/*
 * Checks the import of insurer commission statements. A spreadsheet is read through a layout and
 * its lines are grouped by key and installment. Each group may credit the producer's ledger,
 * charge it, settle or write a receivable, and record an outcome and audit rows. Helpers write the
 * statement with WorkbookWriter in the layout's own columns, seed the joined rows through
 * baseFixture and addProposal, and build a request with fixed dates and charge rates. Each slot
 * then runs importStatement and reads retorno, conta_produtor, docreceber and rastro back,
 * covering chunked transactions, failures mid-run, a competing connection, dry runs, malformed
 * files, the command-line tool and text amounts.
 */
#include "commissions/StatementImport.h"
#include "commissions/StatementListing.h"
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestDatabase.h"

#include <QFile>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>

#include <functional>

using namespace arvo;

namespace {

// One statement line. The defaults, installment 1, base 1000 and paid 800, are what the rate rows
// in layoutRules assume.
struct Line
{
    QString key;
    int parc = 1;
    double base = 1000;
    double paid = 800;
};

/// Writes a statement in the layout's own columns.
QString writeStatement(const QTemporaryDir& dir, const StatementLayout& l, const QList<Line>& lines,
                       const QString& name = QStringLiteral("extrato.xlsx"),
                       const std::function<void(WorkbookWriter&)>& spoil = {})
{
    const QString path = dir.filePath(name);
    WorkbookWriter w(path);
    // Row 1 holds only a title; the lines start at the layout's firstRow.
    w.write(1, 1, QStringLiteral("Extrato"));
    int row = l.firstRow;
    for (const Line& line : lines) {
        w.write(row, l.keyColumn, line.key);
        w.write(row, l.installmentColumn, line.parc);
        // Only the first of the layout's base columns is filled.
        w.write(row, l.baseColumns.first(), line.base);
        w.write(row, l.paidColumn, line.paid);
        // One layout reads dates in ISO form and the others read day/month/year, so each layout
        // gets a date it accepts.
        w.write(row, l.dateColumn, l.id == LayoutId::SulAmerica ? QStringLiteral("2024-05-10")
                                                                : QStringLiteral("10/05/2024"));
        // Layouts whose nameColumn is 0 or less get no name cell.
        if (l.nameColumn > 0)
            w.write(row, l.nameColumn, QStringLiteral("JOSE DA SILVA"));
        ++row;
    }
    // spoil runs after the lines and before saving, so it can overwrite any cell, such as one bad
    // value on row 3.
    if (spoil)
        spoil(w);
    // A statement that cannot be written aborts the whole test run.
    if (!w.save())
        qFatal("cannot write %s", qPrintable(path));
    return path;
}

// Runs one insert and returns the id the server reports for it. Any failure aborts the run, since
// every test builds on these rows.
qint64 insert(Db& db, const QString& sql, const Params& p = {})
{
    auto r = db.exec(sql, p);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
    return db.lastInsertId().value();
}

// Ids of the rows that a statement import joins; every proposal added by addProposal points to
// them.
struct Fixture
{
    int insurer = 0;
    int adm = 0;
    int seller = 0;
    int producer = 0;
    int product = 0;
    int insured = 0;
};

// A code of 0 lets the server choose the key through NULLIF. debencargos set to 0 leaves the
// producer without a production charge. pagarvital and state feed the layout rules.
Fixture baseFixture(Db& db, const QString& insurerName, int insurerCode = 0, int producerCode = 0,
                    int debencargos = 1, int prodPagarvital = 0, const QString& state = {})
{
    Fixture f;
    // The insurer is stored with taxaInd 5.
    f.insurer = int(insert(db, QStringLiteral("INSERT INTO clientes (codigo, nome, fantasia, taxaInd) "
                                              "VALUES (NULLIF(:c, 0), :n, :n, 5)"),
                           {{QStringLiteral("c"), insurerCode}, {QStringLiteral("n"), insurerName}}));
    // An explicit key is not reported back as the inserted id.
    if (insurerCode > 0)
        f.insurer = insurerCode;
    f.adm = int(insert(db, QStringLiteral("INSERT INTO adma (nome, ativo) VALUES ('QUALICORP', 'S')")));
    f.seller = int(insert(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, apelido) "
                                             "VALUES ('F', 'ANA', 'ANINHA')")));
    // The producer is a fornecedores row separate from the seller; credits go to it as repasse.
    f.producer = int(insert(db, QStringLiteral("INSERT INTO fornecedores (codigo, tipo, nome, "
                                               "fantasia, debencargos, pagarvital, estado) VALUES "
                                               "(NULLIF(:c, 0), 'J', 'REPASSE', 'REPASSE', :d, :v, :e)"),
                            {{QStringLiteral("c"), producerCode},
                             {QStringLiteral("d"), debencargos},
                             {QStringLiteral("v"), prodPagarvital},
                             {QStringLiteral("e"), state}}));
    if (producerCode > 0)
        f.producer = producerCode;
    f.product = int(insert(db, QStringLiteral("INSERT INTO produtos (nome) VALUES ('PLANO')")));
    f.insured = int(insert(db, QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES ('JOSE DA SILVA')")));
    return f;
}

// All six com columns take the same rate, so the rate is com whichever installment a rule reads.
// proposta and contrato both hold number, and effective is the efetivacao date that the cut-off
// rules compare.
int addProposal(Db& db, const Fixture& f, const QString& number, double com, const QString& tipo = QStringLiteral("02"),
                const QDate& effective = QDate(2024, 1, 10), int pagarvital = 0)
{
    return int(insert(db, QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, "
                                         "seguradora, vendedor, producao, efetivacao, com1, com2, com3, "
                                         "com4, com5, com6, produtor, tipo, administradora, pagarvital) "
                                         "VALUES (:s, :p, :n, :n, :c, :v, '2024/01/02', :e, :m, :m, :m, "
                                         ":m, :m, :m, :r, :t, :a, :pv)"),
                      {{QStringLiteral("s"), f.insured},
                       {QStringLiteral("p"), f.product},
                       {QStringLiteral("n"), number},
                       {QStringLiteral("c"), f.insurer},
                       {QStringLiteral("v"), f.seller},
                       {QStringLiteral("e"), effective},
                       {QStringLiteral("m"), com},
                       {QStringLiteral("r"), f.producer},
                       {QStringLiteral("t"), tipo},
                       {QStringLiteral("a"), f.adm},
                       {QStringLiteral("pv"), pagarvital}}));
}

// The payment date, May 15, ends up as the settled receivables' pgto, while today, May 20, dates
// the ledger rows. encPme and encInd carry the charge rates.
StatementImportRequest request(const StatementLayout& layout, const Fixture& f, const QString& path)
{
    StatementImportRequest r;
    r.filePath = path;
    r.paymentDate = QDate(2024, 5, 15);
    r.layout = layout;
    r.insurer = f.insurer;
    r.administrator = f.adm;
    r.account = QStringLiteral("00002");
    r.user = QStringLiteral("MARIA");
    r.today = QDate(2024, 5, 20);
    r.encPme = 10;
    r.encInd = 5;
    return r;
}

// Reads the single number the query returns.
int count(Db& db, const QString& sql)
{
    return db.scalar(sql).value().toInt();
}

/// The rows of `sql`, one "a|b|c" text a row.
QStringList rowsOf(Db& db, const QString& sql)
{
    // Row values are joined in select order, so two rows compare equal only if every selected
    // column matches as text.
    auto rows = db.select(sql);
    if (!rows)
        qFatal("%s", qPrintable(rows.error().text()));
    QStringList out;
    for (const Row& r : *rows) {
        QStringList cells;
        for (const QVariant& v : r.values())
            cells << v.toString();
        out << cells.join(u'|');
    }
    return out;
}

/// What an import left: the statement lines, the ledger and the receivables.
QStringList importedRows(Db& db)
{
    // The selects name no generated keys and skip rastro, so two imports of the same lines into
    // cleared tables give the same list whatever ids the server hands out.
    return rowsOf(db, QStringLiteral("SELECT apolice, parcela, nome, data_baixa, valor_base, valor_doc, "
                                     "obs FROM retorno ORDER BY apolice, parcela")) +
           rowsOf(db, QStringLiteral("SELECT producao, parcelas, premio, comissao, credito, debito, "
                                     "historico, apolice FROM conta_produtor ORDER BY producao, "
                                     "parcelas, historico")) +
           rowsOf(db, QStringLiteral("SELECT doc, nf, parc, valor, liquido, valorpago, pgto FROM "
                                     "docreceber ORDER BY doc, parc"));
}

} // namespace

class TestStatementImport : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writesLedgerReceivableAndOutcomes_data();
    void writesLedgerReceivableAndOutcomes();
    void groupsOfOneChunkSeeEachOthersWrites_data();
    void groupsOfOneChunkSeeEachOthersWrites();
    void layoutRules_data();
    void layoutRules();
    void failedGroupLeavesNothingHalfWritten();
    void failureInsideAChunkKeepsTheGroupsBeforeIt();
    void killedConnectionThenRerun_data();
    void killedConnectionThenRerun();
    void badFileWritesNothing_data();
    void badFileWritesNothing();
    void secondSeatIsTurnedAway();
    void dryRunWritesNothing();
    void amountsKeepEveryDigit();
    void commandLineCreditsAlikeFromEveryWriter_data();
    void commandLineCreditsAlikeFromEveryWriter();
    void badLineRefusesTheWholeFile_data();
    void badLineRefusesTheWholeFile();
    void anotherInsurersLayoutIsRefused();
    void textAmountsReadTheBrazilianWay_data();
    void textAmountsReadTheBrazilianWay();
    void negativeLinesAreListedNeverCredited();
    void settleModeSettlesTheReceivableFound_data();
    void settleModeSettlesTheReceivableFound();
};

// Groups are written off in chunks; the rows must be the same whatever the chunk size.
void chunkSizes()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("one group per transaction") << 1;
    QTest::newRow("all groups in one chunk") << 100;
}

void TestStatementImport::writesLedgerReceivableAndOutcomes_data()
{
    chunkSizes();
}

void TestStatementImport::writesLedgerReceivableAndOutcomes()
{
    QFETCH(int, chunk);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    const int p1 = addProposal(db, f, QStringLiteral("P100"), 20);
    // A producer without production charge.
    Fixture noCharge = f;
    // With debencargos 0, proposal P200 gets a credit but no production charge.
    noCharge.producer = int(insert(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, debencargos) VALUES ('J', 'SEM', 0)")));
    addProposal(db, noCharge, QStringLiteral("P200"), 10);
    // An expected receivable that the settled one replaces.
    insert(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                              "liquido, parc) VALUES (:c, 'OU', 'P100', '2024/01/10', '2024/02/10', 1, 1, 1)"),
           {{QStringLiteral("c"), f.insurer}});

    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    // Traced: the two P100 lines form one group with base 1000 and paid 800, and P200 is its own
    // group. P999 has no proposal, P300 is installment 0, and P400 has base 0 and is dropped
    // before grouping.
    const QString path = writeStatement(dir, l,
                                        {{QStringLiteral("P100"), 1, 600, 500},
                                         {QStringLiteral("P100"), 1, 400, 300},
                                         {QStringLiteral("P200"), 1, 1000, 800},
                                         {QStringLiteral("P999"), 1, 50, 40},
                                         {QStringLiteral("P300"), 0, 10, 10},
                                         {QStringLiteral("P400"), 1, 0, 10}});
    StatementImportRequest req = request(l, f, path);
    req.chunkGroups = chunk;
    auto out = importStatement(db, req);
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    QCOMPARE(out->lines, 5); // the line without a base is dropped
    // The four groups are P100/1, P200/1, P999/1 and P300/0.
    QCOMPARE(out->groups, 4);
    QCOMPARE(out->outcomes.value(kCommissionWritten), 2);
    QCOMPARE(out->outcomes.value(kNotFound), 1);
    // The installment 0 group ends as no commission rather than not found.
    QCOMPARE(out->outcomes.value(kNoCommission), 1);

    // There is one outcome row per group, read in key order: P100, P200, P300, P999.
    auto ret = db.select(QStringLiteral("SELECT apolice, parcela, obs FROM retorno WHERE obs IS NOT NULL ORDER BY apolice"));
    QCOMPARE(ret->size(), qsizetype(4));
    QCOMPARE((*ret)[0]["obs"].toString(), kCommissionWritten);
    QCOMPARE((*ret)[2]["obs"].toString(), kNoCommission);
    QCOMPARE((*ret)[3]["apolice"].toString(), QStringLiteral("P999"));
    QCOMPARE((*ret)[3]["obs"].toString(), kNotFound);

    auto ledger = db.select(QStringLiteral("SELECT * FROM conta_produtor ORDER BY codigo"));
    QCOMPARE(ledger->size(), qsizetype(3)); // two credits, one charge
    const Row& credit = (*ledger)[0];
    // The credit is dated with the request's today, not with the payment date.
    QCOMPARE(credit["producao"].toInt(), p1);
    QCOMPARE(credit["data"].toDate(), QDate(2024, 5, 20));
    QCOMPARE(credit["parcelas"].toInt(), 1);
    QCOMPARE(credit["vendedor"].toInt(), f.seller);
    QCOMPARE(credit["repasse"].toInt(), f.producer);
    QCOMPARE(credit["corretora"].toInt(), 1);
    QCOMPARE(credit["comissao"].toDouble(), 20.0);
    QCOMPARE(credit["premio"].toDouble(), 1000.0);
    // Credit traced: base 1000 × com 20 % = 200. The premio keeps the summed base.
    QCOMPARE(credit["credito"].toDouble(), 200.0);
    QCOMPARE(credit["historico"].toString(), QStringLiteral("Pgto Com. Parc. 1"));
    QCOMPARE(credit["docorigem"].toString(), QStringLiteral("extrato.xlsx"));
    const Row& charge = (*ledger)[1];
    // The charge is taken on the credit: comissao 5 % of premio 200 gives a debit of 10.
    QCOMPARE(charge["historico"].toString(), QStringLiteral("Encargos de produção"));
    QCOMPARE(charge["comissao"].toDouble(), 5.0);
    QCOMPARE(charge["premio"].toDouble(), 200.0);
    QCOMPARE(charge["debito"].toDouble(), 10.0);
    // This is P200's credit, 1000 × 10 % = 100, with no charge row after it.
    QCOMPARE((*ledger)[2]["credito"].toDouble(), 100.0);

    auto rec = db.select(QStringLiteral("SELECT * FROM docreceber ORDER BY doc"));
    QCOMPARE(rec->size(), qsizetype(2)); // the expected P100 row was replaced
    QCOMPARE((*rec)[0]["doc"].toString(), QStringLiteral("P100"));
    // The settled receivable carries the summed base as valor, and the summed paid amount, 500 +
    // 300 = 800, as liquido and valorpago.
    QCOMPARE((*rec)[0]["valor"].toDouble(), 1000.0);
    QCOMPARE((*rec)[0]["liquido"].toDouble(), 800.0);
    QCOMPARE((*rec)[0]["valorpago"].toDouble(), 800.0);
    QCOMPARE((*rec)[0]["pgto"].toDate(), QDate(2024, 5, 15));
    QCOMPARE((*rec)[0]["conta"].toString(), QStringLiteral("00002"));
    QCOMPARE((*rec)[0]["nf"].toString(), QStringLiteral("P100"));
    QCOMPARE((*rec)[0]["producao"].toInt(), p1);
    // The run leaves one audit row for itself and one credit audit row per credited group, naming
    // the insured.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'Retorno' AND historico = 'Baixar QUALICORP'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE obs = 'CRED. - JOSE DA SILVA'")), 2);

    // The same statement again: nothing more in the ledger, the receivables written again.
    auto again = importStatement(db, req);
    QVERIFY(again);
    // Both credited groups are recognised from the ledger, so no second credit or charge is
    // written, and the receivables are replaced rather than added.
    QCOMPARE(again->outcomes.value(kAlreadyCredited), 2);
    QCOMPARE(again->credits, 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 3);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 2);
}

void TestStatementImport::groupsOfOneChunkSeeEachOthersWrites_data()
{
    chunkSizes();
}

// Two keys of one proposal (its contract, then its number) in one statement: the second group
// finds the credit and replaces the receivable the first one wrote, also within one chunk.
void TestStatementImport::groupsOfOneChunkSeeEachOthersWrites()
{
    QFETCH(int, chunk);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("HUMANA SAUDE"));
    const int p = addProposal(db, f, QStringLiteral("P1"), 10);
    // P1 gets contract C1, so the statement reaches the same proposal through two keys.
    QVERIFY(db.exec(QStringLiteral("UPDATE seguros SET contrato = 'C1' WHERE codigo = :c"),
                    {{QStringLiteral("c"), p}}));
    addProposal(db, f, QStringLiteral("X1"), 10);
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    // The key p1 is in lower case and still finds proposal P1.
    StatementImportRequest req = request(l, f, writeStatement(dir, l,
                                                              {{QStringLiteral("C1"), 1, 1000, 800},
                                                               {QStringLiteral("p1"), 1, 500, 400},
                                                               {QStringLiteral("X1"), 1, 1000, 800}}));
    req.chunkGroups = chunk;
    auto out = importStatement(db, req);
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    // C1 credits P1 and X1 credits itself. p1 hits the same proposal and installment and finds
    // C1's credit, even when both were written in one transaction.
    QCOMPARE(out->outcomes.value(kCommissionWritten), 2);
    QCOMPARE(out->outcomes.value(kAlreadyCredited), 1);
    QCOMPARE(out->credits, 2);
    // P1 ends with a single credit row, although two groups matched it.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE producao = %1 "
                                     "AND historico LIKE 'Pgto%'").arg(p)), 1);
    auto rec = db.select(QStringLiteral("SELECT doc, nf, valor FROM docreceber ORDER BY cod"));
    QCOMPARE(rec->size(), qsizetype(2));
    // The receivable left for P1 is the later group's: nf holds the key as the statement wrote it,
    // and valor holds that group's base of 500 rather than C1's 1000.
    QCOMPARE((*rec)[0]["nf"].toString(), QStringLiteral("p1"));
    QCOMPARE((*rec)[0]["valor"].toDouble(), 500.0);
    QCOMPARE((*rec)[1]["doc"].toString(), QStringLiteral("X1"));
}

void TestStatementImport::layoutRules_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("insurer");
    QTest::addColumn<int>("insurerCode");
    QTest::addColumn<int>("producerCode");
    QTest::addColumn<QString>("state");
    QTest::addColumn<QString>("tipo");
    QTest::addColumn<int>("parc");
    QTest::addColumn<QDate>("effective");
    QTest::addColumn<int>("vital");       // producer and proposal pagarvital
    QTest::addColumn<QString>("cell");    // statement key cell; the proposal is "K123456789AB"
    QTest::addColumn<double>("credit");   // -1: no producer credit
    QTest::addColumn<int>("supervisor");  // supervisor credits
    QTest::addColumn<QString>("marker");

    const QDate early(2024, 1, 10);
    const QDate late(2024, 8, 1);
    const QString k = QStringLiteral("K123456789AB");
    const QString ok = kCommissionWritten;
    const QString none = kNotCommissionable;
    // Adds one named row, with the values in the addColumn order above.
    auto row = [&](const char* name, LayoutId l, const QString& insurer, int insurerCode, int producerCode,
                   const QString& state, const QString& tipo, int parc, QDate eff, int vital,
                   const QString& cell, double credit, int sup, const QString& marker) {
        QTest::newRow(name) << int(l) << insurer << insurerCode << producerCode << state << tipo << parc
                            << eff << vital << cell << credit << sup << marker;
    };
    // Base 1000, paid 800, every com column 10.
    // AFFIX: fixed rates by insurer code.
    row("affix 48 parc 1", LayoutId::Affix, "X", 48, 0, "", "02", 1, early, 0, k, 500, 0, ok);
    row("affix 48 parc 2", LayoutId::Affix, "X", 48, 0, "", "02", 2, early, 0, k, 100, 0, ok);
    row("affix 54 parc 1", LayoutId::Affix, "X", 54, 0, "", "02", 1, early, 0, k, 300, 0, ok);
    row("affix 47 parc 2", LayoutId::Affix, "X", 47, 0, "", "02", 2, early, 0, k, -1, 0, none);
    row("affix other insurer", LayoutId::Affix, "X", 60, 0, "", "02", 1, early, 0, k, -1, 0, none);
    // UNIHOSP: on the paid amount, installment 2 less the insurer's fee.
    row("unihosp parc 1", LayoutId::Unihosp, "UNIHOSP", 0, 0, "", "02", 1, early, 0, k, 80, 0, ok);
    row("unihosp parc 2 fee", LayoutId::Unihosp, "UNIHOSP", 0, 0, "", "02", 2, early, 0, k, 75, 0, ok);
    row("unihosp parc 5", LayoutId::Unihosp, "UNIHOSP", 0, 0, "", "02", 5, early, 0, k, -1, 0, none);
    // HUMANA: lifetime 1.5 % only before the cut-off.
    row("humana parc 5", LayoutId::HumanaNew, "HUMANA SAUDE", 0, 0, "", "02", 5, late, 0, " " + k + " ", 100, 0, ok);
    // The 1.5 % lifetime rate on the base gives 15. It needs pagarvital set and an effective date
    // before the cut-off.
    row("humana 6 early vital", LayoutId::HumanaNew, "HUMANA SAUDE", 0, 0, "", "02", 6, early, 1, k, 15, 0, ok);
    row("humana 6 late", LayoutId::HumanaOld, "HUMANA SAUDE", 0, 0, "", "02", 6, late, 1, k, -1, 0, none);
    row("humana 7 early no vital", LayoutId::HumanaNew, "HUMANA SAUDE", 0, 0, "", "02", 7, early, 0, k, -1, 0, none);
    // GEAP: supervisor credit from installment 2, not for MA/PI producers.
    row("geap parc 1", LayoutId::Geap, "GEAP SAUDE", 0, 0, "SP", "02", 1, early, 0, k, 100, 0, ok);
    // The supervisor column counts extra ledger rows under the fixed repasse code that layoutRules
    // queries.
    row("geap parc 2 supervisor", LayoutId::Geap, "GEAP SAUDE", 0, 0, "SP", "02", 2, early, 0, k, 100, 1, ok);
    row("geap parc 2 MA", LayoutId::Geap, "GEAP SAUDE", 0, 0, "MA", "02", 2, early, 0, k, 100, 0, ok);
    // Only the producer with code 1015 earns on installment 3 here; the next row, with a
    // server-chosen code, earns nothing.
    row("geap parc 3 lifetime 1015", LayoutId::Geap, "GEAP SAUDE", 0, 1015, "PI", "02", 3, early, 1, k, 20, 0, ok);
    row("geap parc 3 other producer", LayoutId::Geap, "GEAP SAUDE", 0, 0, "PI", "02", 3, early, 1, k, -1, 0, none);
    // SUL AMERICA: 1.5 % above 5 before the cut-off.
    row("sulamerica 7 early", LayoutId::SulAmerica, "SUL AMERICA", 0, 0, "", "01", 7, early, 0, k, 15, 0, ok);
    row("sulamerica 7 late", LayoutId::SulAmerica, "SUL AMERICA", 0, 0, "", "01", 7, late, 0, k, -1, 0, none);
    // HAPVIDA: matched by the first 12 characters of a longer key.
    row("hapvida long key", LayoutId::Hapvida, "HAPVIDA", 0, 0, "", "02", 4, early, 0, k + "0001", 100, 0, ok);
    row("hapvida parc 5", LayoutId::Hapvida, "HAPVIDA", 0, 0, "", "02", 5, early, 0, k, -1, 0, none);
    // MEDPLAN: the key is characters 3 to 22; PME up to 4, others up to 3.
    row("medplan pme 4", LayoutId::Medplan, "MEDPLAN", 0, 0, "", "01", 4, early, 0, "XX" + k, 100, 0, ok);
    row("medplan ind 4", LayoutId::Medplan, "MEDPLAN", 0, 0, "", "02", 4, early, 0, "XX" + k, -1, 0, none);
    // Multi-insurer: the key before the first blank.
    row("multi parc 3", LayoutId::MultiInsurer, "X", 0, 0, "", "02", 3, early, 0, k + " JOSE", 100, 0, ok);
    // Above 6 without a lifetime rule: no credit, no failure.
    row("multi parc 9", LayoutId::MultiInsurer, "X", 0, 0, "", "02", 9, early, 0, k + " JOSE", -1, 0, none);
}

void TestStatementImport::layoutRules()
{
    QFETCH(int, layout);
    QFETCH(QString, insurer);
    QFETCH(int, insurerCode);
    QFETCH(int, producerCode);
    QFETCH(QString, state);
    QFETCH(QString, tipo);
    QFETCH(int, parc);
    QFETCH(QDate, effective);
    QFETCH(int, vital);
    QFETCH(QString, cell);
    QFETCH(double, credit);
    QFETCH(int, supervisor);
    QFETCH(QString, marker);

    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    // debencargos is 0, so the producer gets at most the credit row and never a charge. vital goes
    // to both the producer and the proposal.
    const Fixture f = baseFixture(db, insurer, insurerCode, producerCode, 0, vital, state);
    addProposal(db, f, QStringLiteral("K123456789AB"), 10, tipo, effective, vital);
    const StatementLayout l = layoutById(LayoutId(layout));
    QList<Line> lines{{cell, parc, 1000, 800}};
    // The extra line has no blank, so the layout skips it and still reports one line.
    if (l.id == LayoutId::MultiInsurer)
        lines.prepend({QStringLiteral("SEMESPACO"), 1, 1000, 800}); // no blank: ignored
    const QString path = writeStatement(dir, l, lines);
    auto out = importStatement(db, request(l, f, path));
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    QCOMPARE(out->lines, 1);
    QCOMPARE(out->outcomes.value(marker), 1);

    auto ledger = db.select(QStringLiteral("SELECT credito FROM conta_produtor WHERE repasse = :r"),
                            {{QStringLiteral("r"), f.producer}});
    // A credit of −1 in the data means no ledger row for the producer.
    QCOMPARE(ledger->size(), qsizetype(credit < 0 ? 0 : 1));
    if (credit >= 0)
        QCOMPARE((*ledger)[0].value(0).toDouble(), credit);
    // Supervisor credits are counted under a fixed repasse code, apart from the fixture's
    // producer.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE repasse = 1284")), supervisor);
    // Every matched installment leaves one settled receivable.
    auto rec = db.select(QStringLiteral("SELECT valorpago, pgto FROM docreceber"));
    QCOMPARE(rec->size(), qsizetype(1));
    // The paid 800 and the request's payment date settle it, for groups with and without a credit
    // alike.
    QCOMPARE((*rec)[0].value(0).toDouble(), 800.0);
    QCOMPARE((*rec)[0].value(1).toDate(), QDate(2024, 5, 15));
}

void TestStatementImport::failedGroupLeavesNothingHalfWritten()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    addProposal(db, f, QStringLiteral("A1"), 10);
    addProposal(db, f, QStringLiteral("B1"), 10);
    // An expected receivable for B1 with value 7, which the import deletes before writing the
    // settled one.
    insert(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                              "liquido, parc) VALUES (:c, 'OU', 'B1', '2024/01/10', '2024/02/10', 7, 7, 1)"),
           {{QStringLiteral("c"), f.insurer}});
    // The server refuses the second proposal's settled receivable, after its credit, its
    // charge and the delete of its expected receivable.
    QVERIFY(db.execRaw(QStringLiteral("CREATE TRIGGER fail_b1 BEFORE INSERT ON docreceber FOR EACH ROW "
                              "IF NEW.doc = 'B1' AND NEW.pgto IS NOT NULL THEN "
                              "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF")));
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    // Both lines take Line's defaults.
    const QString path = writeStatement(dir, l, {{QStringLiteral("A1")}, {QStringLiteral("B1")}});
    auto out = importStatement(db, request(l, f, path));
    // The import fails as a whole, and its message names the failing key.
    QVERIFY(!out);
    QVERIFY(out.error().message.contains(QStringLiteral("B1")));
    // A1's group was committed on its own, so its credit and charge stay.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE proposta = 'A1'")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE proposta = 'B1'")), 0);
    // B1's group rolled back completely: it has no ledger rows, and the expected receivable with
    // value 7 is back in place.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = 'B1' AND valor = 7")), 1);

    QVERIFY(db.execRaw(QStringLiteral("DROP TRIGGER fail_b1")));
    // On the rerun, A1 is recognised as credited and B1 is written now. That makes one charge per
    // proposal and four ledger rows in all.
    auto again = importStatement(db, request(l, f, path));
    QVERIFY2(again, qPrintable(again.ok() ? QString() : again.error().text()));
    QCOMPARE(again->outcomes.value(kAlreadyCredited), 1);
    QCOMPARE(again->outcomes.value(kCommissionWritten), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico = 'Encargos de produção'")), 2);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 4);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 2);
}

// A chunk whose fourth group fails: the first three stay written, the fourth and the rest of
// the chunk leave nothing, and the same file again completes it.
void TestStatementImport::failureInsideAChunkKeepsTheGroupsBeforeIt()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    QList<Line> lines;
    // Six proposals, each with one default line, in key order.
    for (const char* key : {"A1", "B1", "C1", "D1", "E1", "F1"}) {
        addProposal(db, f, QLatin1String(key), 10);
        lines << Line{QLatin1String(key)};
    }
    // Any D1 receivable fails, so the fourth group breaks inside the first chunk of five.
    QVERIFY(db.execRaw(QStringLiteral("CREATE TRIGGER fail_d1 BEFORE INSERT ON docreceber FOR EACH ROW "
                                      "IF NEW.doc = 'D1' THEN "
                                      "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'falha'; END IF")));
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    StatementImportRequest req = request(l, f, writeStatement(dir, l, lines));
    req.chunkGroups = 5;
    QList<qint64> reported;
    // The progress callback records each done count it receives; the third argument is left empty.
    auto out = importStatement(db, req, {}, [&](qint64 done, qint64, const QString&) { reported << done; });
    QVERIFY(!out);
    QVERIFY(out.error().message.contains(QStringLiteral("D1")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 6); // A1-C1: credit, charge
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE proposta >= 'D1'")), 0);
    // Three receivables and three outcome rows remain, one for each group before D1.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 3);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM retorno WHERE obs IS NOT NULL")), 3);
    // Each written group leaves two CONTA_PRODUTOR audit rows: 3 × 2 = 6.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'CONTA_PRODUTOR'")), 6);
    // One call per group reached: done is 0 before A1 and 3 before the failing D1. Nothing is
    // reported for E1 or F1.
    QCOMPARE(reported, (QList<qint64>{0, 1, 2, 3}));

    QVERIFY(db.execRaw(QStringLiteral("DROP TRIGGER fail_d1")));
    auto again = importStatement(db, req);
    QVERIFY2(again, qPrintable(again.ok() ? QString() : again.error().text()));
    // On the rerun, the three written groups are already credited and the last three are written,
    // doubling the ledger to 12 rows.
    QCOMPARE(again->outcomes.value(kAlreadyCredited), 3);
    QCOMPARE(again->outcomes.value(kCommissionWritten), 3);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 12);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 6);
}

void TestStatementImport::killedConnectionThenRerun_data()
{
    QTest::addColumn<int>("chunk");
    QTest::newRow("one group per transaction") << 1;
    QTest::newRow("two groups per chunk") << 2;
}

void TestStatementImport::killedConnectionThenRerun()
{
    QFETCH(int, chunk);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    const Fixture f = baseFixture(t.db(), QStringLiteral("AMIL"));
    QList<Line> lines;
    for (const char* key : {"A1", "B1", "C1", "D1"}) {
        addProposal(t.db(), f, QLatin1String(key), 10);
        lines << Line{QLatin1String(key)};
    }
    // The import runs on this second connection, so the main connection can kill it mid-run.
    auto seat = t.connectAgain(QStringLiteral("seat1"));
    QVERIFY(seat);
    // The server's id for that connection is what KILL CONNECTION targets.
    const int id = seat->scalar(QStringLiteral("SELECT CONNECTION_ID()"))->toInt();
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    const QString path = writeStatement(dir, l, lines);
    // The server goes away for this seat after two groups.
    StatementImportRequest req = request(l, f, path);
    req.chunkGroups = chunk;
    auto out = importStatement(*seat, req, {},
                               [&](qint64 done, qint64, const QString&) {
                                   if (done == 2)
                                       (void)t.db().exec(QStringLiteral("KILL CONNECTION %1").arg(id));
                               });
    // The import fails; only the first two groups' credits, charges and receivables remain.
    QVERIFY(!out);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico LIKE 'Pgto%'")), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico = 'Encargos de produção'")), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 2);

    QVERIFY(test::waitUntilEnded(t.db(), id)); // the killed seat holds the import lock until then
    // The rerun goes through the main connection: the two written groups count as already
    // credited, and the other two are written.
    auto again = importStatement(t.db(), request(l, f, path));
    QVERIFY2(again, qPrintable(again.ok() ? QString() : again.error().text()));
    QCOMPARE(again->outcomes.value(kAlreadyCredited), 2);
    QCOMPARE(again->outcomes.value(kCommissionWritten), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico LIKE 'Pgto%'")), 4);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE historico = 'Encargos de produção'")), 4);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 4);
}

void TestStatementImport::badFileWritesNothing_data()
{
    QTest::addColumn<QString>("kind");
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("message");
    const int qualicorp = int(LayoutId::Qualicorp);
    const int humana = int(LayoutId::HumanaNew);
    // Column 20 is where this layout reads the paid amount, as the message says.
    QTest::newRow("text in an amount column")
        << "layout" << qualicorp
        << "O arquivo extrato.xlsx não está no layout QUALICORP: na planilha \"Plan1\", linha 2, "
           "coluna 20 deveria conter o valor pago, mas contém \"PAGO\". Nada foi importado.";
    QTest::newRow("truncated workbook") << "truncated" << qualicorp
                                        << "O arquivo extrato.xlsx está danificado e não pôde ser lido.";
    QTest::newRow("first key empty")
        << "empty" << qualicorp
        << "O arquivo extrato.xlsx não tem linhas no layout QUALICORP: na planilha \"Plan1\", a "
           "coluna 2 da linha 2 está vazia.";
    // In the "blank" case the workbook is saved with no cells at all.
    QTest::newRow("no cell read at all")
        << "blank" << qualicorp
        << "O arquivo extrato.xlsx não tem linhas no layout QUALICORP: nenhuma célula foi lida da "
           "planilha \"Plan1\".";
    // Statements of the sheet corpus.
    QTest::newRow("wrong layout names the other sheets")
        << "xlsxwriter-formulas.xlsx" << qualicorp
        << "O arquivo xlsxwriter-formulas.xlsx não está no layout QUALICORP: na planilha "
           "\"Extrato\", linha 2, coluna 3 deveria conter uma data, mas contém \"PLANO OURO\". Nada "
           "foi importado. Outras planilhas da pasta: "
           "\"Oculta\", \"Capa\".";
    // A cell whose formula has no stored result cannot be read, and the message says how to get
    // one.
    QTest::newRow("formula without its result")
        << "openpyxl-uncalculated.xlsx" << humana
        << "O arquivo openpyxl-uncalculated.xlsx não pôde ser lido: na planilha \"Extrato\", a "
           "célula da linha 2, coluna 13 tem uma fórmula cujo resultado não foi gravado no "
           "arquivo. Abra-o numa planilha eletrônica, salve-o e importe de novo.";
    QTest::newRow("password")
        << "password.xls" << humana
        << "A planilha password.xls está protegida por senha: salve-a sem senha e importe de novo.";
}

void TestStatementImport::badFileWritesNothing()
{
    QFETCH(QString, kind);
    QFETCH(int, layout);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    addProposal(db, f, QStringLiteral("A1"), 10);
    // A retorno row from an earlier run, which must outlast a refused import.
    insert(db, QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, apolice) VALUES ('2024/01/01', 1, 'OLD')"));
    const StatementLayout l = layoutById(LayoutId(layout));
    QString path = writeStatement(dir, l, {{QStringLiteral("A1")}});
    // Rewrites the file so that row 2 holds only a key and the word PAGO in the paid column.
    if (kind == QLatin1String("layout")) {
        WorkbookWriter w(path);
        w.write(2, l.keyColumn, QStringLiteral("A1"));
        w.write(2, l.paidColumn, QStringLiteral("PAGO"));
        QVERIFY(w.save());
    } else if (kind == QLatin1String("truncated")) {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // Cuts the file to half its size, so the workbook cannot be opened.
        file.resize(file.size() / 2);
    } else if (kind == QLatin1String("empty")) {
        // A statement with no lines, so the key cell of row 2 is empty.
        path = writeStatement(dir, l, {});
    } else if (kind == QLatin1String("blank")) {
        // Saves a workbook with nothing written in it.
        WorkbookWriter w(path);
        QVERIFY(w.save());
    } else {
        // The kind column names a corpus file, found relative to the test sources.
        path = QFINDTESTDATA(QStringLiteral("../platform/sheet/data/") + kind);
        QVERIFY(!path.isEmpty());
    }
    auto out = importStatement(db, request(l, f, path));
    // The import is refused with the exact message. retorno keeps only the earlier row, and no
    // ledger, receivable or audit row is written.
    QVERIFY(!out);
    QCOMPARE(out.error().message, message);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM retorno WHERE apolice = 'OLD'")), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM retorno")), 1);
    for (const char* table : {"conta_produtor", "docreceber", "rastro"})
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0);
}

void TestStatementImport::secondSeatIsTurnedAway()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    const Fixture f = baseFixture(t.db(), QStringLiteral("AMIL"));
    addProposal(t.db(), f, QStringLiteral("A1"), 10);
    auto other = t.connectAgain(QStringLiteral("seat2"));
    QVERIFY(other);
    // The other seat is in the middle of an import.
    QCOMPARE(other->scalar(QStringLiteral("SELECT GET_LOCK(CONCAT('arvo_retorno_', DATABASE()), 0)"))->toInt(), 1);
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    const QString path = writeStatement(dir, l, {{QStringLiteral("A1")}});
    // The import does not wait for the lock: it is refused at once and writes nothing.
    auto out = importStatement(t.db(), request(l, f, path));
    QVERIFY(!out);
    QCOMPARE(out.error().message, QStringLiteral("Outra estação está importando um extrato de "
                                                 "comissões. Aguarde o fim da importação e tente de novo."));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
    // Releasing the lock on the other connection lets the same import through.
    other->scalar(QStringLiteral("SELECT RELEASE_LOCK(CONCAT('arvo_retorno_', DATABASE()))")).value();
    QVERIFY(importStatement(t.db(), request(l, f, path)));
}

void TestStatementImport::dryRunWritesNothing()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    addProposal(db, f, QStringLiteral("A1"), 10);
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    auto req = request(l, f, writeStatement(dir, l, {{QStringLiteral("A1")}}));
    req.dryRun = true;
    auto out = importStatement(db, req);
    QVERIFY(out);
    // A dry run reports what it would write, one credit and one receivable, yet none of the four
    // tables gets a row.
    QCOMPARE(out->credits, 1);
    QCOMPARE(out->receivablesWritten, 1);
    for (const char* table : {"conta_produtor", "docreceber", "retorno", "rastro"})
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM ") + QLatin1String(table)), 0);
}

// Amounts of five digits and more with cents are stored as they stand in the statement.
void TestStatementImport::amountsKeepEveryDigit()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    addProposal(db, f, QStringLiteral("A1"), 12.5);
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    // The base has five digits with cents and the paid amount seven with cents.
    const double base = 12345.67;
    const double paid = 1234567.89;
    auto out = importStatement(db, request(l, f, writeStatement(dir, l, {{QStringLiteral("A1"), 1, base, paid}})));
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    auto ret = db.selectOne(QStringLiteral("SELECT valor_base, valor_doc FROM retorno"));
    QCOMPARE((**ret)["valor_base"].toDouble(), base);
    QCOMPARE((**ret)["valor_doc"].toDouble(), paid);
    auto credit = db.selectOne(QStringLiteral("SELECT premio, credito FROM conta_produtor WHERE credito IS NOT NULL"));
    QCOMPARE((**credit)["premio"].toDouble(), base);
    // Traced: 12345.67 × 12.5 % = 1543.20875.
    QCOMPARE((**credit)["credito"].toDouble(), base * 12.5 / 100);
    auto charge = db.selectOne(QStringLiteral("SELECT premio, debito FROM conta_produtor WHERE debito IS NOT NULL"));
    // The charge is 5 % of that credit: 1543.20875 × 5 % = 77.1604375.
    QCOMPARE((**charge)["debito"].toDouble(), base * 12.5 / 100 * 5 / 100);
    auto rec = db.selectOne(QStringLiteral("SELECT valor, liquido, valorpago FROM docreceber"));
    QCOMPARE((**rec)["valor"].toDouble(), base);
    QCOMPARE((**rec)["liquido"].toDouble(), paid);
    QCOMPARE((**rec)["valorpago"].toDouble(), paid);
    // The credit audit row records the base, not the credit.
    auto audit = db.selectOne(QStringLiteral("SELECT valor FROM rastro WHERE obs LIKE 'CRED.%'"));
    QCOMPARE((**audit)["valor"].toDouble(), base);
}

void TestStatementImport::commandLineCreditsAlikeFromEveryWriter_data()
{
    QTest::addColumn<QString>("file");
    // Each row names a corpus file that holds the same three lines as the reference workbook
    // written below.
    QTest::newRow("inline strings") << "poi-sxssf.xlsx";
    QTest::newRow("absolute package paths") << "openpyxl.xlsx";
    QTest::newRow("Gnumeric") << "gnumeric.xlsx";
    QTest::newRow("legacy xls with formulas") << "libreoffice.xls";
    QTest::newRow("csv in Windows-1252") << "python-csv-cp1252.csv";
}

// `arvo import-statement` credits from a statement of any writer exactly what it credits from
// the same statement written by libxlsxwriter.
void TestStatementImport::commandLineCreditsAlikeFromEveryWriter()
{
    QFETCH(QString, file);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("HUMANA"));
    // The keys carry leading zeros and a hyphen, so they must stay text.
    for (const char* key : {"0012345", "H-2002", "7788990011"})
        addProposal(db, f, QString::fromLatin1(key), 10);

    // The same three lines as the corpus statement, through our own writer.
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    const QString reference = dir.filePath(QStringLiteral("libxlsxwriter.xlsx"));
    {
        // The names carry accents, an apostrophe and an ampersand, and the third line is
        // installment 6.
        struct L { const char* key; QString name; int parc; QDate date; double base; double paid; };
        const L lines[] = {
            {"0012345", QStringLiteral("JOSÉ DA SILVA"), 1, QDate(2024, 5, 10), 1234.56, 987.65},
            {"H-2002", QStringLiteral("MARIA D'ÁVILA SÃO JOÃO"), 2, QDate(2024, 5, 11), 1500, 1200},
            {"7788990011", QStringLiteral("AÇÃO & CIA LTDA"), 6, QDate(2024, 5, 12), 310.4, 248.32},
        };
        // The reference sheet is named Extrato.
        WorkbookWriter w(reference, QStringLiteral("Extrato"));
        w.write(1, 1, QStringLiteral("Proposta"));
        int row = l.firstRow;
        for (const L& line : lines) {
            w.write(row, l.keyColumn, QString::fromLatin1(line.key));
            w.write(row, l.nameColumn, line.name);
            w.write(row, l.installmentColumn, line.parc);
            w.write(row, l.dateColumn, line.date);
            w.write(row, l.baseColumns.first(), line.base);
            w.write(row, l.paidColumn, line.paid);
            ++row;
        }
        QVERIFY(w.save());
    }

    // Runs the command-line tool against the test database. It returns the tool's output without
    // its first line, or a text naming a timeout or a non-zero exit so that the comparison shows
    // it.
    auto importWithArvo = [&](const QString& path) {
        QProcess p;
        p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
                {"import-statement", "--socket", test::serverSocket(), "--database", t.name(),
                 "--insurer", "HUMANA", "--file", path, "--date", "15/05/2024"});
        // Waits up to 120000 ms, two minutes.
        if (!p.waitForFinished(120000))
            return QStringLiteral("timed out");
        // The run's number differs from one import to the next.
        const QString out = QString::fromUtf8(p.readAllStandardOutput())
                                .remove(QRegularExpression(QStringLiteral("^importação: \\d+\n")));
        if (p.exitCode() != 0)
            return QStringLiteral("exit %1: %2").arg(p.exitCode()).arg(QString::fromUtf8(p.readAllStandardError()));
        return out;
    };
    const QString expectedOut = importWithArvo(reference);
    // Two of the reference's three lines are credited.
    QVERIFY2(expectedOut.contains(QStringLiteral("créditos: 2\n")), qPrintable(expectedOut));
    const QStringList expected = importedRows(db);
    // Clearing the four tables lets the corpus file be imported from the same state; otherwise it
    // would find its credits already written.
    for (const char* table : {"conta_produtor", "docreceber", "retorno", "rastro"})
        QVERIFY(db.execRaw(QStringLiteral("DELETE FROM ") + QLatin1String(table)).ok());

    const QString path = QFINDTESTDATA(QStringLiteral("../platform/sheet/data/") + file);
    QVERIFY(!path.isEmpty());
    // Both the tool's output and every row it leaves must match the reference import.
    QCOMPARE(importWithArvo(path), expectedOut);
    QCOMPARE(importedRows(db), expected);
}

namespace {

int writtenRows(Db& db)
{
    // Sums every row an import could add, leaving out the seeded OLD retorno row, so 0 means the
    // import wrote nothing.
    return count(db, QStringLiteral("SELECT (SELECT COUNT(*) FROM conta_produtor) + (SELECT COUNT(*) "
                                    "FROM docreceber) + (SELECT COUNT(*) FROM rastro) + (SELECT "
                                    "COUNT(*) FROM retorno WHERE apolice <> 'OLD')"));
}

} // namespace

void TestStatementImport::badLineRefusesTheWholeFile_data()
{
    QTest::addColumn<int>("column"); // the QUALICORP column spoilt on the second line
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QString>("found");

    const QString key = QStringLiteral("o número da proposta ou do contrato");
    const QString parc = QStringLiteral("o número da parcela (de 0 a 999)");
    const QString date = QStringLiteral("uma data");
    // The key: a date, what a layout leaves of one, an amount, or too long for retorno.apolice.
    QTest::newRow("key is a date") << 2 << QVariant("2024-04-05") << key << "2024-04-05";
    QTest::newRow("key is a date cut by a layout") << 2 << QVariant("/04/2024") << key << "/04/2024";
    QTest::newRow("key is an amount") << 2 << QVariant("1.234,56") << key << "1.234,56";
    QTest::newRow("key is a negative number") << 2 << QVariant(-300.0) << key << "-300";
    // The key has 21 characters, against a limit of 20.
    QTest::newRow("key longer than its column")
        << 2 << QVariant("P1234567890123456789X")
        << QStringLiteral("um número de proposta de até 20 caracteres") << "P1234567890123456789X";
    // The installment: a whole number from 0 to 999.
    QTest::newRow("installment with a fraction") << 22 << QVariant(1.5) << parc << "1.5";
    QTest::newRow("installment above 999") << 22 << QVariant(1000.0) << parc << "1000";
    QTest::newRow("negative installment") << 22 << QVariant(-1.0) << parc << "-1";
    QTest::newRow("installment written 1/12") << 22 << QVariant("1/12") << parc << "1/12";
    // The date.
    QTest::newRow("impossible date") << 3 << QVariant("31/02/2024") << date << "31/02/2024";
    QTest::newRow("amount in the date column") << 3 << QVariant(12.5) << date << "12.5";
    // Amounts: finite and within a sane range.
    QTest::newRow("base of 1e308") << 16 << QVariant(1e308) << "o valor base" << "1e+308";
    QTest::newRow("base of two billion") << 16 << QVariant(2e9) << "o valor base" << "2000000000";
    QTest::newRow("word as paid amount") << 20 << QVariant("PAGO") << "o valor pago" << "PAGO";
}

// One bad line refuses the file before anything is written, naming the line, the column and
// what it holds; the file name may hold "%".
void TestStatementImport::badLineRefusesTheWholeFile()
{
    QFETCH(int, column);
    QFETCH(QVariant, value);
    QFETCH(QString, expected);
    QFETCH(QString, found);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    addProposal(db, f, QStringLiteral("A1"), 10);
    addProposal(db, f, QStringLiteral("B1"), 10);
    insert(db, QStringLiteral("INSERT INTO retorno (data_pgto, valor_doc, apolice) VALUES ('2024/01/01', 1, 'OLD')"));
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    // The file name carries a literal %1, and spoil overwrites one cell on row 3, the second line.
    const QString path = writeStatement(dir, l, {{QStringLiteral("A1")}, {QStringLiteral("B1")}},
                                        QStringLiteral("extrato %1.xlsx"),
                                        [&](WorkbookWriter& w) { w.write(3, column, value); });
    auto out = importStatement(db, request(l, f, path));
    QVERIFY(!out);
    // The expected message is joined with + rather than arg(), so the %1 in the file name is
    // compared as written.
    QCOMPARE(out.error().message,
             QStringLiteral("O arquivo extrato %1.xlsx não está no layout QUALICORP: na planilha "
                            "\"Plan1\", linha 3, coluna ") +
                 QString::number(column) + QStringLiteral(" deveria conter ") + expected +
                 QStringLiteral(", mas contém \"") + found + QStringLiteral("\". Nada foi importado."));
    // No row of any kind is written, and the earlier OLD row stays.
    QCOMPARE(writtenRows(db), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM retorno WHERE apolice = 'OLD'")), 1);
}

// A SUL AMERICA statement (its dates in column 1) taken for a HUMANA one, whose key is column 1.
void TestStatementImport::anotherInsurersLayoutIsRefused()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("HUMANA SAUDE"));
    addProposal(db, f, QStringLiteral("A1"), 10);
    // The statement is written in one layout, with ISO dates in column 1, and imported with
    // another layout whose key is column 1.
    const QString path = writeStatement(dir, layoutById(LayoutId::SulAmerica), {{QStringLiteral("A1")}});
    auto out = importStatement(db, request(layoutById(LayoutId::HumanaNew), f, path));
    QVERIFY(!out);
    QCOMPARE(out.error().message,
             QStringLiteral("O arquivo extrato.xlsx não está no layout Humana: na planilha "
                            "\"Plan1\", linha 2, coluna 1 deveria conter o número da proposta ou do contrato, mas contém "
                            "\"2024-05-10\". Nada foi importado."));
    // The file is refused on its first line, and nothing is written.
    QCOMPARE(writtenRows(db), 0);
}

void TestStatementImport::textAmountsReadTheBrazilianWay_data()
{
    QTest::addColumn<QString>("cell");
    QTest::addColumn<double>("amount");
    // With one mark, a dot groups thousands and a comma marks decimals. With both marks, the later
    // one is the decimal mark, so 1.234,56 and 1,234.56 both read as 1234.56.
    QTest::newRow("dot groups thousands") << "1.234" << 1234.0;
    QTest::newRow("one thousand") << "1.000" << 1000.0;
    QTest::newRow("comma marks decimals") << "1,5" << 1.5;
    QTest::newRow("comma and three decimals") << "1,234" << 1.234;
    QTest::newRow("thousands and cents") << "1.234,56" << 1234.56;
    QTest::newRow("comma groups, dot cents") << "1,234.56" << 1234.56;
    QTest::newRow("negative") << "-1.234,56" << -1234.56;
}

// Amounts written as text in a statement cell are read by the sheet layer's one rule.
void TestStatementImport::textAmountsReadTheBrazilianWay()
{
    QFETCH(QString, cell);
    QFETCH(double, amount);
    QTemporaryDir dir;
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    // Both the first base column and the paid column of row 2 are overwritten with the same text.
    const QString path = writeStatement(dir, l, {{QStringLiteral("A1")}}, QStringLiteral("extrato.xlsx"),
                                        [&](WorkbookWriter& w) {
                                            w.write(2, l.baseColumns.first(), cell);
                                            w.write(2, l.paidColumn, cell);
                                        });
    // readStatementFile parses the file without a database, so no fixture is needed.
    auto lines = readStatementFile(path, l);
    QVERIFY2(lines, qPrintable(lines.ok() ? QString() : lines.error().text()));
    QCOMPARE(lines->size(), qsizetype(1));
    QCOMPARE(lines->first().base, amount);
    QCOMPARE(lines->first().paid, amount);
}

// A chargeback line is neither credited nor counted as a credit: it has its outcome, is listed,
// and the installment's real payment is still credited in full.
void TestStatementImport::negativeLinesAreListedNeverCredited()
{
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const Fixture f = baseFixture(db, QStringLiteral("AMIL"));
    addProposal(db, f, QStringLiteral("A1"), 10);
    addProposal(db, f, QStringLiteral("B1"), 10);
    const StatementLayout l = layoutById(LayoutId::HumanaNew);
    // A1/1 has a payment and a reversal, B1/1 only a reversal, and B1/2 a base of 300 with nothing
    // paid.
    auto out = importStatement(db, request(l, f, writeStatement(dir, l,
                                                                {{QStringLiteral("A1"), 1, 1000, 800},
                                                                 {QStringLiteral("A1"), 1, -200, -160},
                                                                 {QStringLiteral("B1"), 1, -500, -400},
                                                                 {QStringLiteral("B1"), 2, 300, 0}})));
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    // The two negative lines get their own outcome, while A1/1 and B1/2 are written.
    QCOMPARE(out->outcomes.value(kNegativeAmount), 2);
    QCOMPARE(out->outcomes.value(kCommissionWritten), 2);
    auto ledger = db.select(QStringLiteral("SELECT proposta, parcelas, credito FROM conta_produtor "
                                           "WHERE credito IS NOT NULL ORDER BY proposta, parcelas"));
    QCOMPARE(ledger->size(), qsizetype(2));
    QCOMPARE((*ledger)[0]["credito"].toDouble(), 100.0); // A1/1: 10 % of 1000, not of 800
    QCOMPARE((*ledger)[1]["parcelas"].toInt(), 2);       // B1/2; B1/1 has nothing
    // No negative amount reaches the ledger or the receivables, and B1/1 gets no receivable.
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE credito < 0 OR debito < 0")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE valor < 0 OR valorpago < 0")), 0);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = 'B1' AND parc = 1")), 0);

    // With an empty filter, the listing returns the two negative lines with their amounts as read.
    auto listed = statementListing(db, {});
    QVERIFY(listed);
    QCOMPARE(listed->size(), qsizetype(2));
    QCOMPARE((*listed)[0]["apolice"].toString(), QStringLiteral("A1"));
    QCOMPARE((*listed)[0]["valor_base"].toDouble(), -200.0);
    QCOMPARE((*listed)[1]["obs"].toString(), kNegativeAmount);

    // B1's payment arrives later: it is credited, not taken as already credited.
    auto later = importStatement(db, request(l, f, writeStatement(dir, l, {{QStringLiteral("B1"), 1, 500, 400}},
                                                                  QStringLiteral("depois.xlsx"))));
    QVERIFY2(later, qPrintable(later.ok() ? QString() : later.error().text()));
    // B1/1 was never credited, so its later payment with base 500 earns 10 % = 50.
    QCOMPARE(later->outcomes.value(kCommissionWritten), 1);
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE proposta = 'B1' AND "
                                      "parcelas = 1 AND credito = 50")), 1);
}

void TestStatementImport::settleModeSettlesTheReceivableFound_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<QString>("column"); // the receivable column the layout looks the key up in
    QTest::addColumn<QString>("prefix"); // statement cell = prefix + key + suffix
    QTest::addColumn<QString>("suffix");
    QTest::addColumn<int>("chunk");
    // Each layout gets two rows, one for chunk 1 and one for chunk 100.
    const auto row = [](const char* name, LayoutId l, const char* column, const char* prefix,
                        const char* suffix) {
        for (int chunk : {1, 100})
            QTest::newRow(qPrintable(QStringLiteral("%1, chunk %2").arg(QLatin1String(name)).arg(chunk)))
                << int(l) << QString::fromLatin1(column) << QString::fromLatin1(prefix)
                << QString::fromLatin1(suffix) << chunk;
    };
    // This layout looks the key up in nf; the other two look it up in doc.
    row("UNIHOSP", LayoutId::Unihosp, "nf", "", "");
    row("MEDPLAN", LayoutId::Medplan, "doc", "XX", "");
    row("multi-insurer sheet", LayoutId::MultiInsurer, "doc", "", " JOSE");
}

// The first receivable found keeps its own amounts and is settled with the statement's payment;
// a group without one gets a settled row of its own; importing again settles the same rows.
void TestStatementImport::settleModeSettlesTheReceivableFound()
{
    QFETCH(int, layout);
    QFETCH(QString, column);
    QFETCH(QString, prefix);
    QFETCH(QString, suffix);
    QFETCH(int, chunk);
    ARVO_TEST_DB(t);
    QTemporaryDir dir;
    Db& db = t.db();
    const StatementLayout l = layoutById(LayoutId(layout));
    // The insurer's name depends on the layout under test.
    const Fixture f = baseFixture(db, l.id == LayoutId::Unihosp ? QStringLiteral("UNIHOSP")
                                                                : QStringLiteral("MEDPLAN SAUDE"));
    // The key K%5 carries a percent sign.
    for (const char* key : {"K1", "K2", "K%5"})
        addProposal(db, f, QLatin1String(key), 10);
    // K1's expected installment 1 twice (the first is settled), and one of another insurer.
    const QString expected = QStringLiteral("INSERT INTO docreceber (cliente, tipo, %1, emissao, "
                                            "vencto, valor, liquido, parc) VALUES (:c, 'OU', :k, "
                                            "'2024/01/10', '2024/02/10', 100, :l, 1)")
                                 .arg(column);
    // Expected receivables: two for K1 (liquido 90 and 91), one for K%5 under another client code
    // (92) and one for K%5 under this insurer (93). K2 has none.
    insert(db, expected, {{QStringLiteral("c"), f.insurer}, {QStringLiteral("k"), QStringLiteral("K1")}, {QStringLiteral("l"), 90}});
    insert(db, expected, {{QStringLiteral("c"), f.insurer}, {QStringLiteral("k"), QStringLiteral("K1")}, {QStringLiteral("l"), 91}});
    insert(db, expected, {{QStringLiteral("c"), f.insurer + 1000}, {QStringLiteral("k"), QStringLiteral("K%5")}, {QStringLiteral("l"), 92}});
    insert(db, expected, {{QStringLiteral("c"), f.insurer}, {QStringLiteral("k"), QStringLiteral("K%5")}, {QStringLiteral("l"), 93}});

    // K1's two lines group into one payment of 300 + 500 = 800; K2 pays 700 and K%5 pays 600.
    StatementImportRequest req =
        request(l, f, writeStatement(dir, l,
                                     {{prefix + QStringLiteral("K1") + suffix, 1, 1000, 300},
                                      {prefix + QStringLiteral("K1") + suffix, 1, 1000, 500},
                                      {prefix + QStringLiteral("K2") + suffix, 1, 1000, 700},
                                      {prefix + QStringLiteral("K%5") + suffix, 1, 1000, 600}}));
    req.chunkGroups = chunk;
    // Snapshots every receivable in cod order as client, doc, nf, amounts, payment date, account
    // and source file.
    const auto state = [&db] {
        QStringList rows;
        const Rows found = db.select(QStringLiteral("SELECT * FROM docreceber ORDER BY cod")).value();
        for (const Row& r : found)
            rows << QStringList{r["cliente"].toString(), r["doc"].toString(), r["nf"].toString(),
                                r["valor"].toString(), r["liquido"].toString(),
                                r["valorpago"].toString(), r["pgto"].toDate().toString(Qt::ISODate),
                                r["conta"].toString(), r["docorigem"].toString()}
                        .join(QLatin1Char('|'));
        return rows;
    };
    // Two identical runs check that rerunning settles the same rows without adding any.
    for (int run = 1; run <= 2; ++run) {
        auto out = importStatement(db, req);
        QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
        // In the first run, K1 and K%5 settle rows they find and K2 gets a new settled row. In the
        // second run that new row is found as well, so three are settled and none is written.
        QCOMPARE(out->receivablesSettled, run == 1 ? 2 : 3);
        QCOMPARE(out->receivablesWritten, run == 1 ? 1 : 0);
        const QStringList rows = state();
        QCOMPARE(rows.size(), 5);
        // The key sits in whichever of doc and nf the layout uses, and the other field stays
        // empty.
        const QString key = column == QLatin1String("doc") ? QStringLiteral("K1|") : QStringLiteral("|K1");
        // The first K1 receivable keeps valor 100 and liquido 90 and is settled with the group's
        // 800.
        QCOMPARE(rows[0], QStringLiteral("%1|%2|100|90|800|2024-05-15|00002|extrato.xlsx").arg(f.insurer).arg(key));
        // The second K1 receivable is left untouched.
        QCOMPARE(rows[1], QStringLiteral("%1|%2|100|91|0|||").arg(f.insurer).arg(key));
        // The other client's K%5 row stays open.
        QVERIFY(rows[2].endsWith(QStringLiteral("|100|92|0|||")));
        QVERIFY(rows[3].endsWith(QStringLiteral("|100|93|600|2024-05-15|00002|extrato.xlsx")));
        // K2's own row has the key in both doc and nf, the base 1000 as valor, and the paid 700 as
        // liquido and valorpago.
        QCOMPARE(rows[4], QStringLiteral("%1|K2|K2|1000|700|700|2024-05-15|00002|extrato.xlsx").arg(f.insurer));
        // Settlement audit rows add up across runs: 2 after the first run, 2 + 3 = 5 after the
        // second.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'DOC. RECEBER' AND "
                                         "operacao = 'B' AND obs = 'BAIXA AUTOMÁTICA' AND favorecido = %1")
                               .arg(f.insurer)),
                 run == 1 ? 2 : 5);
        // Each run adds one audit row for K1's settlement of 800.
        QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE historico = 'A: K1 - Parc. 1' "
                                         "AND valor = 800")),
                 run);
    }
}

QTEST_GUILESS_MAIN(TestStatementImport)
#include "tst_statement_import.moc"
