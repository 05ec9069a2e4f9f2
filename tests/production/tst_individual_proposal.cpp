/*
 * Drives the individual and adhesion proposal functions end to end on a test database.
 * saveIndividualProposal turns a ProposalForm plus a ProposalContext into an insured person, a
 * proposal row, a status history row, receivables and an audit row. Otherwise it returns a refusal
 * of kind Invalid, Unregistered or Duplicate that leaves nothing stored. Setting insert to false
 * with an existing code makes the same call a change. addRegistries seeds the names the form
 * refers to, form() builds a complete valid form, and context() fixes operator, date and time, so
 * stored values can be compared exactly.
 */
#include "production/IndividualProposal.h"
#include "production/ProposalDependants.h"
#include "tests/support/TestDatabase.h"

#include <QTemporaryDir>
#include <mutex>
#include <QTest>

using namespace arvo;

namespace {

/// The registries a proposal refers to: insurer UNIMED (code 1, taxaInd 15), products, two
/// statuses, a seller, a producer company, a supervisor, an administrator and rate rows.
void addRegistries(Db& db)
{
    // The tests expect codes in insertion order: UNIMED is insurer 1; JOAO, REPASSE and ANA are 1,
    // 2 and 3 in fornecedores; status '01-...' is 1; and QUALI is administrator 1. The two
    // com_prod_filial rows differ by tipo and adma: '02' with adma 0 for plain proposals, and '05'
    // with adma 1 for adhesion.
    for (const char* sql : {
             "INSERT INTO clientes (nome, fantasia, taxaInd) VALUES ('UNIMED SA', 'UNIMED', 15), "
             "('AMIL SA', 'AMIL', 0)",
             "INSERT INTO produtos (codigo, nome, ativo) VALUES (3, 'PLANO OURO', 'S'), "
             "(5, 'PLANO SEM DESCONTO', 'S')",
             "INSERT INTO statusprop (nome, ativo) VALUES ('01-PROPOSTA COM PENDÊNCIA', 'S'), "
             "('02-IMPLANTADA', 'S')",
             "INSERT INTO fornecedores (tipo, nome, apelido, fantasia, funcao) VALUES "
             "('F', 'JOAO DA SILVA', 'JOAO', NULL, 'VENDEDOR'), "
             "('J', 'REPASSE LTDA', 'REP', 'REPASSE', 'PRODUTOR'), "
             "('F', 'ANA SOUZA', 'ANA', NULL, 'SUPERVISOR')",
             "INSERT INTO adma (nome, ativo) VALUES ('QUALI', 'S')",
             "INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, com2, com3, "
             "com4, com5, com6, tipo, adma) VALUES (1, 1, 1, 0, 80, 60, 40, 5, 3, 2, '02', 0), "
             "(1, 1, 1, 0, 70, 50, 30, 4, 2, 1, '05', 1)"}) {
        // A QVERIFY2 failure inside a helper only returns from addRegistries, so the test is
        // marked failed but its caller keeps running.
        QVERIFY2(db.execRaw(QString::fromUtf8(sql)), sql);
    }
}

// Every field the save checks is filled: com1 is 2.5, the premium is "450,00" with a decimal
// comma, there are two lives and an effective date. An unchanged form therefore saves and writes
// receivables. The number parameter lets one test save several distinct proposals.
ProposalForm form(const QString& number = QStringLiteral("1001"))
{
    ProposalForm f;
    f.cpf = QStringLiteral("52998224725");
    f.nome = QStringLiteral("MARIA DOS SANTOS");
    f.endereco = QStringLiteral("RUA DAS FLORES, 10");
    f.bairro = QStringLiteral("CENTRO");
    f.cidade = QStringLiteral("SÃO LUÍS");
    f.estado = QStringLiteral("MA");
    f.cep = QStringLiteral("65.000.000");
    f.fone1 = QStringLiteral("(98)98888-7777");
    f.dtnasc = QStringLiteral("10/05/1980");
    f.mae = QStringLiteral("joana dos santos");
    f.produto = QStringLiteral("PLANO OURO");
    f.proposta = number;
    f.seguradora = QStringLiteral("UNIMED");
    f.producao = QStringLiteral("15/01/2024");
    f.efetivacao = QStringLiteral("31/01/2024");
    f.valor = QStringLiteral("450,00");
    f.com1 = QStringLiteral("2.5");
    f.vidas = QStringLiteral("2");
    f.vendedor = QStringLiteral("JOAO");
    f.produtor = QStringLiteral("REPASSE");
    f.supervisor = QStringLiteral("ANA");
    f.status = QStringLiteral("01-PROPOSTA COM PENDÊNCIA");
    return f;
}

// Fixed operator, date and time. The tests expect data_operacao 1 Feb 2024, "09:41:07" in the
// audit row and "0941" in the history.
ProposalContext context()
{
    ProposalContext c;
    c.user = QStringLiteral("MARIA");
    c.today = QDate(2024, 2, 1);
    c.time = QStringLiteral("09:41:07");
    return c;
}

// Reads the single value of a one-value query as an int.
int scalarInt(Db& db, const QString& sql)
{
    return db.scalar(sql)->toInt();
}

// Fails the test when the save errors or is refused, printing the error text or the refusal
// message.
#define SAVED(out)                                                                               \
    QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()));                       \
    QVERIFY2(!out->refusal, qPrintable(out->refusal ? out->refusal->message : QString()))

} // namespace

