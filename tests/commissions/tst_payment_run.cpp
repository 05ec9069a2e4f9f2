/*
 * Tests the commission payment run against a seeded test database. It covers recording producer
 * debits, cash lines and audit rows, replacing an earlier run's payments, rolling back on failure,
 * statement filters, per-producer PDFs, the bank transfer sheet and the command-line front end.
 * Most slots open a fresh database with ARVO_TEST_DB, seed it with payfix::build and call
 * runPaymentStatements through the local run helper. Results are checked by querying
 * conta_produtor, financeiro and rastro directly. The external tools pdftotext and pdftoppm, and
 * the built arvo binary, are started as child processes.
 */
#include "commissions/PaymentRun.h"
#include "commissions/screens/PaymentReports.h"
#include "platform/report/Report.h"
#include "platform/sheet/Sheet.h"
#include "tests/commissions/PaymentFixture.h"
#include "tests/support/TestDatabase.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// The pay date used by every request and report title; the queries below spell it as the literal
// '2024/04/05', so changing it means changing those literals too.
const QDate kPayDay(2024, 4, 5);

PaymentRunRequest request(bool record)
{
    PaymentRunRequest r;
    r.filter.start = QDate(2024, 3, 1);
    r.filter.end = QDate(2024, 3, 31);
    r.paymentDate = kPayDay;
    r.record = record;
    r.contaCaixa = QStringLiteral("CX");
    r.user = QStringLiteral("MARIA");
    return r;
}

// Passes an empty third argument and a writer that renders one producer's rows as the detail
// report into path; the writer's result is whatever writePdf returns.
Result<PaymentRunResult> run(Db& db, const PaymentRunRequest& r)
{
    return runPaymentStatements(db, r, {}, [](const QString& path, const Rows& rows) {
        return report::Report(paymentDetailReport(kPayDay), rows).writePdf(path);
    });
}

/// Producer -> the sum of its payment debits on the pay day.
QMap<int, double> paymentDebits(Db& db)
{
    QMap<int, double> out;
    // Summing with += means a payment recorded twice for one producer shows up as a doubled amount
    // rather than being hidden, which is what the repeated-run test relies on.
    auto rows = db.select(QStringLiteral("SELECT repasse, debito FROM conta_produtor WHERE "
                                         "historico = 'Pagto de Comissão' AND data = '2024/04/05'"));
    for (const Row& r : *rows)
        out[r["repasse"].toInt()] += r["debito"].toDouble();
    return out;
}

int count(Db& db, const QString& sql)
{
    return db.scalar(sql)->toInt();
}

// With "-layout" and "-" as output, pdftotext prints the page text to standard output; it waits up
// to 30 s. If the tool cannot run, the result is empty and every contains() check on it fails.
QString pdfText(const QString& path)
{
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {QStringLiteral("-layout"), path, QStringLiteral("-")});
    p.waitForFinished(30000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Gives the error text for the QVERIFY2 message, or an empty string on success.
template <typename T>
QString failure(const Result<T>& r)
{
    return r.ok() ? QString() : r.error().text();
}

// Evaluates its argument once.
#define CHECK_OK(expr)                                                                            \
    do {                                                                                          \
        const auto& checked_ = (expr);                                                            \
        QVERIFY2(checked_.ok(), qPrintable(failure(checked_)));                                   \
    } while (false)

} // namespace

// QTest runs the private slots in declaration order; filters_data supplies the rows that filters
// runs once each.
class TestPaymentRun : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void paysPositiveBalancesOnly();
    void repeatedRunReplacesOnlyThisRunsProducers();
    void withoutRecordingNothingIsWritten();
    void recordingIsAllOrNothing();
    void statementsLeaveOutRowsWithoutProposal();
    void filters_data();
    void filters();
    void placeholderProposalChangesNoOtherProposal();
    void housekeepingOfThePaymentDate();
    void onePdfPerProducer();
    void bankSheetReadsBack();
    void commandLineRun();
};

