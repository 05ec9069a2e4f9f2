/*
 * Tests writeOffInstallment against a fresh database: p77 inserts one proposal with its insurer,
 * seller, producer, insured and bank account, request builds the write-off for it, and written
 * reads back every row the write-off may touch. The cases cover a first write-off and a refused
 * repeat, settling a receivable that already exists, a zero commission rate, anticipating or
 * paying before a statement import of the same installment, input refused before anything is
 * written, and a write-off refused while another connection holds the statement-import lock.
 */
#include "commissions/ManualWriteOff.h"
#include "commissions/StatementImport.h"
#include "platform/sheet/WorkbookWriter.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <QTest>

using namespace arvo;

namespace {

// Runs an insert and returns the key it generated; any SQL error stops the whole test run, so a
// broken fixture fails loudly instead of leaving later comparisons to fail for the wrong reason.
qint64 insert(Db& db, const QString& sql, const Params& p = {})
{
    auto r = db.exec(sql, p);
    if (!r)
        qFatal("%s", qPrintable(r.error().text()));
    return db.lastInsertId().value();
}

// Keys of the rows p77 inserts that the tests need again; they stay 0 only if p77 was not called.
struct Fixture
{
    int insurer = 0;
    int adm = 0;
    int proposal = 0;
    int insured = 0;
};

/// Proposal P-77 (contract C-77) of insurer AMIL: com1 50, com2 30, com3 0, desccom 10; its
/// producer bears production charges.
Fixture p77(Db& db)
{
    Fixture f;
    f.insurer = int(insert(db, QStringLiteral("INSERT INTO clientes (nome, fantasia) VALUES ('AMIL SA', 'AMIL')")));
    f.adm = int(insert(db, QStringLiteral("INSERT INTO adma (nome, ativo) VALUES ('QUALICORP', 'S')")));
    // The apelido ANINHA is what later appears as the start of the rastro historico of each
    // producer-account row.
    const int seller = int(insert(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, apelido) "
                                                     "VALUES ('F', 'ANA', 'ANINHA')")));
    // This producer has debencargos set to 1, and the expected rows in
    // writeOffCreditsSettlesAndPostsOnce include an "Encargos de produção" debit.
    const int producer = int(insert(db, QStringLiteral("INSERT INTO fornecedores (tipo, nome, "
                                                       "debencargos) VALUES ('J', 'REPASSE', 1)")));
    const int product = int(insert(db, QStringLiteral("INSERT INTO produtos (nome) VALUES ('PLANO')")));
    const int insured = int(insert(db, QStringLiteral("INSERT INTO seguros_clientes (nome) VALUES ('JOSE DA SILVA')")));
    // Account 001 is the one request names; refusedBeforeWriting switches to 999, which has no row
    // here, to get "Conta não Cadastrada".
    insert(db, QStringLiteral("INSERT INTO contascorrente (conta, descricao) VALUES ('001', 'BANCO')"));
    f.insured = insured;
    f.proposal = int(insert(
        db,
        QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, contrato, seguradora, "
                       "vendedor, produtor, tipo, administradora, com1, com2, com3, desccom, "
                       "vlrcomissionado, efetivacao) VALUES (:s, :p, 'P-77', 'C-77', :c, :v, :r, "
                       "'02', :a, 50, 30, 0, 10, 1000, '2024/01/10')"),
        {{QStringLiteral("s"), insured},
         {QStringLiteral("p"), product},
         {QStringLiteral("c"), f.insurer},
         {QStringLiteral("v"), seller},
         {QStringLiteral("r"), producer},
         {QStringLiteral("a"), f.adm}}));
    return f;
}

ManualWriteOffRequest request(const Fixture& f, const QString& installment, double value)
{
    ManualWriteOffRequest r;
    r.proposal = f.proposal;
    r.installment = installment;
    r.value = value;
    r.account = QStringLiteral("001");
    r.paymentDate = QDate(2024, 5, 10);
    r.invoice = QStringLiteral("NF-9");
    r.user = QStringLiteral("MARIA");
    r.today = QDate(2024, 5, 20);
    r.encInd = 5;
    return r;
}