class TestIndividualProposal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void newProposalStoresInsuredProposalHistoryReceivablesAudit();
    void adhesionTakesTheAdministratorsRates();
    void existingCpfReusesTheInsured();
    void productFiveGetsNoDiscountAndEmptyRateIsZero();
    void missingFieldsInOrder_data();
    void missingFieldsInOrder();
    void unreadableInputIsRefusedAndNothingStored_data();
    void unreadableInputIsRefusedAndNothingStored();
    void unregisteredNameIsRefusedAndNothingStored_data();
    void unregisteredNameIsRefusedAndNothingStored();
    void duplicateProposalRefusedAtGravar();
    void twoSeatsSavingTheSameProposalStoreItOnce();
    void changeRenumbersLedgerAndReceivablesAndAddsStatusOnce();
    void statusNamedWithoutItsCodeIsStoredWhole();
    void firstStepsNameWhatIsMissingAndWhere();
    void effectiveDateSetLaterCreatesReceivables();
    void deleteKeepsHistoryAndReceivables();
    void searchBindsTheTypedText_data();
    void searchBindsTheTypedText();
    void dependantsLinkListChangeDelete();
    void historyNoteNeedsAllThreeFields();
    void dossierListsThePdfsOfTheProposal();
    void percentSignInTheNumberIsSavedAsTyped_data();
    void percentSignInTheNumberIsSavedAsTyped();
};