void TestPaymentRun::paysPositiveBalancesOnly()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    auto out = run(t.db(), request(true));
    CHECK_OK(out);
    QVERIFY(out->recorded);

    // The balance runs over the whole account of the period, the manual debit and the credit
    // of the missing proposal included; zero and negative balances get nothing.
    QCOMPARE(paymentDebits(t.db()), (QMap<int, double>{{20, 142.0}, {21, 30.0}}));
    // All four fixture producers appear in payments, paid or not, so the map holds one entry per
    // producer.
    QMap<int, bool> paid;
    for (const ProducerPayment& p : out->payments)
        paid[p.producer] = p.paid;
    // Only positive balances are paid: the command-line test shows producer 22 at 0.00 and
    // producer 23 at -15.00, and both get false here.
    QCOMPARE(paid, (QMap<int, bool>{{20, true}, {21, true}, {22, false}, {23, false}}));

    // One cash line per paid producer, with history "Vlr ref pagto " plus the producer's name.
    // Ordering by historico puts PROD DOIS SA first, so index 1 is producer 20, whose doc is the
    // pay date written as yyyyMMdd.
    auto cash = t.db().select(QStringLiteral("SELECT conta, doc, historico, tipo, debito, Operador "
                                             "FROM financeiro WHERE data = '2024/04/05' "
                                             "ORDER BY historico"));
    CHECK_OK(cash);
    QCOMPARE(cash->size(), qsizetype(2));
    QCOMPARE((*cash)[0]["historico"].toString(), QStringLiteral("Vlr ref pagto PROD DOIS SA"));
    QCOMPARE((*cash)[1]["historico"].toString(), QStringLiteral("Vlr ref pagto PROD UM LTDA"));
    QCOMPARE((*cash)[1]["conta"].toString(), QStringLiteral("CX"));
    QCOMPARE((*cash)[1]["doc"].toString(), QStringLiteral("20240405"));
    QCOMPARE((*cash)[1]["tipo"].toString(), QStringLiteral("D"));
    QCOMPARE((*cash)[1]["debito"].toDouble(), 142.0);
    QCOMPARE((*cash)[1]["Operador"].toString(), QStringLiteral("MARIA"));

    // The payment debit row of producer 20 stores 0 in producao and vendedor and 1 in corretora.
    auto debit = t.db().selectOne(QStringLiteral(
        "SELECT producao, segurado, seguradora, vendedor, corretora FROM conta_produtor "
        "WHERE historico = 'Pagto de Comissão' AND repasse = 20"));
    CHECK_OK(debit);
    QCOMPARE((**debit)["producao"].toInt(), 0);
    QCOMPARE((**debit)["vendedor"].toInt(), 0);
    QCOMPARE((**debit)["corretora"].toInt(), 1);

    // One audit row per recorded payment. Ordering by favorecido makes index 0 producer 20:
    // operacao "I", the producer name in historico and the ledger history in obs.
    auto audit = t.db().select(QStringLiteral("SELECT rotina, operacao, historico, favorecido, "
                                              "valor, obs FROM rastro ORDER BY favorecido"));
    CHECK_OK(audit);
    QCOMPARE(audit->size(), qsizetype(2));
    QCOMPARE((*audit)[0]["rotina"].toString(), QStringLiteral("CONTA_PRODUTOR"));
    QCOMPARE((*audit)[0]["operacao"].toString(), QStringLiteral("I"));
    QCOMPARE((*audit)[0]["historico"].toString(), QStringLiteral("PROD UM LTDA"));
    QCOMPARE((*audit)[0]["favorecido"].toInt(), 20);
    QCOMPARE((*audit)[0]["valor"].toDouble(), 142.0);
    QCOMPARE((*audit)[0]["obs"].toString(), QStringLiteral("Pagto de Comissão"));
}

