/*
 * Checks receipt issuing. issueReceipt takes a ReceiptInput and the office's Parameters, draws the
 * next number from parametros.recibo, returns the printable texts and writes an audit row. At
 * finance level 5 it also writes a cash row with an audit row of its own. The helpers build one
 * fixed office and one fixed receipt, so each test changes only the fields it is about and then
 * reads parametros, rastro and financeiro back.
 */
#include "finance/Receipt.h"
#include "tests/support/TestDatabase.h"

#include <QSet>
#include <QTest>

using namespace arvo;

namespace {

// The CNPJ is given as raw digits, and the receipts show it formatted.
Parameters office()
{
    Parameters p;
    p.razaoSocial = QStringLiteral("VELMOR CORRETORA LTDA");
    p.cnpj = QStringLiteral("12345678000195");
    return p;
}

// The CPF is given as 11 raw digits, and the value of one real makes the amount in words read Um
// real.
ReceiptInput input(ReceiptDirection direction, const QString& level)
{
    ReceiptInput in;
    in.direction = direction;
    in.document = QStringLiteral("52998224725");
    in.name = QStringLiteral("JOÃO D'ÁVILA");
    in.valor = 1.0;
    in.referente = QStringLiteral("documento 123");
    in.financeLevel = level;
    in.city = QStringLiteral("São Luís");
    in.date = QDate(2024, 3, 5);
    return in;
}

// Returns the first column of the first row as an int.
int count(Db& db, const QString& sql)
{
    return db.scalar(sql)->toInt();
}

} // namespace

class TestReceipt : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void issues_data();
    void issues();
    void documentLabels_data();
    void documentLabels();
    void cashTextFitsItsColumn();
    void twoReceiptsAtOnceGetTwoNumbers();
};

// For an entry the person is the payer named in the body and the office signs, and for an exit the
// roles swap. cashRow joins type, amount and history with |, and it is empty where no financeiro
// row is expected, as at level 3.
void TestReceipt::issues_data()
{
    QTest::addColumn<int>("direction");
    QTest::addColumn<QString>("level");
    QTest::addColumn<QString>("body");
    QTest::addColumn<QString>("signature");
    QTest::addColumn<QString>("cashRow"); // empty: none
    QTest::newRow("entrada, level 5")
        << int(ReceiptDirection::In) << "5"
        << "Recebi do(a) Sr(a). JOÃO D'ÁVILA, CPF: 529.982.247-25, a importância de R$ 1,00 "
           "(Um real), referente ao documento 123"
        << "VELMOR CORRETORA LTDA|12.345.678/0001-95"
        << "C|1|Vlr. ref rec documento 123 - JOÃO D'ÁVILA";
    QTest::newRow("saida, level 5")
        << int(ReceiptDirection::Out) << "5"
        << "Recebi do(a) Sr(a). VELMOR CORRETORA LTDA, 12.345.678/0001-95, a importância de R$ "
           "1,00 (Um real), referente ao documento 123"
        << "JOÃO D'ÁVILA|CPF: 529.982.247-25"
        << "D|1|Vlr. ref pagto documento 123 - JOÃO D'ÁVILA";
    QTest::newRow("entrada, level 3") << int(ReceiptDirection::In) << "3"
                                      << "Recebi do(a) Sr(a). JOÃO D'ÁVILA, CPF: 529.982.247-25, "
                                         "a importância de R$ 1,00 (Um real), referente ao "
                                         "documento 123"
                                      << "VELMOR CORRETORA LTDA|12.345.678/0001-95" << "";
}