void TestIndividualProposal::newProposalStoresInsuredProposalHistoryReceivablesAudit()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto out = saveIndividualProposal(db, form(), context());
    SAVED(out);
    QVERIFY(out->insuredCreated);
    // The CPF was not on file, so the insured is created. receivablesWritten counts the docreceber
    // rows made by this save.
    QCOMPARE(out->receivablesWritten, 22);

    auto s = db.selectOne(QStringLiteral("SELECT * FROM seguros WHERE codigo = :c"),
                          {{QStringLiteral("c"), out->code}});
    QVERIFY(s && s->has_value());
    const Row& p = **s;
    // Type '02' goes with a proposal without administrator. desccom 15 matches UNIMED's taxaInd,
    // and com2/com3 come from the '02' rate row.
    QCOMPARE(p["tipo"].toString(), QStringLiteral("02"));
    QCOMPARE(p["proposta"].toString(), QStringLiteral("1001"));
    QCOMPARE(p["seguradora"].toInt(), 1);
    QCOMPARE(p["produto"].toInt(), 3);
    QCOMPARE(p["vendedor"].toInt(), 1);
    QCOMPARE(p["produtor"].toInt(), 2);
    QCOMPARE(p["adm_super"].toInt(), 3);
    QCOMPARE(p["status_prop"].toInt(), 1);
    QCOMPARE(p["vlrcomissionado"].toDouble(), 450.0);
    QCOMPARE(p["com1"].toDouble(), 2.5); // "Com. %" replaces the rate row's 80
    QCOMPARE(p["com2"].toDouble(), 60.0);
    QCOMPARE(p["com3"].toDouble(), 40.0);
    QCOMPARE(p["desccom"].toDouble(), 15.0);
    QCOMPARE(p["vidas"].toInt(), 2);
    QCOMPARE(p["operador"].toString(), QStringLiteral("MARIA"));
    QCOMPARE(p["data_operacao"].toDate(), QDate(2024, 2, 1));
    QCOMPARE(p["efetivacao"].toDate(), QDate(2024, 1, 31));
    QCOMPARE(p["segurado"].toInt(), out->insured);

    auto ins = db.selectOne(QStringLiteral("SELECT * FROM seguros_clientes WHERE codigo = :c"),
                            {{QStringLiteral("c"), out->insured}});
    QVERIFY(ins && ins->has_value());
    // Stored insured fields are normalised: accents are dropped from the city, punctuation is
    // removed from CEP and phone, and the birth date is parsed from day/month/year.
    QCOMPARE((**ins)["cidade"].toString(), QStringLiteral("SAO LUIS"));
    QCOMPARE((**ins)["cep"].toString(), QStringLiteral("65000000"));
    QCOMPARE((**ins)["fone1"].toString(), QStringLiteral("98988887777"));
    QCOMPARE((**ins)["dtnasc"].toDate(), QDate(1980, 5, 10));

    auto history = listHistory(db, out->code);
    QVERIFY(history);
    QCOMPARE(history->size(), qsizetype(1));
    // The history text is the status name without its "01-" prefix. hora is the context time cut
    // to hours and minutes, with no colon.
    QCOMPARE(history->first().historico, QStringLiteral("PROPOSTA COM PENDÊNCIA"));
    QCOMPARE(history->first().hora, QStringLiteral("0941"));

    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE producao = %1").arg(out->code)), 22);
    // Worked: parcel 3 is 450 × 40% (com3) = 180, and parcel 24 is 450 × 5% (com4) = 22.5.
    QCOMPARE(db.scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE parc = 3"))->toDouble(), 180.0);
    QCOMPARE(db.scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE parc = 24"))->toDouble(), 22.5);

    // The insert writes audit operation 'I', with the insured name as text, the premium as value,
    // the number and CPF in obs, and the full context time.
    auto audit = db.selectOne(QStringLiteral("SELECT * FROM rastro WHERE rotina = 'ADESÃO'"));
    QVERIFY(audit && audit->has_value());
    QCOMPARE((**audit)["operacao"].toString(), QStringLiteral("I"));
    QCOMPARE((**audit)["historico"].toString(), QStringLiteral("MARIA DOS SANTOS"));
    QCOMPARE((**audit)["valor"].toDouble(), 450.0);
    QCOMPARE((**audit)["obs"].toString(), QStringLiteral("1001 52998224725"));
    QCOMPARE((**audit)["hora"].toString(), QStringLiteral("09:41:07"));

    // Loading maps stored codes back to names: produtor through fantasia REPASSE, supervisor
    // through apelido ANA.
    auto loaded = loadIndividualProposal(db, out->code);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((**loaded).seguradora, QStringLiteral("UNIMED"));
    QCOMPARE((**loaded).produtor, QStringLiteral("REPASSE"));
    QCOMPARE((**loaded).supervisor, QStringLiteral("ANA"));
    QCOMPARE((**loaded).insured.nome, QStringLiteral("MARIA DOS SANTOS"));
}

void TestIndividualProposal::adhesionTakesTheAdministratorsRates()
{
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    ProposalForm f = form();
    // Naming an administrator switches to type '05' and the rate row with adma 1. com3 becomes 30,
    // and parcel 3 becomes 450 × 30% = 135.
    f.administradora = QStringLiteral("QUALI");
    f.com1.clear();
    auto out = saveIndividualProposal(t.db(), f, context());
    SAVED(out);
    auto p = t.db().selectOne(QStringLiteral("SELECT tipo, administradora, com1, com3 FROM seguros "
                                             "WHERE codigo = :c"),
                              {{QStringLiteral("c"), out->code}});
    QCOMPARE((**p)["tipo"].toString(), QStringLiteral("05"));
    QCOMPARE((**p)["administradora"].toInt(), 1);
    QCOMPARE((**p)["com1"].toDouble(), 0.0); // empty "Com. %" is 0 even with a rate of 70
    QCOMPARE((**p)["com3"].toDouble(), 30.0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE parc = 3"))->toDouble(), 135.0);
}

void TestIndividualProposal::existingCpfReusesTheInsured()
{
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    // Both saves use the same CPF with different numbers. The second finds the insured by CPF
    // instead of creating one.
    auto first = saveIndividualProposal(t.db(), form(QStringLiteral("1")), context());
    SAVED(first);
    auto second = saveIndividualProposal(t.db(), form(QStringLiteral("2")), context());
    SAVED(second);
    QVERIFY(!second->insuredCreated);
    QCOMPARE(second->insured, first->insured);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 1);
    auto found = findInsuredByCpf(t.db(), QStringLiteral("52998224725"));
    QVERIFY(found && found->has_value());
    QCOMPARE((**found).code, first->insured);
}

void TestIndividualProposal::productFiveGetsNoDiscountAndEmptyRateIsZero()
{
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    ProposalForm f = form();
    f.produto = QStringLiteral("PLANO SEM DESCONTO");
    // AMIL has taxaInd 0 and no rate row, so desccom and com2 read 0 and the receivables sum to 0.
    f.seguradora = QStringLiteral("AMIL"); // no rate row
    auto out = saveIndividualProposal(t.db(), f, context());
    SAVED(out);
    auto p = t.db().selectOne(QStringLiteral("SELECT desccom, com2, com3 FROM seguros WHERE codigo = :c"),
                              {{QStringLiteral("c"), out->code}});
    QCOMPARE((**p)["desccom"].toDouble(), 0.0);
    QCOMPARE((**p)["com2"].toDouble(), 0.0);
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT SUM(liquido) FROM docreceber"))->toDouble(), 0.0);
}

// Each row blanks one field of a valid form and gives the widget name and message
// missingProposalField must report. A name made of spaces and a date mask with no digits both
// count as missing.
void TestIndividualProposal::missingFieldsInOrder_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("cpf") << "cpf" << "mecpf" << "CPF do Segurado Deve Ser Preenchido";
    QTest::newRow("blank name") << "nome" << "ednomeS" << "Nome do Segurado Deve Ser Preenchido";
    QTest::newRow("production date mask only") << "producao" << "meproducao"
                                              << "Data da Produção da Proposta Deve Ser Preenchido";
    QTest::newRow("premium") << "valor" << "edvalor" << "Valor Deve Ser Preenchido";
    QTest::newRow("state") << "estado" << "cbestadoS" << "Estado do Segurado Deve Ser Preenchido";
}