void TestPaymentRun::repeatedRunReplacesOnlyThisRunsProducers()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    // A cash payment the ledger screen wrote the same day, under the producer's nickname.
    payfix::exec(t.db(), QStringLiteral("INSERT INTO financeiro (conta, data, historico, tipo, "
                                        "debito) VALUES ('BB', '2024/04/05', 'Vlr ref pagto UM', "
                                        "'D', 12)"));
    // Two identical runs in a row: the totals stay at 142 and 30, so the second run replaced the
    // first one's debits and cash lines instead of adding to them.
    CHECK_OK(run(t.db(), request(true)));
    CHECK_OK(run(t.db(), request(true)));
    QCOMPARE(paymentDebits(t.db()), (QMap<int, double>{{20, 142.0}, {21, 30.0}}));
    // Still exactly two name-based cash lines; the manual line under the nickname "UM" does not
    // match this prefix.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE historico LIKE "
                                          "'Vlr ref pagto PROD%'")),
             2);

    // A run for one producer replaces that producer's payment and keeps the others'.
    payfix::ledger(t.db(), 21, 101, 2, QStringLiteral("2024/03/20"), 8, 0,
                   QStringLiteral("Pgto Com. Parc. 2"), 2);
    PaymentRunRequest one = request(true);
    one.filter.producer = 21;
    auto out = run(t.db(), one);
    CHECK_OK(out);
    QCOMPARE(out->payments.size(), qsizetype(1));
    // Producer 20 keeps its 142 from the earlier run, although this run covered producer 21 only.
    QCOMPARE(paymentDebits(t.db()), (QMap<int, double>{{20, 142.0}, {21, 38.0}}));
    // 38 and not 68: the earlier cash line of 30 for this producer was removed before the new one
    // was written.
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(debito) FROM financeiro WHERE historico = "
                                          "'Vlr ref pagto PROD DOIS SA'"))
                 ->toDouble(),
             38.0);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE historico = "
                                          "'Vlr ref pagto PROD UM LTDA'")),
             1);
    // The ledger screen's line under the nickname is not touched by the replacement.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro WHERE historico = "
                                          "'Vlr ref pagto UM'")),
             1);
}

void TestPaymentRun::withoutRecordingNothingIsWritten()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    auto out = run(t.db(), request(false));
    CHECK_OK(out);
    QVERIFY(!out->recorded);
    // Four summary rows, one per producer, even though nothing is written.
    QCOMPARE(out->summary.size(), qsizetype(4));
    QVERIFY(!out->detail.isEmpty());
    QCOMPARE(paymentDebits(t.db()).size(), qsizetype(0));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), 0);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro")), 0);
}

void TestPaymentRun::recordingIsAllOrNothing()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    // A first, successful run whose payments the failing run below must restore.
    CHECK_OK(run(t.db(), request(true)));
    // The second producer's debit is refused: none of this run's payments may stay, and the
    // earlier run's payments, replaced by this run, come back.
    payfix::exec(t.db(), QStringLiteral(
                             "CREATE TRIGGER refuse_dois BEFORE INSERT ON conta_produtor FOR EACH "
                             "ROW BEGIN IF NEW.repasse = 21 AND NEW.historico = 'Pagto de Comissão' "
                             "THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'recusado'; END IF; "
                             "END"));
    // A new entry for producer 20 makes this run's amount for it differ from the earlier run's, so
    // finding 142 afterwards shows the earlier debit is back, not this run's.
    payfix::ledger(t.db(), 20, 100, 1, QStringLiteral("2024/03/21"), 1, 0,
                   QStringLiteral("Pgto Com. Parc. 3"), 3);
    auto out = run(t.db(), request(true));
    QVERIFY(!out.ok());
    // The message is fixed, and the database's own error text is kept in detail.
    QCOMPARE(out.error().message, QStringLiteral("Nenhum pagamento foi gravado."));
    QVERIFY(out.error().detail.contains(QStringLiteral("recusado")));
    QCOMPARE(paymentDebits(t.db()), (QMap<int, double>{{20, 142.0}, {21, 30.0}}));
    // The two cash lines and two audit rows left here are those of the first run.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM financeiro")), 2);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro")), 2);

    // Without the cash account nothing is recorded either.
    payfix::exec(t.db(), QStringLiteral("DROP TRIGGER refuse_dois"));
    // An empty cash account is refused too; the check uses contains() on the lower-case wording,
    // so the message around it may differ from the case above.
    PaymentRunRequest noCash = request(true);
    noCash.contaCaixa.clear();
    auto refused = run(t.db(), noCash);
    QVERIFY(!refused.ok());
    QVERIFY(refused.error().message.contains(QStringLiteral("nenhum pagamento foi gravado")));
    QCOMPARE(paymentDebits(t.db()), (QMap<int, double>{{20, 142.0}, {21, 30.0}}));
}

