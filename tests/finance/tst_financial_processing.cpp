/*
 * Runs the month processing of the finance module against a seeded test database and checks the
 * rows it writes. Each account gets its month credit and debit in contascorrente_saldo. With the
 * chart option, planocontas gets month totals rolled up to every ancestor code. snapshot renders
 * both tables as text for whole-table comparison, and monthOf reads one month's pair. Further
 * cases run processMonth twice, on two seats at once and as two arvo command-line processes, each
 * expecting the rows of a single run, and check that a bad month or year is refused before any
 * table changes.
 */
#include "finance/FinancialProcessing.h"
#include "tests/support/TestDatabase.h"

#include <QProcess>
#include <QTest>

using namespace arvo;

namespace {

/// Accounts 01 and 02 with March 2024 movements, 03 with a stale balance row and no
/// movement, 04 without a balance row; a chart 1 > 11 > 111 > 11101 > 11101001/11101002 and
/// a branch 2 > 21 > 211 holding a stale March total.
void fixture(Db& db)
{
    // A failed statement returns only from this helper through QVERIFY2, and the failure is still
    // recorded against the running test. The 2024/02/29 and 2024/04/01 movements sit just outside
    // March. The debit with a NULL planoconta counts for account 01 but for no chart code. Account
    // 99 has neither an account row nor a chart row 99999999.
    for (const char* sql : {
             "INSERT INTO contascorrente (conta, descricao) VALUES ('01', 'BANCO'), "
             "('02', 'CAIXA'), ('03', 'POUPANCA'), ('04', 'RESERVA')",
             "INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred3, deb3, cred2) VALUES "
             "('01', '2024', 10, 500, 500, 7), ('03', '2024', 20, 77, 11, 0)",
             "INSERT INTO planocontas (codigo, descricao, chave, cred2) VALUES "
             "('1', 'ATIVO', 'x', 0), ('11', 'CIRCULANTE', 'x', 0), ('111', 'DISPONIVEL', 'x', 0), "
             "('11101', 'BANCOS', 'x', 0), ('11101001', 'BANCO A', 'x', 8), "
             "('11101002', 'BANCO B', 'x', 0), ('2', 'PASSIVO', 'x', 0), "
             "('21', 'CIRCULANTE', 'x', 0), ('211', 'FORNECEDORES', 'x', 0)",
             "UPDATE planocontas SET cred3 = 5 WHERE codigo = '211'",
             "INSERT INTO financeiro (conta, data, tipo, credito, debito, planoconta) VALUES "
             "('01', '2024/03/01', 'C', 100, NULL, '11101001'), "
             "('01', '2024/03/31', 'D', NULL, 30, '11101002'), "
             "('01', '2024/03/20', 'D', NULL, 20, NULL), "
             "('02', '2024/03/15', 'C', 50, NULL, '11101'), "
             "('01', '2024/02/29', 'C', 999, NULL, '11101001'), "
             "('01', '2024/04/01', 'C', 999, NULL, '11101001'), "
             "('99', '2024/03/10', 'C', 40, NULL, '99999999')"})
        QVERIFY2(db.execRaw(QString::fromLatin1(sql)), sql);
}

/// Every balance and chart row, as text, to compare whole tables.
QStringList snapshot(Db& db)
{
    QStringList out;
    for (const char* sql : {"SELECT * FROM contascorrente_saldo ORDER BY conta, ano",
                            "SELECT * FROM planocontas ORDER BY codigo"}) {
        auto rows = db.select(QString::fromLatin1(sql));
        // On a failed query the result is a one-element list holding the error text, so a
        // comparison with a good snapshot fails and shows that text instead of matching.
        if (!rows)
            return {rows.error().text()};
        for (const Row& r : *rows) {
            QStringList values;
            for (const QVariant& v : r.values())
                values << (v.isNull() ? QStringLiteral("NULL") : v.toString());
            out << values.join(u'|');
        }
    }
    return out;
}

/// credM and debM of one row as "cred/deb", NULL shown as such.
QString monthOf(Db& db, const QString& table, const QString& key, const QString& where, int m = 3)
{
    // Column names are built from m (3 gives cred3 and deb3), and table and where are pasted into
    // the SQL; only the key is bound. The where text must therefore end with the column compared
    // to :k, as balance's "ano = '2024' AND conta" does.
    auto row = db.selectOne(QStringLiteral("SELECT cred%1, deb%1 FROM %2 WHERE %3 = :k")
                                .arg(m)
                                .arg(table, where),
                            {{QStringLiteral("k"), key}});
    // A failed query and an empty result both read as "no row", which never equals a cred/deb
    // pair.
    if (!row || !row->has_value())
        return QStringLiteral("no row");
    auto text = [](const QVariant& v) { return v.isNull() ? QStringLiteral("NULL") : v.toString(); };
    return text((**row).value(0)) + u'/' + text((**row).value(1));
}

QString balance(Db& db, const QString& conta)
{
    // Always the 2024 row of the account, month 3 by default.
    return monthOf(db, QStringLiteral("contascorrente_saldo"), conta,
                 QStringLiteral("ano = '2024' AND conta"));
}

QString chart(Db& db, const QString& code, int m = 3)
{
    return monthOf(db, QStringLiteral("planocontas"), code, QStringLiteral("codigo"), m);
}

QProcess* startArvo(const test::TestDatabase& t, const QStringList& args)
{
    // The caller owns the returned process, and the tests keep it in a std::unique_ptr.
    // ARVO_BINARY_DIR is joined to the path as a string literal at compile time. The arguments
    // name the test server socket and this test's database, then the process-month command and its
    // options.
    auto* p = new QProcess;
    p->start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
             QStringList{"--socket", test::serverSocket(), "--database", t.name(),
                         "process-month"} + args);
    return p;
}

} // namespace