// Joins each row's cells with '|' in the query's own order; a NULL cell becomes an empty string,
// so an unpaid pgto ends a row with a bare '|', as in "1|900|0|".
QStringList rowsOf(Db& db, const QString& sql)
{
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

/// Everything the write-off may write.
QStringList written(Db& db)
{
    // The four tables come back one after another in fixed order, each ordered by its query, so a
    // missing, extra or reordered row anywhere changes the list.
    return rowsOf(db, QStringLiteral("SELECT parcelas, comissao, premio, credito, debito, desconto, "
                                     "historico FROM conta_produtor ORDER BY codigo")) +
           rowsOf(db, QStringLiteral("SELECT doc, nf, parc, valor, liquido, valorpago, pgto, conta, "
                                     "docorigem, producao FROM docreceber ORDER BY cod")) +
           rowsOf(db, QStringLiteral("SELECT conta, data, doc, docorigem, historico, tipo, credito "
                                     "FROM financeiro ORDER BY 1, 2, 3")) +
           rowsOf(db, QStringLiteral("SELECT rotina, operacao, historico, favorecido, valor, obs "
                                     "FROM rastro ORDER BY rotina, operacao, obs"));
}

} // namespace

class TestManualWriteOff : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void writeOffCreditsSettlesAndPostsOnce();
    void openReceivableIsSettledWithItsCashRow();
    void zeroRateStillSettles();
    void anticipationCreditsOnceEvenAfterAStatement_data();
    void anticipationCreditsOnceEvenAfterAStatement();
    void refusedBeforeWriting_data();
    void refusedBeforeWriting();
    void waitsForAStatementImport();
};

void TestManualWriteOff::writeOffCreditsSettlesAndPostsOnce()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Fixture f = p77(db);
    // Installment 2 uses com2 30: 1000 at 30% is 300, less desccom 10, giving the 290 credit. No
    // docreceber row exists yet, so one is created and settled.
    auto out = writeOffInstallment(db, request(f, QStringLiteral("2"), 1000), ManualAction::WriteOff);
    QVERIFY2(out, qPrintable(out ? QString() : out.error().text()));
    QCOMPARE(out->credit, 290.0);
    QVERIFY(out->receivableCreated);
    const QString pid = QString::number(f.proposal);
    const QStringList expected{
        QStringLiteral("2|30|1000|290|0|10|Pgto Com. Parc. 2"),
        QStringLiteral("2|5|290|0|14.5|0|Encargos de produção"),
        QStringLiteral("P-77|C-77|2|1000|1000|1000|2024-05-10|001|NF-9|") + pid,
        QStringLiteral("001|2024-05-10|P-77|NF-9|Vlr Ref Rec AMIL - Parc 2|C|1000"),
        QStringLiteral("CONTA_PRODUTOR|I|ANINHA - Parc. 2|0|1000|CRED. - JOSE DA SILVA"),
        QStringLiteral("CONTA_PRODUTOR|I|ANINHA - Parc. 2|0|14.5|DEB. - JOSE DA SILVA"),
        QStringLiteral("DOC. RECEBER|B|P: P-77 - Parc. 2|%1|1000|BAIXA MANUAL")
            .arg(f.insured)};
    QCOMPARE(written(db), expected);

    // A second "Baixar" of the settled installment writes nothing at all.
    auto again = writeOffInstallment(db, request(f, QStringLiteral("2"), 1000), ManualAction::WriteOff);
    QVERIFY(!again);
    QCOMPARE(again.error().message, QStringLiteral("A parcela 2 da proposta P-77 já foi baixada em "
                                                   "10/05/2024. Nada foi gravado."));
    QCOMPARE(written(db), expected);
}