void TestPaymentRun::statementsLeaveOutRowsWithoutProposal()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    auto detail = paymentDetail(t.db(), request(false).filter);
    CHECK_OK(detail);
    QStringList seen;
    // Collects producer 20's rows as history=received in detail order. Production 555 must not
    // appear in any producer's rows.
    for (const Row& r : *detail) {
        if (r["produtor"].toInt() == 20)
            seen << r["historico"].toString() + u'=' + r["recebido"].toString();
        QVERIFY(r["producao"].toInt() != 555);
    }
    QCOMPARE(seen, (QStringList{QStringLiteral("Pgto Com. Parc. 1=SIM"),
                                QStringLiteral("Pgto Com. Parc. 2=NÃO"),
                                QStringLiteral("Encargos de produção=NÃO"),
                                QStringLiteral("ADIANTAMENTO=N/L")}));
    // Nine detail rows in total across the four producers.
    QCOMPARE(detail->size(), qsizetype(9));

    auto summary = paymentSummary(t.db(), request(false).filter);
    CHECK_OK(summary);
    // Summary rows are ordered by producer name, so index 2 is PROD TRES. Producer 20's statement
    // shows 150 credit and 10 debit, while the run pays it 142, which is computed over the whole
    // account.
    QCOMPARE((*summary)[0]["nome"].toString(), QStringLiteral("PROD DOIS SA"));
    QCOMPARE((*summary)[1]["nome"].toString(), QStringLiteral("PROD QUATRO"));
    QCOMPARE((*summary)[3]["nome"].toString(), QStringLiteral("PROD UM LTDA"));
    QCOMPARE((*summary)[3]["credito"].toDouble(), 150.0);
    QCOMPARE((*summary)[3]["debito"].toDouble(), 10.0);

    auto byInsurer = paymentSummaryByInsurer(t.db(), request(false).filter);
    CHECK_OK(byInsurer);
    // Grouped by insurer: four rows, the first being CIA B.
    QCOMPARE(byInsurer->size(), qsizetype(4));
    QCOMPARE((*byInsurer)[0]["fantasia"].toString(), QStringLiteral("CIA B"));
}

void TestPaymentRun::filters_data()
{
    // Each row names which filter field to set and the distinct producers the detail must show, in
    // order of first appearance.
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QList<int>>("producers");
    QTest::newRow("none") << QString() << QList<int>{20, 21, 22, 23};
    QTest::newRow("insurer") << QStringLiteral("insurer") << QList<int>{20, 22, 23};
    QTest::newRow("administrator") << QStringLiteral("administrator") << QList<int>{20, 22, 23};
    QTest::newRow("producer") << QStringLiteral("producer") << QList<int>{21};
    QTest::newRow("anticipation") << QStringLiteral("anticipation") << QList<int>{22};
    QTest::newRow("no anticipation") << QStringLiteral("noAnticipation") << QList<int>{20, 21, 22, 23};
    QTest::newRow("statement file") << QStringLiteral("docOrigem") << QList<int>{23};
}