class TestFinancialProcessing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void accountsGetTheMonthsSums();
    void chartRollsUpToEachAncestorOnce();
    void secondRunGivesTheSameRows();
    void twoSeatsAtOnceGiveTheRowsOfOne();
    void twoProcessesAtOnceGiveTheRowsOfOne();
    void monthIsCheckedBeforeAnythingRuns_data();
    void monthIsCheckedBeforeAnythingRuns();
};

void TestFinancialProcessing::accountsGetTheMonthsSums()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    auto run = processMonth(t.db(), 3, 2024, false);
    // error() is read only when run failed, so a passing run never builds the message.
    QVERIFY2(run, run ? "" : qPrintable(run.error().text()));
    // 01 gets 100 credited on 03/01, and 30 + 20 = 50 debited on 03/31 and 03/20. The 999 credits
    // of 02/29 and 04/01 are left out, so both ends of the month count and nothing beyond them
    // does.
    QCOMPARE(balance(t.db(), "01"), QStringLiteral("100/50"));
    QCOMPARE(balance(t.db(), "02"), QStringLiteral("50/0"));
    // A balance row without movements in the month gets 0 and 0.
    QCOMPARE(balance(t.db(), "03"), QStringLiteral("0/0"));
    // A new row has only the month filled; the opening balance stays NULL.
    QCOMPARE(balance(t.db(), "04"), QStringLiteral("0/0"));
    QVERIFY(t.db().scalar("SELECT SaldoAnt IS NULL AND cred2 IS NULL FROM contascorrente_saldo "
                          "WHERE conta = '04' AND ano = '2024'")
                ->toBool());
    // Other months and the opening balance are left alone; no row for unknown account 99.
    QCOMPARE(t.db().scalar("SELECT CONCAT(SaldoAnt, '/', cred2) FROM contascorrente_saldo "
                           "WHERE conta = '01'")->toString(),
             QStringLiteral("10/7"));
    // The fixture had balance rows for 01 and 03 only; the run adds 02 and 04, making four, and
    // none for 99, which has no account row.
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM contascorrente_saldo")->toInt(), 4);
    // One entry per account row in contascorrente; index 0 is 01, with its 100 and 50.
    QCOMPARE(run->accounts.size(), qsizetype(4));
    QCOMPARE(run->accounts[0].credit, 100.0);
    QCOMPARE(run->accounts[0].debit, 50.0);
    // Without the chart option the chart is not touched.
    QCOMPARE(chart(t.db(), "211"), QStringLiteral("5/NULL"));
}

void TestFinancialProcessing::chartRollsUpToEachAncestorOnce()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    auto run = processMonth(t.db(), 3, 2024, true);
    QVERIFY2(run, run ? "" : qPrintable(run.error().text()));
    QCOMPARE(chart(t.db(), "11101001"), QStringLiteral("100/0"));
    QCOMPARE(chart(t.db(), "11101002"), QStringLiteral("0/30"));
    // The credit posted on the five-digit code counts once for it.
    QCOMPARE(chart(t.db(), "11101"), QStringLiteral("150/30"));
    // Each ancestor up to 1 receives the same 150/30, so a total is not added again at every level
    // it passes.
    QCOMPARE(chart(t.db(), "111"), QStringLiteral("150/30"));
    QCOMPARE(chart(t.db(), "11"), QStringLiteral("150/30"));
    QCOMPARE(chart(t.db(), "1"), QStringLiteral("150/30"));
    // A stale total is replaced, another month is kept.
    QCOMPARE(chart(t.db(), "211"), QStringLiteral("0/0"));
    // February's 8 credit and NULL debit from the fixture stay as they were.
    QCOMPARE(chart(t.db(), "11101001", 2), QStringLiteral("8/NULL"));
    // Six codes hold March amounts here: 11101001, 11101002, 11101, 111, 11 and 1.
    QCOMPARE(run->chartCodesWritten, 6);
    // A code missing from the chart adds nothing anywhere.
    QCOMPARE(t.db().scalar("SELECT COUNT(*) FROM planocontas")->toInt(), 9);
}

