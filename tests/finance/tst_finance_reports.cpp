/*
 * Tests the finance reports and listings against seeded test databases. It covers the account
 * statement's opening and running balances, the management summary's overdue, due and ahead totals
 * with their ageing bands, and the chart report's monthly figures. It also covers phone
 * formatting, the supplier and client listing filters, and the command-line tool that writes these
 * reports to PDF and XLSX files. Fixture helpers insert rows with raw SQL, and small helpers
 * flatten results into strings so a whole report is checked in one comparison. Summary dates are
 * measured from the fixed kToday.
 */
#include "finance/FinanceReports.h"
#include "finance/Listings.h"
#include "core/InputHelpers.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QTest>

using namespace arvo;

namespace {

// A fixed report date keeps the days late of every fixture row the same on any run.
const QDate kToday(2024, 5, 31);

void exec(Db& db, const char* sql)
{
    auto st = db.execRaw(QString::fromLatin1(sql));
    // A failing insert fails the running test with the database's error text.
    QVERIFY2(st, qPrintable(st ? QString() : st.error().text()));
}

/// Account 001 opening 1000 for 2024 with January processed; 002 has movements and no 2024 row.
void statementFixture(Db& db)
{
    exec(db, "INSERT INTO contascorrente (conta, descricao) VALUES ('001', 'BANCO'), ('002', 'CAIXA')");
    exec(db, "INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred1, deb1) "
             "VALUES ('001', '2024', 1000, 500, 200)");
    // The February rows are inserted out of date order, the 20th before the 10th, so the listings
    // below also show that lines come back sorted by date.
    exec(db, "INSERT INTO financeiro (conta, data, tipo, credito, debito, historico, doc) VALUES "
             "('001', '2024/01/05', 'C', 500, NULL, 'JAN C', '1'), "
             "('001', '2024/01/06', 'D', NULL, 200, 'JAN D', '2'), "
             "('001', '2024/02/02', 'C', 100, NULL, 'FEV 02', '3'), "
             "('001', '2024/02/20', 'C', 10, NULL, 'FEV 20', '5'), "
             "('001', '2024/02/10', 'D', NULL, 40, 'FEV 10', '4'), "
             "('002', '2024/02/15', 'C', 70, NULL, 'OUTRA', '6')");
}

QStringList lines(const AccountStatement& st)
{
    QStringList out;
    for (const AccountLine& l : st.lines)
        out << QStringLiteral("%1 %2 %3").arg(l.data.toString("dd/MM"), l.conta).arg(l.saldo, 0, 'f', 2);
    return out;
}

/// Open receivables 100 (30 days late), 50 (31), 200 (331), 650 ahead; a paid one; payable 80.
void summaryFixture(Db& db)
{
    // C's 331 days are the 179 days left in 2023 after 5 July plus the 152 days up to 31 May 2024.
    exec(db, "INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, liquido, pgto) VALUES "
             "(1, 'OU', 'A', '2024/01/01', '2024/05/01', 100, 100, NULL), "
             "(1, 'OU', 'B', '2024/01/01', '2024/04/30', 50, 50, NULL), "
             "(1, 'OU', 'C', '2023/01/01', '2023/07/05', 200, 200, NULL), "
             "(1, 'OU', 'D', '2024/01/01', '2024/06/10', 650, 650, NULL), "
             "(1, 'OU', 'E', '2024/01/01', '2024/04/10', 999, 999, '2024/04/10')");
    // Due 30/05, so this payable is 1 day late.
    exec(db, "INSERT INTO docpagar (fornecedor, fixa, tipo, doc, emissao, vencto, valor) VALUES "
             "(1, 'N', 'DP', 'P', '2024/05/01', '2024/05/30', 80)");
}

QString summaryText(const ManagementSummary& s)
{
    const auto& r = s.receivable;
    const auto& p = s.payable;
    QStringList bands;
    for (int b = 0; b < kAgeingBands; ++b)
        if (r.bands[b] || p.bands[b])
            bands << ageingBandLabel(b) + u':' + summaryMoney(r.bands[b]) + u'/' + summaryMoney(p.bands[b]);
    // Fields in order: receivable overdue, due today, ahead and total, the three shares of the
    // total, payable overdue, the overdue difference, then the bands.
    return QStringList{summaryMoney(r.overdue), summaryMoney(r.dueToday), summaryMoney(r.ahead),
                       summaryMoney(r.total()), summaryShare(r.overdue, r.total()),
                       summaryShare(r.dueToday, r.total()), summaryShare(r.ahead, r.total()),
                       summaryMoney(p.overdue), signedMoney(r.overdue - p.overdue),
                       bands.join(u' ')}
        .join(u'|');
}

} // namespace