void TestPaymentRun::filters()
{
    QFETCH(QString, filter);
    QFETCH(QList<int>, producers);
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    // An anticipation entry for producer 22 only, so the anticipation filter selects just that
    // producer.
    payfix::ledger(t.db(), 22, 102, 1, QStringLiteral("2024/03/09"), 3, 0,
                   QStringLiteral("Antecipação Com. Parc. 2"), 2);
    // Gives producer 23's rows a statement file name for the docOrigem filter.
    payfix::exec(t.db(), QStringLiteral("UPDATE conta_produtor SET docorigem = 'extrato marco.xlsx' "
                                        "WHERE repasse = 23"));
    PaymentFilter f = request(false).filter;
    if (filter == QLatin1String("insurer"))
        f.insurer = 1;
    else if (filter == QLatin1String("administrator"))
        f.administrator = 1;
    else if (filter == QLatin1String("producer"))
        f.producer = 21;
    else if (filter == QLatin1String("anticipation"))
        f.anticipation = true;
    else if (filter == QLatin1String("noAnticipation"))
        f.noAnticipation = true;
    else if (filter == QLatin1String("docOrigem"))
        f.docOrigem = QStringLiteral("extrato marco.xlsx");
    auto detail = paymentDetail(t.db(), f);
    CHECK_OK(detail);
    // Keeps the first appearance of each producer, so the expected list also checks the order the
    // detail query returns.
    QList<int> seen;
    for (const Row& r : *detail) {
        if (!seen.contains(r["produtor"].toInt()))
            seen << r["produtor"].toInt();
    }
    QCOMPARE(seen, producers);
    // The file list depends only on the period, so every row expects the one file set above.
    auto files = paymentDocOrigins(t.db(), f.start, f.end);
    CHECK_OK(files);
    QCOMPARE(*files, QStringList{QStringLiteral("extrato marco.xlsx")});
}

void TestPaymentRun::placeholderProposalChangesNoOtherProposal()
{
    ARVO_TEST_DB(t);
    // Removes the code-0 proposal the empty test database holds, so ensurePlaceholderProposal must
    // create it.
    payfix::exec(t.db(), QStringLiteral("DELETE FROM seguros WHERE codigo = 0"));
    // Proposals that match the placeholder's seller and insurer keep their codes.
    payfix::exec(t.db(), QStringLiteral("INSERT INTO seguros (codigo, produto, proposta, "
                                        "seguradora, vendedor, producao) VALUES (7, 1, 'X', 0, 0, "
                                        "'2024/01/01'), (8, 1, 'Y', 0, 0, '2024/01/01')"));
    // Called twice: it must succeed both times and leave a single code-0 row with proposal "0",
    // while rows 7 and 8, with the same seller and insurer, keep their codes.
    QVERIFY(ensurePlaceholderProposal(t.db()));
    QVERIFY(ensurePlaceholderProposal(t.db()));
    auto rows = t.db().select(QStringLiteral("SELECT codigo, proposta FROM seguros ORDER BY codigo"));
    CHECK_OK(rows);
    QCOMPARE(rows->size(), qsizetype(3));
    QCOMPARE((*rows)[0]["codigo"].toInt(), 0);
    QCOMPARE((*rows)[0]["proposta"].toString(), QStringLiteral("0"));
    QCOMPARE((*rows)[1]["codigo"].toInt(), 7);
    QCOMPARE((*rows)[2]["codigo"].toInt(), 8);
}

void TestPaymentRun::housekeepingOfThePaymentDate()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    // Two entries dated on the pay date and one on the next day.
    payfix::ledger(t.db(), 20, 100, 1, QStringLiteral("2024/04/05"), 0, 0,
                   QStringLiteral("Pgto Com. Parc. 4"), 4);
    payfix::ledger(t.db(), 20, 100, 1, QStringLiteral("2024/04/05"), 0, 0,
                   QStringLiteral("Encargos de produção"), 4);
    payfix::ledger(t.db(), 20, 100, 1, QStringLiteral("2024/04/06"), 0, 0,
                   QStringLiteral("Pgto Com. Parc. 5"), 5);
    // Even without recording, the run deletes producer entries dated on the pay date, so record
    // false does not leave conta_produtor untouched; the entry dated the next day stays.
    CHECK_OK(run(t.db(), request(false)));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE data = "
                                          "'2024/04/05'")),
             0);
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE data = "
                                          "'2024/04/06'")),
             1);
}