void TestReceipt::issues()
{
    QFETCH(int, direction);
    QFETCH(QString, level);
    QFETCH(QString, body);
    QFETCH(QString, signature);
    QFETCH(QString, cashRow);
    ARVO_TEST_DB(t);
    // With the counter at 41, the receipt must take 42 and store 42 back.
    QVERIFY(t.db().exec(QStringLiteral("UPDATE parametros SET recibo = 41")));
    auto r = issueReceipt(t.db(), input(ReceiptDirection(direction), level), office(),
                          QStringLiteral("ANA"));
    QVERIFY2(r, r ? "" : qPrintable(r.error().text()));
    QCOMPARE(r->number, 42);
    // The number is padded to five digits and followed by the year of the receipt date.
    QCOMPARE(r->title, QStringLiteral("RECIBO - Nº: 00042/2024"));
    QCOMPARE(r->amount, QStringLiteral("Valor R$ 1,00"));
    QCOMPARE(r->body, body);
    QCOMPARE(r->signature + u'|' + r->signatureDoc, signature);
    QCOMPARE(r->dateLine, QStringLiteral("São Luís, 05 de março de 2024"));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT recibo FROM parametros"))->toInt(), 42);
    const bool entrada = direction == int(ReceiptDirection::In);
    // The payer's apostrophe is doubled so it can sit inside the SQL string literal.
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'RECIBO' AND "
                                          "operacao = 'I' AND valor = 1 AND obs = 'documento 123' "
                                          "AND historico = '") +
                               (entrada ? QStringLiteral("Vlr ref rec ") : QStringLiteral("Vlr ref pagto ")) +
                               QStringLiteral("JOÃO D''ÁVILA'")),
             1);
    auto cash = t.db().select(QStringLiteral("SELECT tipo, COALESCE(credito, 0) + COALESCE(debito, 0), "
                                             "historico, conta, doc, data FROM financeiro"));
    QVERIFY(cash);
    // Without a cash posting, the receipt's own audit entry is the only rastro row.
    if (cashRow.isEmpty()) {
        QCOMPARE(cash->size(), 0);
        QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro")), 1);
        return;
    }
    QCOMPARE(cash->size(), 1);
    const Row& c = (*cash)[0];
    QCOMPARE(c.value(0).toString() + u'|' + c.value(1).toString() + u'|' + c.value(2).toString(),
             cashRow);
    // The cash row goes to account CX, with the padded number and year as its document.
    QCOMPARE(c.value(3).toString(), QStringLiteral("CX"));
    QCOMPARE(c.value(4).toString(), QStringLiteral("00042/2024"));
    QCOMPARE(c.value(5).toDate(), QDate(2024, 3, 5));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'FINANCEIRO' "
                                          "AND operacao = 'I' AND valor = 1")),
             1);
}

// A formatted CPF keeps its punctuation behind a CPF label, 14 raw digits are formatted as a CNPJ,
// and an empty document gives an empty label.
void TestReceipt::documentLabels_data()
{
    QTest::addColumn<QString>("document");
    QTest::addColumn<QString>("label");
    QTest::newRow("cpf") << "529.982.247-25" << "CPF: 529.982.247-25";
    QTest::newRow("cnpj") << "12345678000195" << "CNPJ: 12.345.678/0001-95";
    QTest::newRow("empty") << "" << "";
}

void TestReceipt::documentLabels()
{
    QFETCH(QString, document);
    QFETCH(QString, label);
    QCOMPARE(documentLabel(document), label);
    // Without a document the body names the payer alone.
    if (document.isEmpty()) {
        ARVO_TEST_DB(t);
        ReceiptInput in = input(ReceiptDirection::In, QStringLiteral("3"));
        in.document.clear();
        auto r = issueReceipt(t.db(), in, office(), QStringLiteral("ANA"));
        QVERIFY(r);
        QVERIFY(r->body.startsWith(QStringLiteral("Recebi do(a) Sr(a). JOÃO D'ÁVILA, a importância")));
    }
}

void TestReceipt::cashTextFitsItsColumn()
{
    ARVO_TEST_DB(t);
    ReceiptInput in = input(ReceiptDirection::In, QStringLiteral("5"));
    in.referente = QString(120, QLatin1Char('R'));
    in.valor = 0.001; // below one cent: refused before a number is taken
    QVERIFY(!issueReceipt(t.db(), in, office(), QStringLiteral("ANA")));
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT recibo FROM parametros"))->toInt(), 0);
    in.valor = 10;
    QVERIFY(issueReceipt(t.db(), in, office(), QStringLiteral("ANA")));
    const QString history = t.db().scalar(QStringLiteral("SELECT historico FROM financeiro"))->toString();
    // The 120-character referente does not fit, so the history comes out at exactly 80 characters
    // and still ends with the payer's name.
    QCOMPARE(history.size(), 80);
    QVERIFY(history.endsWith(QStringLiteral(" - JOÃO D'ÁVILA")));
}

// Two seats each issue five receipts at once, and each seat appends only to its own list. All ten
// must succeed, with ten distinct numbers and ten distinct cash documents.
void TestReceipt::twoReceiptsAtOnceGetTwoNumbers()
{
    ARVO_TEST_DB(t);
    QList<int> numbers[2];
    test::onSeats(t, 2, [&](Db& db, int seat) {
        for (int n = 0; n < 5; ++n) {
            auto r = issueReceipt(db, input(ReceiptDirection::In, QStringLiteral("5")), office(),
                                  QStringLiteral("SEAT"));
            if (r)
                numbers[seat] << r->number;
        }
    });
    QSet<int> all(numbers[0].begin(), numbers[0].end());
    all.unite(QSet<int>(numbers[1].begin(), numbers[1].end()));
    QCOMPARE(numbers[0].size() + numbers[1].size(), qsizetype(10));
    QCOMPARE(all.size(), qsizetype(10));
    QCOMPARE(count(t.db(), QStringLiteral("SELECT COUNT(DISTINCT doc) FROM financeiro")), 10);
}

QTEST_GUILESS_MAIN(TestReceipt)
#include "tst_receipt.moc"