class TestFinanceReports : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void statementOpensWithTheBalanceAtItsStart();
    void statementWithoutAccountKeepsEachAccountsBalance();
    void summaryAgesBothSides();
    void summaryWithNothingOpenIsZero();
    void summaryOnTwoSeatsGivesTheSameFigures();
    void summaryCashAndBanks();
    void ageingBands_data();
    void ageingBands();
    void chartReportTreatsEmptyAsZero();
    void phones_data();
    void phones();
    void supplierFilters_data();
    void supplierFilters();
    void clientFilters();
    void commandsWriteTheirReports();
};

void TestFinanceReports::statementOpensWithTheBalanceAtItsStart()
{
    ARVO_TEST_DB(t);
    statementFixture(t.db());
    // Snapshot of the stored running balances, with N for NULL, to compare after printing.
    const QString before = t.db().scalar("SELECT GROUP_CONCAT(IFNULL(saldoconta, 'N')) FROM financeiro")->toString();
    auto st = accountStatement(t.db(), QDate(2024, 2, 10), QDate(2024, 2, 29), "001");
    QVERIFY2(st, st ? "" : qPrintable(st.error().text()));
    // The 1000 opening plus January's 500 - 200 from the year row, plus the 100 credit of 02/02
    // before the period, gives 1400.
    QCOMPARE(QString::number(st->opening, 'f', 2), QStringLiteral("1400.00"));
    // 1400 - 40 on the 10th, then + 10 on the 20th.
    QCOMPARE(lines(*st), (QStringList{"10/02 001 1360.00", "20/02 001 1370.00"}));
    // The totals count only movements inside the period.
    QCOMPARE(st->totalCredit, 10.0);
    QCOMPARE(st->totalDebit, 40.0);
    // Printing never rewrites the stored balances.
    QCOMPARE(t.db().scalar("SELECT GROUP_CONCAT(IFNULL(saldoconta, 'N')) FROM financeiro")->toString(), before);

    // From the 1st of January the opening is the year's opening balance.
    st = accountStatement(t.db(), QDate(2024, 1, 1), QDate(2024, 1, 31), "001");
    QVERIFY(st);
    QCOMPARE(st->opening, 1000.0);
    // 1000 + 500 = 1500, then - 200 = 1300.
    QCOMPARE(lines(*st), (QStringList{"05/01 001 1500.00", "06/01 001 1300.00"}));

    // No 2024 balance row: the movements are listed from 0.
    st = accountStatement(t.db(), QDate(2024, 2, 1), QDate(2024, 2, 29), "002");
    QVERIFY(st);
    QCOMPARE(st->opening, 0.0);
    QCOMPARE(lines(*st), QStringList{"15/02 002 70.00"});
}

void TestFinanceReports::statementWithoutAccountKeepsEachAccountsBalance()
{
    ARVO_TEST_DB(t);
    statementFixture(t.db());
    auto st = accountStatement(t.db(), QDate(2024, 2, 10), QDate(2024, 2, 29));
    QVERIFY(st);
    // Lines from both accounts interleave by date, but 002's balance runs on its own from 0 rather
    // than from 001's 1360.
    QCOMPARE(lines(*st), (QStringList{"10/02 001 1360.00", "15/02 002 70.00", "20/02 001 1370.00"}));
    // 10 from 001 plus 70 from 002.
    QCOMPARE(st->totalCredit, 80.0);
}

void TestFinanceReports::summaryAgesBothSides()
{
    ARVO_TEST_DB(t);
    summaryFixture(t.db());
    auto s = managementSummary(t.db(), kToday);
    QVERIFY2(s, s ? "" : qPrintable(s.error().text()));
    // Overdue 100 + 50 + 200 = 350 against the 1000 total gives 35.00, ahead 650 gives 65.00, and
    // 350 - 80 = 270. The 1-day-late payable lands in band 30 beside receivable A.
    QCOMPARE(summaryText(*s), QStringLiteral("350,00|0.00|650,00|1.000,00|35.00|0.00|65.00|80,00|270,00|"
                                             "30:100,00/80,00 60:50,00/0.00 331:200,00/0.00"));
    // The receivable total of 1000 minus the payable total of 80.
    QCOMPARE(summaryMoney(s->receivable.total() - s->payable.total()), QStringLiteral("920,00"));
}

