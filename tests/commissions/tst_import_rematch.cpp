#include "commissions/CommissionReconciliation.h"
#include "commissions/ImportHistory.h"
#include "commissions/ImportRematch.h"
#include "commissions/ImportUndo.h"
#include "commissions/StatementImport.h"
#include "core/DatabaseBootstrap.h"
#include "tests/commissions/ImportFixture.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;
using namespace arvo::test;

namespace {

/// The rows of a table without its key, sorted: what was written, whatever order it came in.
QStringList rowsOf(Db& db, const QString& table)
{
    auto rows = db.select(QStringLiteral("SELECT * FROM %1").arg(table));
    if (!rows)
        qFatal("%s", qPrintable(rows.error().text()));
    QStringList out;
    for (const Row& r : *rows) {
        QStringList cells;
        for (qsizetype i = 1; i < r.values().size(); ++i)
            cells << (r.values()[i].isNull() ? QStringLiteral("NULL") : r.values()[i].toString());
        out << cells.join(u'|');
    }
    out.sort();
    return out;
}

/// Everything an import writes, keys included.
QStringList snapshot(Db& db)
{
    return test::snapshot(db, {"conta_produtor", "docreceber", "retorno"});
}

/// An office with proposals P1 to P3, P1 and P2 expected in May, and a statement of this
/// layout paying P1 and, under `secondKey`, P2's installment 1.
struct Scene
{
    Office o;
    StatementImportRequest request;
};

/// With `pme`, P2 is a PME proposal whose policy CP2 is its contract and its receivable's nf.
Scene setUp(Db& db, LayoutId id, const QTemporaryDir& dir, const QString& secondKey, bool pme = false)
{
    Scene s;
    s.o = office(db, id == LayoutId::Medplan ? QStringLiteral("MEDPLAN") : QStringLiteral("AMIL"));
    for (const char* number : {"P1", "P2", "P3"})
        proposal(db, s.o, QLatin1String(number));
    expected(db, s.o, QStringLiteral("P1"), 1, 90);
    expected(db, s.o, QStringLiteral("P2"), 1, 95);
    if (pme) {
        for (const char* sql : {"UPDATE seguros SET tipo = '01', contrato = 'CP2' WHERE proposta = 'P2'",
                                "UPDATE docreceber SET nf = 'CP2' WHERE doc = 'P2'"}) {
            if (!db.execRaw(QString::fromLatin1(sql)))
                qFatal("%s", sql);
        }
    }
    const StatementLayout layout = layoutById(id);
    // The same file name in both offices: it is the rows' docorigem.
    QDir(dir.path()).mkpath(secondKey);
    s.request = request(layout, s.o,
                        statement(dir, layout, {{QStringLiteral("P1"), 1, 700}, {secondKey, 1, 810}},
                                  secondKey + QStringLiteral("/extrato.xlsx")));
    return s;
}

int proposalCode(Db& db, const QString& number)
{
    return count(db, QStringLiteral("SELECT codigo FROM seguros WHERE proposta = '%1'").arg(number));
}

RematchRequest rematch(int run, int line, int proposal)
{
    RematchRequest r;
    r.run = run;
    r.line = line;
    r.proposal = proposal;
    r.user = QStringLiteral("JOAO");
    r.today = QDate(2024, 5, 20);
    return r;
}

QString arvoOutput(const TestDatabase& t, QStringList args, int* exitCode)
{
    QProcess p;
    args << QStringLiteral("--socket") << serverSocket() << QStringLiteral("--database") << t.name();
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"), args);
    if (!p.waitForFinished(120000))
        return QStringLiteral("timed out");
    *exitCode = p.exitCode();
    return QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError());
}

} // namespace

class TestImportRematch : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void layoutKeptWithTheRunReadsBack();
    void rerunWritesWhatAMatchedLineWould_data();
    void rerunWritesWhatAMatchedLineWould();
    void rerunOverRowsOfTheSameRunIsUndone_data();
    void rerunOverRowsOfTheSameRunIsUndone();
    void refusals_data();
    void refusals();
    void commandLine();
    void upgradeGivesAnOlderHistoryItsColumns();
};