void TestIndividualProposal::missingFieldsInOrder()
{
    QFETCH(QString, clear);
    QFETCH(QString, field);
    QFETCH(QString, message);
    ProposalForm f = form();
    if (clear == QLatin1String("cpf")) f.cpf.clear();
    if (clear == QLatin1String("nome")) f.nome = QStringLiteral("   ");
    if (clear == QLatin1String("producao")) f.producao = QStringLiteral("  /  /    ");
    if (clear == QLatin1String("valor")) f.valor.clear();
    if (clear == QLatin1String("estado")) f.estado.clear();
    const auto r = missingProposalField(f);
    QVERIFY(r.has_value());
    QCOMPARE(r->field, field);
    QCOMPARE(r->message, message);
    // A complete form reports nothing, so each refusal above comes only from its cleared field.
    QVERIFY(!missingProposalField(form()));
}

// Each row puts in text that is present but unreadable. 31 February does not exist, day 00 and
// month 13 are out of range, "R$" has no digits, and "2A" is not a whole number. All of these are
// kind Invalid.
void TestIndividualProposal::unreadableInputIsRefusedAndNothingStored_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("impossible production date") << "producao" << "31/02/2024" << "meproducao" << "Data Inválida!";
    QTest::newRow("impossible effective date") << "efetivacao" << "00/13/2024" << "meefetivacao" << "Data Inválida!";
    QTest::newRow("premium without digits") << "valor" << "R$" << "edvalor" << "'R$' não é um valor válido";
    QTest::newRow("lives not a number") << "vidas" << "2A" << "edvidas" << "Nº de Vidas Inválido!";
}

void TestIndividualProposal::unreadableInputIsRefusedAndNothingStored()
{
    QFETCH(QString, which);
    QFETCH(QString, text);
    QFETCH(QString, field);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    ProposalForm f = form();
    if (which == QLatin1String("producao")) f.producao = text;
    if (which == QLatin1String("efetivacao")) f.efetivacao = text;
    if (which == QLatin1String("valor")) f.valor = text;
    if (which == QLatin1String("vidas")) f.vidas = text;
    auto out = saveIndividualProposal(t.db(), f, context());
    QVERIFY(out && out->refusal);
    QCOMPARE(out->refusal->kind, ProposalRefusal::Invalid);
    QCOMPARE(out->refusal->field, field);
    QCOMPARE(out->refusal->message, message);
    // No insured row remains after the refusal.
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 0);
}

void TestIndividualProposal::unregisteredNameIsRefusedAndNothingStored_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    QTest::newRow("product") << "produto" << "cbproduto" << "Produto não Cadastrado!";
    QTest::newRow("status") << "status" << "cbstatus" << "Status não Cadastrado!";
    QTest::newRow("seller") << "vendedor" << "cbvendedor" << "Vendedor não Cadastrada!";
    QTest::newRow("producer") << "produtor" << "cbprodutor" << "Repasse não Cadastrado!";
    QTest::newRow("supervisor") << "supervisor" << "cbsupervisor" << "Supervisor não Cadastrado!";
    QTest::newRow("insurer") << "seguradora" << "cbseguradora" << "Seguradora não Cadastrada!";
    QTest::newRow("administrator") << "administradora" << "cbadministradora"
                                   << "Administradora não Cadastrada!";
}