// A second run over the same data must reproduce both tables exactly, so processing has to replace
// month values rather than add to them.
void TestFinancialProcessing::secondRunGivesTheSameRows()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    QVERIFY(processMonth(t.db(), 3, 2024, true));
    const QStringList once = snapshot(t.db());
    QVERIFY(processMonth(t.db(), 3, 2024, true));
    QCOMPARE(snapshot(t.db()), once);
}

// After one run every March total is set to 999, then two seats process the month together. Both
// tables must end as after the single run, so neither the stale values nor the other run's writes
// may leak into the result.
void TestFinancialProcessing::twoSeatsAtOnceGiveTheRowsOfOne()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    QVERIFY(processMonth(t.db(), 3, 2024, true));
    const QStringList once = snapshot(t.db());
    QVERIFY(t.db().execRaw("UPDATE planocontas SET cred3 = 999, deb3 = 999"));
    QVERIFY(t.db().execRaw("UPDATE contascorrente_saldo SET cred3 = 999"));
    // The callback runs once per seat, so failures are counted in an atomic and checked here after
    // both seats finish.
    QAtomicInt failures = 0;
    test::onSeats(t, 2, [&failures](Db& db, int) {
        if (!processMonth(db, 3, 2024, true))
            failures.fetchAndAddRelaxed(1);
    });
    QCOMPARE(failures.loadRelaxed(), 0);
    QCOMPARE(snapshot(t.db()), once);
}

// The same check across two arvo processes started together on a chart made stale with 999; each
// must exit 0. Only a's standard output is inspected: it must list 01 BANCO with 100.00 in and
// 50.00 out, and six chart codes written.
void TestFinancialProcessing::twoProcessesAtOnceGiveTheRowsOfOne()
{
    ARVO_TEST_DB(t);
    fixture(t.db());
    QVERIFY(processMonth(t.db(), 3, 2024, true));
    const QStringList once = snapshot(t.db());
    QVERIFY(t.db().execRaw("UPDATE planocontas SET cred3 = 999"));
    const QStringList args{"--month", "03", "--year", "2024", "--chart"};
    std::unique_ptr<QProcess> a(startArvo(t, args));
    std::unique_ptr<QProcess> b(startArvo(t, args));
    QVERIFY(a->waitForFinished(60000));
    QVERIFY(b->waitForFinished(60000));
    QCOMPARE(a->exitCode(), 0);
    QCOMPARE(b->exitCode(), 0);
    const QString out = QString::fromUtf8(a->readAllStandardOutput());
    QVERIFY2(out.contains(QStringLiteral("01 BANCO: entrada 100.00 saída 50.00\n")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("códigos do plano de contas gravados: 6\n")), qPrintable(out));
    QCOMPARE(snapshot(t.db()), once);
}

// Each row holds the month and year as typed and the message expected. An empty month or year
// shares processingNeedsMonthMessage(). "0", "13" and "mar" fall outside 1 to 12, and "24" is not
// a four-digit year.
void TestFinancialProcessing::monthIsCheckedBeforeAnythingRuns_data()
{
    QTest::addColumn<QString>("month");
    QTest::addColumn<QString>("year");
    QTest::addColumn<QString>("message");
    const QString needs = processingNeedsMonthMessage();
    const QString badMonth = QStringLiteral("Mês inválido: informe um mês de 1 a 12.");
    QTest::newRow("empty month") << "" << "2024" << needs;
    QTest::newRow("empty year") << "3" << "" << needs;
    QTest::newRow("month 0") << "0" << "2024" << badMonth;
    QTest::newRow("month 13") << "13" << "2024" << badMonth;
    QTest::newRow("text") << "mar" << "2024" << badMonth;
    QTest::newRow("two-digit year") << "3" << "24"
                                    << QStringLiteral("Ano inválido: informe o ano com quatro dígitos.");
}

// The message is checked first at parseProcessingMonth, then from the command line. There it must
// come after "arvo: " on standard error with exit code 1, and both tables must stay as the fixture
// left them.
void TestFinancialProcessing::monthIsCheckedBeforeAnythingRuns()
{
    QFETCH(QString, month);
    QFETCH(QString, year);
    QFETCH(QString, message);
    auto parsed = parseProcessingMonth(month, year);
    QVERIFY(!parsed);
    QCOMPARE(parsed.error().message, message);

    ARVO_TEST_DB(t);
    fixture(t.db());
    const QStringList before = snapshot(t.db());
    // An empty month or year is passed as an empty argument value, not dropped from the list.
    std::unique_ptr<QProcess> p(startArvo(t, {"--month", month, "--year", year}));
    QVERIFY(p->waitForFinished(60000));
    QCOMPARE(p->exitCode(), 1);
    QVERIFY(QString::fromUtf8(p->readAllStandardError()).startsWith(QStringLiteral("arvo: ") + message));
    QCOMPARE(snapshot(t.db()), before);
}

QTEST_GUILESS_MAIN(TestFinancialProcessing)
#include "tst_financial_processing.moc"