void TestPaymentRun::onePdfPerProducer()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    QTemporaryDir dir;
    PaymentRunRequest r = request(false);
    r.writePdfs = true;
    r.pdfFolder = dir.filePath(QStringLiteral("comissoes_vendedores"));
    auto out = run(t.db(), r);
    CHECK_OK(out);
    QStringList names;
    for (const QString& path : out->pdfFiles)
        names << QFileInfo(path).fileName();
    // One file per producer, paid or not, named nickname plus yyyyMMdd plus ".PDF", in producer
    // order 20, 21, 22, 23 rather than in name order.
    QCOMPARE(names, (QStringList{QStringLiteral("UM 20240405.PDF"), QStringLiteral("DOIS 20240405.PDF"),
                                 QStringLiteral("TRES 20240405.PDF"),
                                 QStringLiteral("QUATRO 20240405.PDF")}));

    // The whole statement, as previewed, starts every producer on a page of its own.
    QCOMPARE(report::Report(paymentDetailReport(kPayDay), out->detail).pageCount(), 4);

    // Producer 20's statement: header, bank data, received markers and totals, with 150,00 less
    // 15,00 giving the 135,00 to receive.
    const QString um = pdfText(out->pdfFiles[0]);
    for (const char* expected :
         {"Data do Pagamento: 05/04/2024", "Repasse: PROD UM LTDA", "Banco: BANCO DO BRASIL",
          "Agência: 1234", "Conta: Corrente", "Nº: 98765", "Recebido", "JOSE DA SILVA",
          "Pgto Com. Parc. 1", "SIM", "NÃO", "N/L", "ADIANTAMENTO", "150,00", "15,00",
          "11.222.333/0001-81", "Valor a Receber: 135,00"})
        QVERIFY2(um.contains(QString::fromUtf8(expected)), expected);
    // Each PDF holds a single producer's statement; the other producer's name must not leak in.
    QVERIFY(!um.contains(QStringLiteral("PROD DOIS SA")));
    const QString dois = pdfText(out->pdfFiles[1]);
    QVERIFY(dois.contains(QStringLiteral("Conta: Poupança")));
    QVERIFY(dois.contains(QStringLiteral("Valor a Receber: 30,00")));
    QVERIFY(!dois.contains(QStringLiteral("PROD UM LTDA")));

    // Only when ARVO_SHOTS is set: renders page 1 of the first statement as an 80 dpi PNG and
    // writes a summary PDF there; only the PDF write is asserted.
    if (!qEnvironmentVariableIsEmpty("ARVO_SHOTS")) {
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-png"), QStringLiteral("-r"), QStringLiteral("80"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-l"),
                           QStringLiteral("1"), out->pdfFiles[0],
                           qEnvironmentVariable("ARVO_SHOTS") + QStringLiteral("/statement_um")});
        auto byInsurer = paymentSummaryByInsurer(t.db(), r.filter);
        const QString summaryPdf = qEnvironmentVariable("ARVO_SHOTS") + QStringLiteral("/summary.pdf");
        QVERIFY(report::Report(paymentSummaryReport(paymentSummaryTitle(kPayDay, QStringLiteral("CIA A"))),
                               *byInsurer)
                    .writePdf(summaryPdf));
    }
}

void TestPaymentRun::bankSheetReadsBack()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    auto out = run(t.db(), request(true));
    CHECK_OK(out);
    // Two transfers, one per paid producer.
    QCOMPARE(out->bankTransfers.size(), qsizetype(2));
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("pagamento.xlsx"));
    QVERIFY(writeBankTransferSheet(path, out->bankTransfers));
    auto sheet = readSheet(path);
    CHECK_OK(sheet);
    // A heading row plus one row per transfer.
    QCOMPARE(sheet->rowCount(), 3);
    QStringList headings;
    for (int c = 1; c <= 8; ++c)
        headings << sheet->text(1, c);
    QCOMPARE(headings, (QStringList{"Data", "Nome do Repasse", "Banco", "Agência", "Conta", "Tipo",
                                    "Valor", "Chave PIX"}));
    // Rows follow name order: row 2 is producer 21 and row 3 is producer 20. Type C.P. and C.C.
    // correspond to the savings and checking accounts shown in the PDFs.
    QCOMPARE(sheet->date(2, 1), std::optional<QDate>(kPayDay));
    QCOMPARE(sheet->text(2, 2), QStringLiteral("PROD DOIS SA"));
    QCOMPARE(sheet->text(2, 3), QStringLiteral("CAIXA"));
    QCOMPARE(sheet->text(2, 4), QStringLiteral("0001"));
    QCOMPARE(sheet->text(2, 5), QStringLiteral("55555"));
    QCOMPARE(sheet->text(2, 6), QStringLiteral("C.P."));
    QCOMPARE(sheet->number(2, 7), 30.0);
    QCOMPARE(sheet->text(2, 8), QStringLiteral("11999990000"));
    QCOMPARE(sheet->text(3, 2), QStringLiteral("PROD UM LTDA"));
    QCOMPARE(sheet->text(3, 6), QStringLiteral("C.C."));
    QCOMPARE(sheet->number(3, 7), 142.0);
    QCOMPARE(sheet->text(3, 8), QStringLiteral("pix-um@exemplo.com"));
}