void TestIndividualProposal::unregisteredNameIsRefusedAndNothingStored()
{
    QFETCH(QString, which);
    QFETCH(QString, field);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    ProposalForm f = form();
    // A name absent from every registry, placed in one field per row so only that lookup fails.
    // form() leaves administradora empty, so the last row shows that a typed but unknown
    // administrator is refused.
    const QString typo = QStringLiteral("NAO EXISTE");
    if (which == QLatin1String("produto")) f.produto = typo;
    if (which == QLatin1String("status")) f.status = typo;
    if (which == QLatin1String("vendedor")) f.vendedor = typo;
    if (which == QLatin1String("produtor")) f.produtor = typo;
    if (which == QLatin1String("supervisor")) f.supervisor = typo;
    if (which == QLatin1String("seguradora")) f.seguradora = typo;
    if (which == QLatin1String("administradora")) f.administradora = typo;
    auto out = saveIndividualProposal(t.db(), f, context());
    QVERIFY(out);
    QVERIFY(out->refusal.has_value());
    QCOMPARE(out->refusal->kind, ProposalRefusal::Unregistered);
    QCOMPARE(out->refusal->field, field);
    QCOMPARE(out->refusal->message, message);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 0);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 0);
}

void TestIndividualProposal::duplicateProposalRefusedAtGravar()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto first = saveIndividualProposal(db, form(), context());
    SAVED(first);
    // Another person under the same number 1001 and insurer UNIMED is refused as Duplicate, and
    // the refusal carries the stored proposal's code.
    ProposalForm again = form();
    again.cpf = QStringLiteral("11144477735");
    again.nome = QStringLiteral("OUTRA PESSOA");
    auto out = saveIndividualProposal(db, again, context());
    QVERIFY(out);
    QVERIFY(out->refusal.has_value());
    QCOMPARE(out->refusal->kind, ProposalRefusal::Duplicate);
    QCOMPARE(out->refusal->message, QStringLiteral("Proposta já Cadastrada!"));
    QCOMPARE(out->refusal->existingCode, first->code);
    // Nothing of the refused save stays: no second insured, proposal or receivable.
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 1);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 1);
    // The 22 receivables all belong to the first save.
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);

    // The same number under another insurer is another proposal.
    again.seguradora = QStringLiteral("AMIL");
    auto other = saveIndividualProposal(db, again, context());
    SAVED(other);

    // Changing a proposal to a number its insurer already has is refused as well.
    ProposalForm change = form(QStringLiteral("2002"));
    auto third = saveIndividualProposal(db, change, context());
    SAVED(third);
    // The change keeps its own code. The clash is found against proposal 1001 of the same insurer,
    // not against the proposal itself.
    change.insert = false;
    change.code = third->code;
    change.proposta = QStringLiteral("1001");
    auto clash = saveIndividualProposal(db, change, context());
    QVERIFY(clash && clash->refusal);
    QCOMPARE(clash->refusal->message, QStringLiteral("Proposta já Cadastrada!"));
}

void TestIndividualProposal::twoSeatsSavingTheSameProposalStoreItOnce()
{
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    int saved = 0;
    int refused = 0;
    std::mutex m;
    // Three seats save the identical form at once. One must store it and the other two must return
    // Duplicate refusals. A result that errored would be counted as neither, so 1 + 2 = 3 also
    // shows that no seat failed outright. The counters are shared, so each update is made under
    // the mutex.
    test::onSeats(t, 3, [&](Db& db, int) {
        auto out = saveIndividualProposal(db, form(), context());
        std::lock_guard<std::mutex> lock(m);
        if (out && !out->refusal)
            ++saved;
        else if (out && out->refusal->kind == ProposalRefusal::Duplicate)
            ++refused;
    });
    QCOMPARE(saved, 1);
    QCOMPARE(refused, 2);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 1);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 1);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM historico_seguros")), 1);
}

void TestIndividualProposal::changeRenumbersLedgerAndReceivablesAndAddsStatusOnce()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto saved = saveIndividualProposal(db, form(), context());
    SAVED(saved);
    // A producer ledger row carrying the old number 1001, which must follow the proposal when its
    // number changes.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO conta_produtor (producao, proposta, credito) VALUES "
                                   "(:c, '1001', 10)"),
                    {{QStringLiteral("c"), saved->code}}));
    ProposalForm f = form(QStringLiteral("1001-A"));
    f.insert = false;
    f.code = saved->code;
    f.status = QStringLiteral("02-IMPLANTADA");
    f.endereco = QStringLiteral("AV. NOVA, 20");
    f.cpf = QStringLiteral("11144477735"); // a corrected CPF nobody has yet
    // Saving the same change twice writes no new receivables in either round. The 22 existing rows
    // are renamed to 1001-A and the total stays 22.
    for (int round = 0; round < 2; ++round) {
        auto out = saveIndividualProposal(db, f, context());
        SAVED(out);
        QCOMPARE(out->receivablesWritten, 0);
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT proposta FROM conta_produtor"))->toString(), QStringLiteral("1001-A"));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE doc = '1001-A'")), 22);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);
    QCOMPARE(db.scalar(QStringLiteral("SELECT endereco FROM seguros_clientes WHERE codigo = %1")
                           .arg(saved->insured))->toString(),
             QStringLiteral("AV. NOVA, 20"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT cnpj_cpf FROM seguros_clientes WHERE codigo = %1")
                           .arg(saved->insured))->toString(),
             QStringLiteral("11144477735"));
    // The CPF change updates the existing insured, so there is still one.
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 1);
    auto history = listHistory(db, saved->code);
    // There are two history rows, the original status and IMPLANTADA, the second added once
    // although the change ran twice. Each round still writes its own 'A' audit row.
    QCOMPARE(history->size(), qsizetype(2));
    QCOMPARE(history->last().historico, QStringLiteral("IMPLANTADA"));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'ADESÃO' AND operacao = 'A'")), 2);
}