void TestManualWriteOff::openReceivableIsSettledWithItsCashRow()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Fixture f = p77(db);
    // Two open receivables of P-77, installments 2 and 1, are inserted so the write-off has to
    // pick the matching one instead of creating a row.
    insert(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                              "liquido, parc) VALUES (:c, 'OU', 'P-77', '2024/04/01', '2024/05/01', "
                              "900, 900, 2), (:c, 'OU', 'P-77', '2024/03/01', '2024/04/01', 900, 900, 1)"),
           {{QStringLiteral("c"), f.insurer}});
    // Installment "02" finds parc 2: only that row is settled, its liquido goes from 900 to the
    // 1000 written off, and one cash row of 1000 is posted.
    auto out = writeOffInstallment(db, request(f, QStringLiteral("02"), 1000), ManualAction::WriteOff);
    QVERIFY2(out, qPrintable(out ? QString() : out.error().text()));
    QVERIFY(!out->receivableCreated);
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT parc, liquido, valorpago, pgto FROM docreceber ORDER BY parc")),
             (QStringList{QStringLiteral("1|900|0|"), QStringLiteral("2|1000|1000|2024-05-10")}));
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT credito FROM financeiro")), QStringList{QStringLiteral("1000")});
}

void TestManualWriteOff::zeroRateStillSettles()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Fixture f = p77(db);
    // com3 is 0, so installment 3 gives no credit and no conta_produtor row, yet the receivable is
    // still settled at 500 with its cash row.
    auto out = writeOffInstallment(db, request(f, QStringLiteral("3"), 500), ManualAction::WriteOff);
    QVERIFY2(out, qPrintable(out ? QString() : out.error().text()));
    QVERIFY(!out->credited);
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), QStringList{QStringLiteral("0")});
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT parc, valorpago, pgto FROM docreceber")),
             QStringList{QStringLiteral("3|500|2024-05-10")});
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM financeiro")), QStringList{QStringLiteral("1")});
}

void TestManualWriteOff::anticipationCreditsOnceEvenAfterAStatement_data()
{
    QTest::addColumn<int>("action");
    QTest::addColumn<QString>("history");
    QTest::newRow("antecipar") << int(ManualAction::Anticipate) << QStringLiteral("Antecipação Com. Parc. 1");
    QTest::newRow("pagar") << int(ManualAction::Pay) << QStringLiteral("Pgto Com. Parc. 1");
}

// Runs once per action. Installment 1 uses com1 50: the 400 installment gives a 200 credit, and
// the row's historico names the action.
void TestManualWriteOff::anticipationCreditsOnceEvenAfterAStatement()
{
    QFETCH(int, action);
    QFETCH(QString, history);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Fixture f = p77(db);
    insert(db, QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                              "liquido, parc) VALUES (:c, 'OU', 'P-77', '2024/04/01', '2024/05/01', "
                              "400, 400, 1)"),
           {{QStringLiteral("c"), f.insurer}});
    ManualWriteOffRequest req = request(f, QStringLiteral("1"), 400);
    // Account and payment date are cleared to show that these actions go through without them.
    req.account.clear(); // not asked for an anticipation
    req.paymentDate = QDate();
    auto out = writeOffInstallment(db, req, ManualAction(action));
    QVERIFY2(out, qPrintable(out ? QString() : out.error().text()));
    QCOMPARE(out->credit, 200.0);
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT credito, historico FROM conta_produtor WHERE credito IS NOT NULL")),
             QStringList{QStringLiteral("200|") + history});
    // Nothing settled, no cash row; only the invoice is recorded.
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT pgto, valorpago, docorigem FROM docreceber")),
             QStringList{QStringLiteral("|0|NF-9")});
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM financeiro")), QStringList{QStringLiteral("0")});

    // The insurer's statement later pays the installment: no second credit.
    QTemporaryDir dir;
    // A one-row statement is written at the layout's own columns so that importStatement reads
    // P-77 installment 1 as paid 400.
    const StatementLayout l = layoutById(LayoutId::Qualicorp);
    const QString path = dir.filePath(QStringLiteral("extrato.xlsx"));
    {
        WorkbookWriter w(path);
        w.write(l.firstRow, l.keyColumn, QStringLiteral("P-77"));
        w.write(l.firstRow, l.installmentColumn, 1);
        w.write(l.firstRow, l.baseColumns.first(), 400);
        w.write(l.firstRow, l.paidColumn, 400);
        w.write(l.firstRow, l.dateColumn, QStringLiteral("10/05/2024"));
        w.write(l.firstRow, l.nameColumn, QStringLiteral("JOSE DA SILVA"));
        QVERIFY(w.save());
    }
    StatementImportRequest s;
    s.filePath = path;
    s.paymentDate = QDate(2024, 6, 10);
    s.layout = l;
    s.administrator = f.adm;
    s.user = QStringLiteral("MARIA");
    // The import finds the installment already credited: its outcome is kAlreadyCredited, it
    // writes no credit, and the producer account still holds a single credit.
    auto imported = importStatement(db, s);
    QVERIFY2(imported, qPrintable(imported ? QString() : imported.error().text()));
    QCOMPARE(imported->outcomes.value(kAlreadyCredited), 1);
    QCOMPARE(imported->credits, 0);
    QCOMPARE(rowsOf(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE credito IS NOT NULL")),
             QStringList{QStringLiteral("1")});
}