void TestPaymentRun::commandLineRun()
{
    ARVO_TEST_DB(t);
    payfix::build(t.db());
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("arvo.ini"));
    {
        QFile f(ini);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write("[paths]\nstatementPdfFolder=" + dir.filePath(QStringLiteral("pdf")).toUtf8() + "\n");
    }
    const QString sheet = dir.filePath(QStringLiteral("banco.xlsx"));
    QProcess p;
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    // ARVO_CONFIG points the binary at this file, whose statementPdfFolder decides where the PDFs
    // go, as checked below.
    env.insert(QStringLiteral("ARVO_CONFIG"), ini);
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
            {"pay-statements", "--socket", test::serverSocket(), "--database", t.name(), "--from",
             "01/03/2024", "--to", "31/03/2024", "--payment-date", "05/04/2024", "--pdf",
             "--record", "--sheet", sheet});
    QVERIFY(p.waitForFinished(120000));
    const QString out = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY2(p.exitCode() == 0, qPrintable(out + QString::fromUtf8(p.readAllStandardError())));
    const QStringList lines = out.split(u'\n');
    // Lines in name order: code, name, balance with two decimals, then either "pago" or "sem saldo
    // a pagar". The total of 172.00 is 142 plus 30.
    QCOMPARE(lines.mid(0, 4), (QStringList{QStringLiteral("21 PROD DOIS SA: 30.00 pago"),
                                          QStringLiteral("23 PROD QUATRO: -15.00 sem saldo a pagar"),
                                          QStringLiteral("22 PROD TRES: 0.00 sem saldo a pagar"),
                                          QStringLiteral("20 PROD UM LTDA: 142.00 pago")}));
    QVERIFY(out.contains(QStringLiteral("arquivos PDF: 4")));
    QVERIFY(out.contains(QStringLiteral("total pago: 172.00")));
    QVERIFY(QFile::exists(dir.filePath(QStringLiteral("pdf/UM 20240405.PDF"))));
    QVERIFY(QFile::exists(sheet));
    QCOMPARE(paymentDebits(t.db()), (QMap<int, double>{{20, 142.0}, {21, 30.0}}));

    // Bad input: one line, non-zero exit, nothing written.
    QProcess bad;
    bad.setProcessEnvironment(env);
    // 31/02/2024 is not a calendar date, so the command must stop before doing any work.
    bad.start(QStringLiteral(ARVO_BINARY_DIR "/cli/arvo"),
              {"pay-statements", "--socket", test::serverSocket(), "--database", t.name(), "--from",
               "01/03/2024", "--to", "31/02/2024", "--payment-date", "05/04/2024"});
    QVERIFY(bad.waitForFinished(60000));
    QCOMPARE(bad.exitCode(), 1);
    QCOMPARE(QString::fromUtf8(bad.readAllStandardError()).trimmed(),
             QStringLiteral("arvo: Data Inválida! (--from, --to e --payment-date DD/MM/AAAA)"));
}

QTEST_MAIN(TestPaymentRun)
#include "tst_payment_run.moc"