void TestIndividualProposal::statusNamedWithoutItsCodeIsStoredWhole()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    // A status with no code prefix is kept in the history exactly as typed.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO statusprop (nome, ativo) VALUES ('EM ANÁLISE', 'S')")));
    ProposalForm f = form();
    f.status = QStringLiteral("EM ANÁLISE");
    auto saved = saveIndividualProposal(db, f, context());
    SAVED(saved);
    // Saved again with the same status, the history keeps its one row.
    f.insert = false;
    f.code = saved->code;
    auto again = saveIndividualProposal(db, f, context());
    SAVED(again);
    auto history = listHistory(db, saved->code);
    QCOMPARE(history->size(), qsizetype(1));
    QCOMPARE(history->first().historico, QStringLiteral("EM ANÁLISE"));
}

void TestIndividualProposal::firstStepsNameWhatIsMissingAndWhere()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // On an empty database, firstStepsText names each empty list together with its menu path.
    auto empty = loadProposalLists(db);
    QVERIFY(empty);
    const QString both = firstStepsText(*empty);
    QVERIFY(both.contains(QStringLiteral("Cadastro ▸ Produtos")));
    QVERIFY(both.contains(QStringLiteral("Cadastro ▸ Status Propostas")));
    // An inactive product does not count.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO produtos (nome, ativo) VALUES ('VELHO', 'N')")));
    QVERIFY(db.exec(QStringLiteral("INSERT INTO statusprop (nome, ativo) VALUES ('01-NOVA', 'S')")));
    auto statusOnly = loadProposalLists(db);
    QVERIFY(firstStepsText(*statusOnly).contains(QStringLiteral("Cadastro ▸ Produtos")));
    QVERIFY(!firstStepsText(*statusOnly).contains(QStringLiteral("Status Propostas")));
    // Once an active product and a status exist, the hint is an empty string.
    addRegistries(db);
    QCOMPARE(firstStepsText(*loadProposalLists(db)), QString());
}

void TestIndividualProposal::effectiveDateSetLaterCreatesReceivables()
{
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    ProposalForm f = form();
    // A mask holding only separators leaves the effective date empty, so the insert writes no
    // receivables.
    f.efetivacao = QStringLiteral("  /  /    ");
    auto saved = saveIndividualProposal(t.db(), f, context());
    SAVED(saved);
    QCOMPARE(saved->receivablesWritten, 0);
    f.insert = false;
    f.code = saved->code;
    f.efetivacao = QStringLiteral("31/01/2024");
    auto changed = saveIndividualProposal(t.db(), f, context());
    SAVED(changed);
    QCOMPARE(changed->receivablesWritten, 22);
    // The change path uses the proposal's stored com3 and com4 (40 and 5).
    QCOMPARE(t.db().scalar(QStringLiteral("SELECT liquido FROM docreceber WHERE parc = 3"))->toDouble(), 180.0);
}