void TestManualWriteOff::refusedBeforeWriting_data()
{
    QTest::addColumn<QString>("installment");
    QTest::addColumn<QString>("account");
    QTest::addColumn<QString>("message");
    // 7, 0 and a non-numeric "2a" get the same message, which asks for an installment from 1 to 6.
    const QString bad = QStringLiteral("Nº da Parcela inválido: informe um número de 1 a 6.");
    QTest::newRow("7") << QStringLiteral("7") << QStringLiteral("001") << bad;
    QTest::newRow("0") << QStringLiteral("0") << QStringLiteral("001") << bad;
    QTest::newRow("text") << QStringLiteral("2a") << QStringLiteral("001") << bad;
    QTest::newRow("empty") << QString() << QStringLiteral("001")
                           << QStringLiteral("Preencha: Parcela, Vlr. da Parcela e a Conta!");
    QTest::newRow("unknown account") << QStringLiteral("2") << QStringLiteral("999")
                                     << QStringLiteral("Conta não Cadastrada");
}

void TestManualWriteOff::refusedBeforeWriting()
{
    QFETCH(QString, installment);
    QFETCH(QString, account);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    const Fixture f = p77(db);
    ManualWriteOffRequest req = request(f, installment, 1000);
    req.account = account;
    auto out = writeOffInstallment(db, req, ManualAction::WriteOff);
    QVERIFY(!out);
    QCOMPARE(out.error().message, message);
    // No table gains a row, so each check runs before the first write.
    QCOMPARE(written(db), QStringList());
}

void TestManualWriteOff::waitsForAStatementImport()
{
    ARVO_TEST_DB(t);
    const Fixture f = p77(t.db());
    auto other = t.connectAgain(QStringLiteral("seat2"));
    QVERIFY(other);
    // The second connection takes the lock named arvo_retorno_ plus the database name, with a
    // timeout of 0; a result of 1 confirms it now holds that lock.
    QCOMPARE(other->scalar(QStringLiteral("SELECT GET_LOCK(CONCAT('arvo_retorno_', DATABASE()), 0)"))->toInt(), 1);
    // While that lock is held, the write-off is refused with a message starting "Outra estação",
    // and nothing is written.
    auto out = writeOffInstallment(t.db(), request(f, QStringLiteral("2"), 1000), ManualAction::WriteOff);
    QVERIFY(!out);
    QVERIFY(out.error().message.startsWith(QStringLiteral("Outra estação")));
    QCOMPARE(written(t.db()), QStringList());
}

QTEST_GUILESS_MAIN(TestManualWriteOff)
#include "tst_manual_write_off.moc"