void TestFinanceReports::summaryWithNothingOpenIsZero()
{
    ARVO_TEST_DB(t);
    auto s = managementSummary(t.db(), kToday);
    QVERIFY(s);
    // No band is listed, which leaves the last field empty.
    QCOMPARE(summaryText(*s), QStringLiteral("0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|0.00|"));
}

void TestFinanceReports::summaryOnTwoSeatsGivesTheSameFigures()
{
    ARVO_TEST_DB(t);
    summaryFixture(t.db());
    QStringList seen(2);
    // Each seat computes the summary five times with the Db it is given and keeps the last text,
    // or the error text, in its own slot.
    test::onSeats(t, 2, [&seen](Db& db, int seat) {
        for (int i = 0; i < 5; ++i) {
            auto s = managementSummary(db, kToday);
            seen[seat] = s ? summaryText(*s) : s.error().text();
        }
    });
    QCOMPARE(seen[0], seen[1]);
    // Equal results must also be the real figures, not two identical errors.
    QVERIFY(seen[0].startsWith(QStringLiteral("350,00|")));
}

void TestFinanceReports::summaryCashAndBanks()
{
    ARVO_TEST_DB(t);
    exec(t.db(), "INSERT INTO contascorrente (conta, descricao) VALUES ('CX', 'CAIXA'), ('001', 'A'), ('002', 'B')");
    // CX opens 2024 at 100 and has April processed, 100 + 20 - 5 = 115; 001 opens at 1000 with no
    // processed month.
    exec(t.db(), "INSERT INTO contascorrente_saldo (conta, ano, SaldoAnt, cred4, deb4) VALUES "
                 "('CX', '2024', 100, 20, 5), ('001', '2024', 1000, NULL, NULL)");
    // Only movements up to kToday count: CX's 7 on 02/05 and 002's debit of 30 count, while the
    // June 999 does not.
    exec(t.db(), "INSERT INTO financeiro (conta, data, tipo, credito, debito) VALUES "
                 "('CX', '2024/05/02', 'C', 7, NULL), ('CX', '2024/06/01', 'C', 999, NULL), "
                 "('002', '2024/05/31', 'D', NULL, 30)");
    auto s = managementSummary(t.db(), kToday);
    QVERIFY(s);
    // In hundredths, cash is 115 + 7 = 122.00 and banks are 1000 - 30 = 970.00, with CX counted as
    // cash and 001 and 002 as banks.
    QCOMPARE(s->cash, qint64(12200));
    QCOMPARE(s->banks, qint64(97000));
}

void TestFinanceReports::ageingBands_data()
{
    QTest::addColumn<int>("days");
    QTest::addColumn<QString>("band");
    // Bands are 30 days wide up to 330, and 331 days or more all fall into the last band, labelled
    // 331.
    for (auto [d, b] : {std::pair{1, "30"}, {30, "30"}, {31, "60"}, {60, "60"}, {61, "90"},
                        {330, "330"}, {331, "331"}, {2000, "331"}})
        QTest::addRow("%d", d) << d << QString::fromLatin1(b);
}

void TestFinanceReports::ageingBands()
{
    QFETCH(int, days);
    QFETCH(QString, band);
    QCOMPARE(ageingBandLabel(ageingBand(days)), band);
}

void TestFinanceReports::chartReportTreatsEmptyAsZero()
{
    ARVO_TEST_DB(t);
    // Account 1 has figures for the first three months, and account 2 has only NULLs.
    exec(t.db(), "INSERT INTO planocontas (codigo, descricao, chave, cred1, cred2, cred3, deb1, deb2, deb3) "
                 "VALUES ('1', 'ATIVO', 'x', 100, 50, 30, 10, NULL, 5), ('2', 'PASSIVO', 'x', NULL, NULL, NULL, NULL, NULL, NULL)");
    // For March, previous covers January and February: 100 + 50 - 10 - 0 = 140, with the NULL deb2
    // taken as 0. March adds 30 and takes 5, so current is 165.
    auto lines = chartReport(t.db(), 3);
    QVERIFY(lines);
    QCOMPARE(lines->size(), qsizetype(2));
    const ChartLine& l = lines->first();
    QCOMPARE(QStringList({moneyForDisplay(l.previous), moneyForDisplay(l.credit), moneyForDisplay(l.debit), moneyForDisplay(l.current)}),
             (QStringList{"140,00", "30,00", "5,00", "165,00"}));
    QCOMPARE(lines->at(1).current, 0.0);
    auto jan = chartReport(t.db(), 1);
    QVERIFY(jan);
    // In January nothing comes before, and current is 100 - 10 = 90.
    QCOMPARE(jan->first().previous, 0.0);
    QCOMPARE(jan->first().current, 90.0);
}