void TestIndividualProposal::deleteKeepsHistoryAndReceivables()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto saved = saveIndividualProposal(db, form(), context());
    SAVED(saved);
    DependantForm d;
    d.nome = QStringLiteral("PEDRO");
    d.sexo = QStringLiteral("MASCULINO");
    d.dtnasc = QStringLiteral("01/01/2010");
    d.estcivil = QStringLiteral("S-SOLTEIRO");
    d.mae = QStringLiteral("MARIA DOS SANTOS");
    d.parentesco = QStringLiteral("FILHO");
    d.carencia = QStringLiteral("NÃO");
    // The dependant link gives the delete a seguros_idterceiros row to remove as well.
    QVERIFY(saveDependant(db, saved->code, std::nullopt, d, QStringLiteral("MARIA DOS SANTOS"), context()));
    // The holder's name and CPF are passed for the audit row, whose obs holds the CPF and whose
    // value is 0.
    QVERIFY(deleteIndividualProposal(db, saved->code, QStringLiteral("MARIA DOS SANTOS"),
                                     QStringLiteral("52998224725"), context()));
    // Deleting removes the proposal and its dependant links. It keeps the history row, the 22
    // receivables and both people, the holder and PEDRO.
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_idterceiros")), 0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM historico_seguros")), 1);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 2);
    auto audit = db.selectOne(QStringLiteral("SELECT * FROM rastro WHERE operacao = 'E' AND rotina = 'ADESÃO'"));
    QVERIFY(audit && audit->has_value());
    QCOMPARE((**audit)["obs"].toString(), QStringLiteral("52998224725"));
    QCOMPARE((**audit)["valor"].toDouble(), 0.0);
}

void TestIndividualProposal::searchBindsTheTypedText_data()
{
    QTest::addColumn<int>("option");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("found");
    // StatusProp matches the status code, so "1" finds the proposal saved with status 1. Geral
    // with empty text lists everything.
    QTest::newRow("name part") << int(ProposalSearch::Nome) << "DOS SAN" << 1;
    QTest::newRow("proposal") << int(ProposalSearch::Proposta) << "1001" << 1;
    QTest::newRow("cpf") << int(ProposalSearch::CnpjCpf) << "52998224725" << 1;
    QTest::newRow("status code") << int(ProposalSearch::StatusProp) << "1" << 1;
    QTest::newRow("everything") << int(ProposalSearch::Geral) << "" << 1;
    // Typed text is bound as a value: a name with an apostrophe and a quoted always-true fragment
    // both find nothing and raise no SQL error.
    QTest::newRow("apostrophe is text") << int(ProposalSearch::Nome) << "D'ARC" << 0;
    QTest::newRow("injection finds nothing") << int(ProposalSearch::Proposta) << "x') or ('1'='1" << 0;
}

void TestIndividualProposal::searchBindsTheTypedText()
{
    QFETCH(int, option);
    QFETCH(QString, text);
    QFETCH(int, found);
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    auto saved = saveIndividualProposal(t.db(), form(), context());
    SAVED(saved);
    auto rows = searchProposals(t.db(), ProposalSearch(option), text);
    // A malformed query fails here with the database error text instead of passing as zero rows.
    QVERIFY2(rows, qPrintable(rows.ok() ? QString() : rows.error().text()));
    QCOMPARE(int(rows->size()), found);
    if (found)
        QCOMPARE((*rows)[0]["nomesegurado"].toString(), QStringLiteral("MARIA DOS SANTOS"));
}

void TestIndividualProposal::dependantsLinkListChangeDelete()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto saved = saveIndividualProposal(db, form(), context());
    SAVED(saved);
    const QString holder = QStringLiteral("MARIA DOS SANTOS");
    DependantForm d;
    d.nome = QStringLiteral("PEDRO");
    d.sexo = QStringLiteral("MASCULINO");
    d.dtnasc = QStringLiteral("01/01/2010");
    d.estcivil = QStringLiteral("S-SOLTEIRO");
    d.mae = QStringLiteral("MARIA DOS SANTOS");
    d.parentesco = QStringLiteral("FILHO");
    d.carencia = QStringLiteral("SIM");
    d.convenio = QStringLiteral("plano antigo");

    // A copy without parentesco must be refused with its message.
    DependantForm missing = d;
    missing.parentesco.clear();
    auto refused = saveDependant(db, saved->code, std::nullopt, missing, holder, context());
    QVERIFY(refused && refused->refusal);
    QCOMPARE(refused->refusal->message, QStringLiteral("Parentesco do Terceiro Deve Ser Preenchido"));

    auto first = saveDependant(db, saved->code, std::nullopt, d, holder, context());
    QVERIFY(first && !first->refusal);
    QVERIFY(first->personCreated);
    // Without CPF the same name and mother is the same person; linked twice, as the screen does.
    auto second = saveDependant(db, saved->code, std::nullopt, d, holder, context());
    QVERIFY(second && !second->refusal);
    QVERIFY(!second->personCreated);
    QCOMPARE(second->dependant, first->dependant);
    auto list = listDependants(db, saved->code);
    QVERIFY(list);
    // The same person is linked twice. sexo and carencia are stored as their first letter ('M',
    // 'S'), and convenio as typed.
    QCOMPARE(list->size(), qsizetype(2));
    QCOMPARE(list->first().sexo, QStringLiteral("M"));
    QCOMPARE(list->first().carencia, QStringLiteral("S"));
    QCOMPARE(list->first().convenio, QStringLiteral("plano antigo"));

    d.peso = QStringLiteral("40");
    d.carencia = QStringLiteral("NÃO");
    d.convenio.clear();
    // Passing the existing dependant code makes this a change of that link: peso becomes "40",
    // carencia becomes "N", and convenio is cleared.
    auto changed = saveDependant(db, saved->code, first->dependant, d, holder, context());
    QVERIFY(changed && !changed->refusal);
    list = listDependants(db, saved->code);
    QCOMPARE(list->first().peso, QStringLiteral("40"));
    QCOMPARE(list->first().carencia, QStringLiteral("N"));

    // Deleting the link empties the list but keeps PEDRO in seguros_clientes. The four TERCEIRO
    // audit rows are two links, one change and one delete; the refused save adds none.
    QVERIFY(deleteDependant(db, saved->code, list->first(), holder, context()));
    QCOMPARE(listDependants(db, saved->code)->size(), qsizetype(0));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE nome = 'PEDRO'")), 1);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'TERCEIRO'")), 4);
}

