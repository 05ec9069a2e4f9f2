/*
 * Posts one cash-book entry with postCashEntry and reads the stored financeiro row back by the
 * code it returns. It checks that each column holds what was sent, that the document and history
 * texts are cut to their stored widths, and that the operator name is written with the row.
 */
#include "finance/CashBook.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

class TestCashBook : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void postsOneRowWithTextsFitted();
};

void TestCashBook::postsOneRowWithTextsFitted()
{
    ARVO_TEST_DB(t);
    CashEntry e;
    e.conta = QStringLiteral("001");
    e.data = QDate(2024, 5, 10);
    e.doc = QStringLiteral("DOCUMENTO-MUITO-LONGO-123");
    // The 12-character prefix plus 100 X makes 112 characters, so the check below sees it cut to
    // 80.
    e.historico = QStringLiteral("Vlr ref rec ") + QString(100, QLatin1Char('X'));
    e.tipo = QStringLiteral("C");
    e.credito = 290.5;
    auto code = postCashEntry(t.db(), e, QStringLiteral("ADMIN"));
    QVERIFY2(code, code ? "" : qPrintable(code.error().message));
    auto row = t.db().selectOne(QStringLiteral("SELECT conta, data, doc, historico, tipo, credito, "
                                               "debito, Operador FROM financeiro WHERE codigo = :c"),
                                {{QStringLiteral("c"), *code}});
    QVERIFY(row && row->has_value());
    const auto& r = **row;
    QCOMPARE(r.value(0).toString(), QStringLiteral("001"));
    QCOMPARE(r.value(1).toDate(), QDate(2024, 5, 10));
    // The 25-character document keeps its first 15 characters.
    QCOMPARE(r.value(2).toString(), QStringLiteral("DOCUMENTO-MUITO"));
    QCOMPARE(r.value(3).toString().size(), 80);
    QCOMPARE(r.value(4).toString(), QStringLiteral("C"));
    QCOMPARE(r.value(5).toDouble(), 290.5);
    QCOMPARE(r.value(6).toDouble(), 0.0);
    QCOMPARE(r.value(7).toString(), QStringLiteral("ADMIN"));
}

QTEST_GUILESS_MAIN(TestCashBook)
#include "tst_cash_book.moc"