// The re-run writes with the run's own layout: every layout the office has must come back
// from the history as it went in.
void TestImportRematch::layoutKeptWithTheRunReadsBack()
{
    for (int id = 0; id <= int(LayoutId::MultiInsurer); ++id) {
        const StatementLayout layout =
            LayoutId(id) == LayoutId::MultiInsurer ? multiInsurerLayout() : layoutById(LayoutId(id));
        auto back = layoutFromJson(layoutJson(layout));
        QVERIFY2(back, qPrintable(layout.name));
        QCOMPARE(*back, layout);
    }
}

void TestImportRematch::rerunWritesWhatAMatchedLineWould_data()
{
    QTest::addColumn<int>("layout");
    QTest::addColumn<bool>("pme");
    QTest::newRow("replace mode") << int(LayoutId::Qualicorp) << false;
    QTest::newRow("settle mode") << int(LayoutId::Medplan) << false;
    QTest::newRow("a PME receivable found by its policy") << int(LayoutId::HumanaNew) << true;
}

// One office imports a statement where P2's line matched; another imports it with a key no
// proposal has and then picks P2 for that line. The ledger, the receivables and the run's
// counts come out the same; undoing the run takes the re-run away with it.
void TestImportRematch::rerunWritesWhatAMatchedLineWould()
{
    QFETCH(int, layout);
    QFETCH(bool, pme);
    QTemporaryDir dir;
    ARVO_TEST_DB(matched);
    const Scene a = setUp(matched.db(), LayoutId(layout), dir,
                          pme ? QStringLiteral("CP2") : QStringLiteral("P2"), pme);
    const int runA = imported(matched.db(), a.request);
    QCOMPARE((*importRun(matched.db(), runA))->outcomes.value(kCommissionWritten), 2);

    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Scene b = setUp(db, LayoutId(layout), dir, QStringLiteral("X2"), pme);
    const QStringList before = snapshot(db);
    const int run = imported(db, b.request);
    QCOMPARE((*importRun(db, run))->outcomes.value(kNotFound), 1);
    auto line = db.scalar(QStringLiteral("SELECT linha FROM importacoes_linhas WHERE importacao = "
                                         ":r AND apolice = 'X2'"),
                          {{QStringLiteral("r"), run}});
    QVERIFY(line && !line->isNull());

    auto out = rematchImportLine(db, rematch(run, line->toInt(), proposalCode(db, QStringLiteral("P2"))));
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    QCOMPARE(out->marker, kCommissionWritten);
    QCOMPARE(out->credits, 1);
    QCOMPARE(out->charges, pme ? 0 : 1); // no charge on PME lines here
    QCOMPARE(out->paid, 810.0);

    for (const char* table : {"conta_produtor", "docreceber"})
        QCOMPARE(rowsOf(db, QLatin1String(table)), rowsOf(matched.db(), QLatin1String(table)));
    const QString obs = QStringLiteral("SELECT GROUP_CONCAT(obs ORDER BY codigo) FROM retorno");
    QCOMPARE(db.scalar(obs)->toString(), matched.db().scalar(obs)->toString());
    const ImportRun rerun = **importRun(db, run);
    const ImportRun first = **importRun(matched.db(), runA);
    QCOMPARE(rerun.outcomes, first.outcomes);
    QCOMPARE(rerun.credits, first.credits);
    QCOMPARE(rerun.charges, first.charges);
    QCOMPARE(rerun.receivablesWritten, first.receivablesWritten);
    QCOMPARE(rerun.receivablesSettled, first.receivablesSettled);
    QCOMPARE(count(db, QStringLiteral("SELECT producao FROM importacoes_linhas WHERE apolice = 'X2'")),
             proposalCode(db, QStringLiteral("P2")));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE operacao = 'A' AND "
                                      "operador = 'JOAO' AND historico = 'Reprocessar Linha %1 da "
                                      "Importação Nº %2'")
                           .arg(line->toInt())
                           .arg(run)),
             1);

    auto undone = undoImport(db, run, QStringLiteral("JOAO"));
    QVERIFY2(undone, qPrintable(undone.ok() ? QString() : undone.error().text()));
    QCOMPARE(snapshot(db), before);
}

void TestImportRematch::rerunOverRowsOfTheSameRunIsUndone_data()
{
    QTest::addColumn<int>("layout");
    QTest::newRow("replace mode") << int(LayoutId::Qualicorp);
    QTest::newRow("settle mode") << int(LayoutId::Medplan);
}