void TestFinanceReports::phones_data()
{
    QTest::addColumn<QString>("stored");
    QTest::addColumn<QString>("shown");
    // Eleven digits, spaces dropped, give a five-digit prefix, and ten digits give a four-digit
    // one.
    QTest::newRow("mobile") << "98 98765 4321" << "(98)98765-4321";
    QTest::newRow("fixed") << "9832211234" << "(98)3221-1234";
    QTest::newRow("empty") << "" << "";
    // Too short to format, the stored text is returned unchanged.
    QTest::newRow("short") << "3221" << "3221";
}

void TestFinanceReports::phones()
{
    QFETCH(QString, stored);
    QFETCH(QString, shown);
    QCOMPARE(formatPhone(stored), shown);
}

void listingFixture(Db& db)
{
    exec(db, "INSERT INTO empresas (codigo, nome) VALUES (7, 'FILIAL SUL')");
    // ANA and CAIO point to supplier 1 through repasse, ANA and BIA belong to branch 7, and ANA
    // and CAIO are born in March.
    exec(db, "INSERT INTO fornecedores (codigo, tipo, nome, apelido, estado, funcao, dtnasc, empresa, repasse) VALUES "
             "(1, 'J', 'CORRETORA X', 'CORX', 'MA', 'PRODUTOR', NULL, NULL, NULL), "
             "(2, 'F', 'ANA', 'ANA', 'MA', 'VENDEDOR', '1990/03/05', 7, 1), "
             "(3, 'F', 'BIA', 'BIA', 'CE', 'VENDEDORA', '1991/04/05', 7, NULL), "
             "(4, 'F', 'CAIO', 'CAIO', 'PI', 'MOTORISTA', '1980/03/09', NULL, 1)");
    // ZECA and ALICE are born in March, ALICE with an empty email, and BETO is born in May.
    exec(db, "INSERT INTO seguros_clientes (codigo, nome, email, dtnasc) VALUES "
             "(1, 'ZECA', 'z@x.com', '1970/03/01'), (2, 'ALICE', '', '1971/03/02'), "
             "(3, 'BETO', 'b@x.com', '1972/05/03')");
}

QString names(const Rows& rows)
{
    QStringList out;
    for (const Row& r : rows)
        out << r.value(QStringLiteral("nome")).toString();
    // Names in the order the listing returns them, joined with commas.
    return out.join(u',');
}

void TestFinanceReports::supplierFilters_data()
{
    QTest::addColumn<bool>("producers");
    QTest::addColumn<int>("month");
    QTest::addColumn<QString>("branch");
    QTest::addColumn<QString>("repasse");
    QTest::addColumn<QString>("expected");
    QTest::newRow("all") << false << 0 << "" << "" << "ANA,BIA,CAIO,CORRETORA X";
    // MA matches the state column, selecting the two suppliers in MA.
    QTest::newRow("state without month") << false << 0 << "MA" << "" << "ANA,CORRETORA X";
    // A branch name selects the suppliers of that company, ANA and BIA.
    QTest::newRow("branch name") << false << 0 << "FILIAL SUL" << "" << "ANA,BIA";
    // Month 3 with PI keeps only CAIO; ANA is also born in March but is in MA.
    QTest::newRow("month and state") << false << 3 << "PI" << "" << "CAIO";
    // CAIO also refers to CORX's record but is dropped when the producers flag is set.
    QTest::newRow("producers of a repasse") << true << 0 << "" << "CORX" << "ANA";
    // An unknown repasse is an error, and its text is compared instead of names.
    QTest::newRow("unknown repasse") << false << 0 << "" << "NINGUEM" << "Repasse não Localizado!";
}