void TestIndividualProposal::historyNoteNeedsAllThreeFields()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    // An empty time mask makes the call succeed with false and store nothing, unlike the invalid
    // date below, which is an error.
    QVERIFY(addHistoryNote(db, 9, QStringLiteral("LIGAR"), QStringLiteral("05/02/2024"), QStringLiteral("  :  "), context()).value() == false);
    auto added = addHistoryNote(db, 9, QStringLiteral("LIGAR AMANHÃ"), QStringLiteral("05/02/2024"),
                                QStringLiteral("14:30"), context());
    QVERIFY(added && *added);
    // 31 February gives an error with "Data Inválida!" rather than a false result.
    auto bad = addHistoryNote(db, 9, QStringLiteral("X"), QStringLiteral("31/02/2024"), QStringLiteral("14:30"), context());
    QVERIFY(!bad);
    QCOMPARE(bad.error().message, QStringLiteral("Data Inválida!"));
    // No proposal 9 was stored, yet the note is kept; only the one complete note is listed. hora
    // drops the colon, data is the typed date, and operacao is the context's today.
    auto rows = listHistory(db, 9);
    QCOMPARE(rows->size(), qsizetype(1));
    QCOMPARE(rows->first().hora, QStringLiteral("1430"));
    QCOMPARE(rows->first().data, std::optional<QDate>(QDate(2024, 2, 5)));
    QCOMPARE(rows->first().operacao, std::optional<QDate>(QDate(2024, 2, 1)));
}

void TestIndividualProposal::dossierListsThePdfsOfTheProposal()
{
    // Files are named by the proposal code padded to six digits. For code 12 the .pdf and .PDF
    // files match, while the .txt file and the files for 123 and 1 do not. "000012-rg.PDF" comes
    // first because '-' sorts before '.'.
    QTemporaryDir dir;
    for (const char* name : {"000012.pdf", "000012-rg.PDF", "000012.txt", "000123.pdf", "000001.pdf"}) {
        QFile f(dir.filePath(QString::fromLatin1(name)));
        QVERIFY(f.open(QIODevice::WriteOnly));
    }
    QCOMPARE(dossierFiles(dir.path(), 12), QStringList({"000012-rg.PDF", "000012.pdf"}));
    // A directory that does not exist gives an empty list.
    QVERIFY(dossierFiles(dir.filePath(QStringLiteral("missing")), 12).isEmpty());
}

void TestIndividualProposal::percentSignInTheNumberIsSavedAsTyped_data()
{
    QTest::addColumn<QString>("number");
    QTest::newRow("%1") << "P%1";
    QTest::newRow("%5") << "PME%5";
    QTest::newRow("%%") << "A%%B";
}

// "%1" typed in the proposal number is stored, locked and given its receivables as typed.
void TestIndividualProposal::percentSignInTheNumberIsSavedAsTyped()
{
    QFETCH(QString, number);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto out = saveIndividualProposal(db, form(number), context());
    SAVED(out);
    QCOMPARE(out->receivablesWritten, 22);
    QCOMPARE(db.scalar(QStringLiteral("SELECT proposta FROM seguros WHERE codigo = :c"),
                       {{QStringLiteral("c"), out->code}})
                 ->toString(),
             number);
    // BINARY makes the comparison exact byte for byte, so all 22 receivables carry the number as
    // typed, percent signs included.
    QCOMPARE(db.scalar(QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE BINARY doc = :d"),
                       {{QStringLiteral("d"), number}})
                 ->toInt(),
             22);
    // No other receivables exist, so none were written under a changed number.
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 22);
}

QTEST_GUILESS_MAIN(TestIndividualProposal)
#include "tst_individual_proposal.moc"