// The unmatched line is given P1, whose receivable the run itself wrote or settled: the re-run
// deletes or settles again a row the history already holds. The history must keep it as the
// re-run left it, or the undo takes the re-run's write for a change made after the run.
void TestImportRematch::rerunOverRowsOfTheSameRunIsUndone()
{
    QFETCH(int, layout);
    QTemporaryDir dir;
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Scene s = setUp(db, LayoutId(layout), dir, QStringLiteral("X2"));
    const QStringList before = snapshot(db);
    const int run = imported(db, s.request);
    const QString recorded = QStringLiteral("SELECT COUNT(*) FROM importacoes_alteracoes A JOIN "
                                            "docreceber D ON D.cod = A.chave WHERE A.importacao = "
                                            "%1 AND A.tabela = 'docreceber' AND D.doc = 'P1'")
                                 .arg(run);
    QCOMPARE(count(db, recorded), 1);
    auto out = rematchImportLine(db, rematch(run, 3, proposalCode(db, QStringLiteral("P1"))));
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));
    auto undone = undoImport(db, run, QStringLiteral("JOAO"));
    QVERIFY2(undone, qPrintable(undone.ok() ? QString() : undone.error().text()));
    QCOMPARE(snapshot(db), before);
}

void TestImportRematch::refusals_data()
{
    QTest::addColumn<QString>("case_");
    QTest::addColumn<QString>("message");
    QTest::newRow("the line was written off already")
        << "twice" << "A linha 3 da importação Nº 1 não está sem proposta localizada (COM.GERADA).";
    QTest::newRow("a line that matched")
        << "matched" << "A linha 2 da importação Nº 1 não está sem proposta localizada (COM.GERADA).";
    QTest::newRow("no such proposal") << "no proposal" << "A proposta de código 999 não existe.";
    QTest::newRow("a proposal of another insurer")
        << "other insurer" << "A proposta P7 não é da seguradora do extrato (AMIL).";
    QTest::newRow("no such run") << "no run" << "A importação Nº 7 não existe.";
    QTest::newRow("no such line") << "no line" << "A importação Nº 1 não tem a linha 40.";
    QTest::newRow("the run was undone")
        << "undone" << "A importação Nº 1 foi desfeita; a linha 3 não pode ser reprocessada.";
    QTest::newRow("a later import took the installment")
        << "later" << "A linha 3 da importação Nº 1 não pode ser reprocessada: a importação Nº 2 (";
}

// Each refusal leaves every table and the run as they were.
void TestImportRematch::refusals()
{
    QFETCH(QString, case_);
    QFETCH(QString, message);
    QTemporaryDir dir;
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Scene s = setUp(db, LayoutId::Qualicorp, dir, QStringLiteral("X2"));
    const int run = imported(db, s.request);
    QCOMPARE(run, 1);
    const int p2 = proposalCode(db, QStringLiteral("P2"));
    RematchRequest r = rematch(run, 3, p2);
    if (case_ == QLatin1String("twice")) {
        QVERIFY(rematchImportLine(db, r));
    } else if (case_ == QLatin1String("matched")) {
        r.line = 2;
    } else if (case_ == QLatin1String("no proposal")) {
        r.proposal = 999;
    } else if (case_ == QLatin1String("other insurer")) {
        Office other = office(db, QStringLiteral("GEAP"));
        proposal(db, other, QStringLiteral("P7"));
        r.proposal = proposalCode(db, QStringLiteral("P7"));
    } else if (case_ == QLatin1String("no run")) {
        r.run = 7;
    } else if (case_ == QLatin1String("no line")) {
        r.line = 40;
    } else if (case_ == QLatin1String("undone")) {
        QVERIFY(undoImport(db, run, QStringLiteral("JOAO")));
    } else {
        const StatementLayout layout = layoutById(LayoutId::Qualicorp);
        imported(db, request(layout, s.o,
                             statement(dir, layout, {{QStringLiteral("P2"), 1}}, QStringLiteral("c.xlsx"))));
    }
    const QStringList state = snapshot(db);
    const QString lines = QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS(':', resultado, producao) "
                                         "ORDER BY codigo) FROM importacoes_linhas");
    const QString outcomes = db.scalar(lines)->toString();

    auto out = rematchImportLine(db, r);
    QVERIFY(!out);
    QVERIFY2(out.error().message.startsWith(message), qPrintable(out.error().message));
    QCOMPARE(snapshot(db), state);
    QCOMPARE(db.scalar(lines)->toString(), outcomes);
}