void TestFinanceReports::supplierFilters()
{
    QFETCH(bool, producers);
    QFETCH(int, month);
    QFETCH(QString, branch);
    QFETCH(QString, repasse);
    QFETCH(QString, expected);
    ARVO_TEST_DB(t);
    listingFixture(t.db());
    auto rows = supplierListing(t.db(), {producers, month, branch, repasse});
    QCOMPARE(rows ? names(*rows) : rows.error().text(), expected);
    if (rows && !repasse.isEmpty())
        QCOMPARE(rows->rows.first().value(QStringLiteral("repasse_apelido")).toString(), repasse);
}

void TestFinanceReports::clientFilters()
{
    ARVO_TEST_DB(t);
    listingFixture(t.db());
    // The first field is the birth month, and 0 applies no month filter. Setting the second field
    // keeps only clients with a non-empty email.
    auto rows = clientListing(t.db(), {3, false});
    QVERIFY(rows);
    QCOMPARE(names(*rows), QStringLiteral("ALICE,ZECA"));
    rows = clientListing(t.db(), {3, true});
    QCOMPARE(names(*rows), QStringLiteral("ZECA"));
    rows = clientListing(t.db(), {0, true});
    QCOMPARE(names(*rows), QStringLiteral("BETO,ZECA"));
}

void TestFinanceReports::commandsWriteTheirReports()
{
    ARVO_TEST_DB(t);
    statementFixture(t.db());
    summaryFixture(t.db());
    listingFixture(t.db());
    // With ARVO_SHOTS the files stay there to be looked at.
    const QString shots = qEnvironmentVariable("ARVO_SHOTS");
    // Without ARVO_SHOTS, the files go to a temporary folder named after the test database, which
    // is removed at the end.
    const QString dir = shots.isEmpty() ? QDir::tempPath() + QStringLiteral("/arvo_finrep_") + t.name() : shots;
    QDir().mkpath(dir);
    auto run = [&](const QStringList& args) {
        QProcess p;
        // Each run drives the built arvo tool against the test server's socket and this test's
        // database.
        p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
                QStringList{"--socket", test::serverSocket(), "--database", t.name(), "report"} + args);
        p.waitForFinished(60000);
        // Standard output and error are joined so any failure message shows up in the check.
        return std::pair{p.exitCode(), QString::fromUtf8(p.readAllStandardOutput() + p.readAllStandardError())};
    };
    for (const QStringList& args :
         {QStringList{"account-statement", "--from", "10/02/2024", "--to", "29/02/2024", "--account", "001",
                      "--pdf", dir + "/st.pdf"},
          QStringList{"account-statement", "--from", "10/02/2024", "--to", "29/02/2024", "--xlsx", dir + "/st.xlsx"},
          QStringList{"chart", "--month", "3", "--pdf", dir + "/chart.pdf"},
          QStringList{"summary", "--date", "31/05/2024", "--pdf", dir + "/summary.pdf"},
          QStringList{"suppliers", "--branch", "MA", "--pdf", dir + "/suppliers.pdf"},
          QStringList{"suppliers", "--xlsx", dir + "/suppliers.xlsx"},
          QStringList{"clients", "--layout", "etiquetas", "--pdf", dir + "/labels.pdf"},
          QStringList{"clients", "--month", "3", "--pdf", dir + "/clients.pdf"}}) {
        auto [code, out] = run(args);
        QVERIFY2(code == 0, qPrintable(out));
        // The output path is the last argument in every command, and the file it names must not be
        // empty.
        QVERIFY(QFileInfo(args.last()).size() > 0);
        if (args.first() == "summary")
            QVERIFY2(out.contains(QStringLiteral("Vencidas: 350,00")), qPrintable(out));
    }
    // Dates in reverse order must fail with exit code 1 and the validation message.
    auto [code, out] = run({"account-statement", "--from", "29/02/2024", "--to", "10/02/2024", "--pdf", dir + "/x.pdf"});
    QCOMPARE(code, 1);
    QVERIFY2(out.contains(QStringLiteral("Data inferior à data inicial de pesquisa!!")), qPrintable(out));
    if (shots.isEmpty())
        QDir(dir).removeRecursively();
}

QTEST_GUILESS_MAIN(TestFinanceReports)
#include "tst_finance_reports.moc"