// arvo rematch-line: a dry run writes nothing, then the line is written off; a refusal is one
// "arvo:" line.
void TestImportRematch::commandLine()
{
    QTemporaryDir dir;
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Scene s = setUp(db, LayoutId::Medplan, dir, QStringLiteral("X2"));
    const int run = imported(db, s.request);
    const QStringList args{QStringLiteral("rematch-line"), QStringLiteral("--import"),
                           QString::number(run), QStringLiteral("--line"), QStringLiteral("3"),
                           QStringLiteral("--proposal"),
                           QString::number(proposalCode(db, QStringLiteral("P2")))};
    const QStringList state = snapshot(db);
    int code = -1;
    QString out = arvoOutput(t, args + QStringList{QStringLiteral("--dry-run")}, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("resultado: COM.GERADA\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("simulação: nada foi gravado")), qPrintable(out));
    QCOMPARE(snapshot(db), state);

    out = arvoOutput(t, args, &code);
    QCOMPARE(code, 0);
    QVERIFY2(out.contains(QStringLiteral("recebimentos baixados: 1\n")), qPrintable(out));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = 'P2' AND pgto IS "
                                      "NOT NULL")),
             1);
    out = arvoOutput(t, args, &code);
    QCOMPARE(code, 1);
    QCOMPARE(out, QStringLiteral("arvo: A linha 3 da importação Nº %1 não está sem proposta "
                                 "localizada (COM.GERADA).\n")
                      .arg(run));
}

// A database whose history predates the kept layout and the receivables table: the upgrade
// adds them (twice is harmless), fills the table for the rows there, drops what the earlier
// history kept instead, and a run without its layout refuses the re-run.
void TestImportRematch::upgradeGivesAnOlderHistoryItsColumns()
{
    QTemporaryDir dir;
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Scene s = setUp(db, LayoutId::Qualicorp, dir, QStringLiteral("X2"));
    const int run = imported(db, s.request);
    // As a history of an earlier version kept the receivables: generated columns of every
    // record, or nothing at all.
    for (const char* sql :
         {"DROP TABLE importacoes_receber",
          "ALTER TABLE importacoes_alteracoes ADD COLUMN receber_vencto DATE AS (IF(tabela = "
          "'docreceber', JSON_VALUE(antes, '$.vencto'), NULL)) PERSISTENT, ADD INDEX "
          "ix_importacoes_alteracoes_vencto (receber_vencto), ADD INDEX "
          "ix_importacoes_alteracoes_pendente (importacao, pendente)",
          "ALTER TABLE importacoes DROP COLUMN layout_def, DROP COLUMN empresa, DROP COLUMN "
          "enc_pme, DROP COLUMN enc_ind"})
        QVERIFY(db.execRaw(QString::fromLatin1(sql)));
    for (int i = 0; i < 2; ++i) {
        const Status st = upgradeDatabase(db);
        QVERIFY2(st, qPrintable(st.ok() ? QString() : st.error().text()));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT GROUP_CONCAT(CONCAT_WS('/', R.doc, R.parc, "
                                      "R.vencto)) FROM importacoes_receber R JOIN "
                                      "importacoes_alteracoes A ON A.codigo = R.alteracao WHERE "
                                      "A.operacao = 'E' AND A.tabela = 'docreceber'"))
                 ->toString(),
             QStringLiteral("P1/1/2024-05-10"));
    QCOMPARE(count(db, QStringLiteral("SELECT COUNT(*) FROM information_schema.STATISTICS WHERE "
                                      "TABLE_SCHEMA = DATABASE() AND TABLE_NAME = "
                                      "'importacoes_alteracoes' AND INDEX_NAME IN "
                                      "('ix_importacoes_alteracoes_vencto', "
                                      "'ix_importacoes_alteracoes_pendente')")),
             0);
    auto out = rematchImportLine(db, rematch(run, 3, proposalCode(db, QStringLiteral("P2"))));
    QVERIFY(!out);
    QCOMPARE(out.error().message, QStringLiteral("A importação Nº %1 foi gravada sem o seu layout; "
                                                 "importe o arquivo de novo para baixar a linha.")
                                      .arg(run));
    // The undo and the reconciliation read through the indexes the upgrade put back.
    ReconciliationRequest month;
    month.month = QDate(2024, 5, 1);
    QVERIFY(reconcileCommissions(db, month));
    QVERIFY(undoImport(db, run, QStringLiteral("JOAO")));
}

QTEST_GUILESS_MAIN(TestImportRematch)
#include "tst_import_rematch.moc"
