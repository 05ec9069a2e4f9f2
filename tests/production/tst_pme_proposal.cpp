/*
 * Covers the PME (company) proposal workflow: saving a proposal together with its company, status
 * history and audit trail; refusing bad input; holders and dependants; cancellation; receivables
 * regeneration; commission anticipation; permission levels; deletion; copying proposal numbers
 * into the producer ledger; and search. addRegistries seeds the lookup rows every database case
 * needs, and form, holder and dependant build valid inputs that each case alters in one field.
 * Inserting a proposal never writes receivables; a later change that carries an effective date
 * runs the receivables engine, which savedWithReceivables relies on. Results come back as an
 * ok/error value and may hold a refusal, checked through the OK and SAVED macros.
 */
#include "production/PmeHolders.h"
#include "production/PmeProposal.h"
#include "tests/support/TestDatabase.h"

#include <QTest>

using namespace arvo;

namespace {

/// Insurers BRADESCO (1, no schedule: the insurer's own rule) and UNIMED (2), a product, three
/// statuses, a seller, a producer company, two supervisors (ANA is seller 75 below), a
/// profession and the PME rate row of BRADESCO.
void addRegistries(Db& db)
{
    // Each statement runs raw, without parameters. The automatic codes give JOAO 1 and REPASSE 2,
    // which the anticipation ledger rows expect. The BRADESCO rate row names product 0 while the
    // proposal uses product 3, yet the saved proposal still takes com1 90 and com6 2 from it.
    // MARIA's pme level is '5' and LEO's is '0'.
    for (const char* sql : {
             "INSERT INTO clientes (nome, fantasia) VALUES ('BRADESCO SAUDE', 'BRADESCO'), "
             "('UNIMED SA', 'UNIMED')",
             "INSERT INTO produtos (codigo, nome, ativo) VALUES (3, 'PME OURO', 'S')",
             "INSERT INTO statusprop (codigo, nome, ativo) VALUES (1, '01-EM ANÁLISE', 'S'), "
             "(2, '02-IMPLANTADA', 'S'), (8, '08-CANCELADA', 'S'), (9, '09-DECLINADA', 'S')",
             "INSERT INTO fornecedores (tipo, nome, apelido, fantasia, funcao) VALUES "
             "('F', 'JOAO DA SILVA', 'JOAO', NULL, 'VENDEDOR'), "
             "('J', 'REPASSE LTDA', 'REP', 'REPASSE', 'PRODUTOR')",
             "INSERT INTO fornecedores (codigo, tipo, nome, apelido, funcao) VALUES "
             "(75, 'F', 'ANA SOUZA', 'ANA', 'SUPERVISOR'), (76, 'F', 'RUI', 'RUI', 'SUPERVISOR')",
             "INSERT INTO profissoes (codigo, nome) VALUES (12, 'ENGENHEIRO')",
             "INSERT INTO com_prod_filial (seguradora, vendedor, filial, produto, com1, com2, com3, "
             "com4, com5, com6, tipo, adma) VALUES (1, 1, 1, 0, 90, 70, 50, 5, 3, 2, '01', 0)",
             "INSERT INTO usuarios (nome, senha, pme) VALUES ('MARIA', 'x', '5'), ('LEO', 'x', '0')"}) {
        // QVERIFY2 returns only from this helper, so a failed seed is recorded but the calling
        // case carries on.
        QVERIFY2(db.execRaw(QString::fromUtf8(sql)), sql);
    }
}

// Text arrives as typed, with masks and Brazilian formats (dd/MM/yyyy dates, comma decimals); the
// save normalises it and loadPme turns it back into these same strings.
PmeForm form(const QString& number = QStringLiteral("PME-77"))
{
    PmeForm f;
    f.cnpj = QStringLiteral("11.222.333/0001-81");
    f.nome = QStringLiteral("ACME COMERCIO LTDA");
    f.fantasia = QStringLiteral("ACME");
    f.contato = QStringLiteral("PAULO");
    f.endereco = QStringLiteral("AV. BRASIL, 100");
    f.bairro = QStringLiteral("CENTRO");
    f.cidade = QStringLiteral("SÃO LUÍS");
    f.estado = QStringLiteral("MA");
    f.cep = QStringLiteral("65.000-000");
    f.fone1 = QStringLiteral("(98)3222-1111");
    f.email = QStringLiteral("Contato@Acme.com");
    f.home = QStringLiteral("WWW.ACME.COM");
    f.produto = QStringLiteral("PME OURO");
    f.vendedor = QStringLiteral("JOAO");
    f.status = QStringLiteral("01-EM ANÁLISE");
    f.proposta = number;
    f.seguradora = QStringLiteral("BRADESCO");
    f.valor = QStringLiteral("1.000,00");
    f.producao = QStringLiteral("02/01/2024");
    f.valor1a = QStringLiteral("1.000,00");
    f.vlrparcelas = QStringLiteral("950,00");
    f.produtor = QStringLiteral("REPASSE");
    f.supervisor = QStringLiteral("ANA");
    f.tipoSPG = QStringLiteral("2");
    f.ntitular = QStringLiteral("2");
    f.vidasSaude = QStringLiteral("3");
    f.vidasDental = QStringLiteral("0");
    f.acomodacao = QStringLiteral("APARTAMENTO");
    f.tipoAdesao = QStringLiteral("C");
    f.pagarVital = true;
    return f;
}

// Fixes the user, the day and the time passed to every save, cancel and anticipation.
ProposalContext context()
{
    ProposalContext c;
    c.user = QStringLiteral("MARIA");
    c.today = QDate(2024, 2, 1);
    c.time = QStringLiteral("10:15:00");
    return c;
}

// Uses the same account code "00002" that several saves pass as their bank account argument.
PmeRunContext runContext()
{
    PmeRunContext c;
    c.user = QStringLiteral("MARIA");
    c.bankAccount = QStringLiteral("00002");
    c.today = QDate(2024, 2, 1);
    return c;
}

// The profession "12" must match the seeded profession row; the case with "99" is refused.
HolderForm holder(const QString& cpf, const QString& nome)
{
    HolderForm h;
    h.cpf = cpf;
    h.nome = nome;
    h.rg = QStringLiteral("1234567");
    h.orgao = QStringLiteral("SSP");
    h.expedicao = QStringLiteral("01/02/2000");
    h.dtnasc = QStringLiteral("03/04/1985");
    h.sexo = QStringLiteral("MASCULINO");
    h.endereco = QStringLiteral("RUA A, 1");
    h.bairro = QStringLiteral("CENTRO");
    h.cidade = QStringLiteral("SAO LUIS");
    h.estado = QStringLiteral("MA");
    h.estcivil = QStringLiteral("C-CASADO");
    h.peso = QStringLiteral("80");
    h.altura = QStringLiteral("1,80");
    h.profissao = QStringLiteral("12");
    h.nacionalidade = QStringLiteral("BRA");
    h.mae = QStringLiteral("MARIA");
    h.carencia = QStringLiteral("NÃO");
    return h;
}

// A valid dependant with credit "SIM" and the convenio "UNIMED"; the dependant list returns these
// as "S" and "unimed".
DependantForm dependant(const QString& nome)
{
    DependantForm d;
    d.nome = nome;
    d.sexo = QStringLiteral("FEMININO");
    d.dtnasc = QStringLiteral("05/06/2015");
    d.peso = QStringLiteral("30");
    d.altura = QStringLiteral("1,20");
    d.estcivil = QStringLiteral("S-SOLTEIRO");
    d.mae = QStringLiteral("CLARA");
    d.parentesco = QStringLiteral("FILHA");
    d.carencia = QStringLiteral("SIM");
    d.convenio = QStringLiteral("UNIMED");
    return d;
}

// Dereferences the scalar result without checking it, so a failing query here is not reported as a
// refusal.
int scalarInt(Db& db, const QString& sql, const Params& params = {})
{
    return db.scalar(sql, params)->toInt();
}

// The ternary reads error() only when the result failed, so a passing result never has its error
// text asked for.
#define OK(out) QVERIFY2(out, qPrintable(out.ok() ? QString() : out.error().text()))
// Takes a variable: the macro reads it several times.
#define SAVED(out)                                                                               \
    OK(out);                                                                                     \
    QVERIFY2(!out->refusal, qPrintable(out->refusal ? out->refusal->message : QString()))

/// Inserts the proposal, then changes it with an effective date: the receivables exist.
int savedWithReceivables(Db& db, const QString& effective = QStringLiteral("10/01/2024"))
{
    // Any failure or refusal returns 0, so callers check for a code above 0. With the default
    // date, the engine stores 24 installments due on the 10th of each month from 10/01/2024 to
    // 10/12/2025.
    auto ins = savePmeProposal(db, form(), context(), QStringLiteral("00002"));
    if (!ins || ins->refusal)
        return 0;
    PmeForm f = form();
    f.insert = false;
    f.code = ins->code;
    f.efetivacao = effective;
    // Only a change (insert false, same code) with an effective date runs the receivables engine.
    auto chg = savePmeProposal(db, f, context(), QStringLiteral("00002"));
    return chg && !chg->refusal ? ins->code : 0;
}

} // namespace

class TestPmeProposal : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void insertStoresCompanyProposalHistoryAuditAndNoReceivables();
    void firstPaymentDateTypedInANewProposalIsKept();
    void changeWithEffectiveDateWritesTheEnginesReceivablesOnce();
    void cancelledStatusOnSaveWritesNoReceivables();
    void receivablesStoppingKeepTheProposalAndNameTheInsurer();
    void missingFieldsInOrderEndingWithLives_data();
    void missingFieldsInOrderEndingWithLives();
    void badInputIsRefusedAndNothingStored_data();
    void badInputIsRefusedAndNothingStored();
    void holdersWithCreditAndDependantsPerHolder();
    void conjugatedHolderIsAlsoADependant();
    void cancelDeletesOpenReceivablesFromTheDateOn();
    void cancelWithAnInvalidDateChangesNothing_data();
    void cancelWithAnInvalidDateChangesNothing();
    void regenerationSkipsCancelledProposals();
    void anticipationGuardReadsTheNameAfterItsCode_data();
    void anticipationGuardReadsTheNameAfterItsCode();
    void anticipationAddsLedgerRowsOnce();
    void permissionLevels();
    void deleteRemovesLinksAndOwnReceivablesOnly();
    void ledgerTakesTheCurrentProposalNumbers();
    void searchBindsTheTypedText();
};

void TestPmeProposal::insertStoresCompanyProposalHistoryAuditAndNoReceivables()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    PmeForm f = form();
    // The proposal is saved with type "01" and the company code as segurado. v18 and v23 hold the
    // health and dental lives, the premium "1.000,00" becomes 1000, and "APARTAMENTO" is stored as
    // "A". adm_super holds 75, the code of supervisor ANA, and com1..com6 come from the rate row.
    f.efetivacao = QStringLiteral("10/01/2024"); // even with a date, inserting writes none
    auto out = savePmeProposal(db, f, context(), QStringLiteral("00002"));
    SAVED(out);
    QVERIFY(out->companyCreated);
    QVERIFY(!out->receivablesRun);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);

    auto s = db.selectOne(QStringLiteral("SELECT * FROM seguros WHERE codigo = :c"),
                          {{QStringLiteral("c"), out->code}});
    QVERIFY(s && s->has_value());
    const Row& r = **s;
    QCOMPARE(r["tipo"].toString(), QStringLiteral("01"));
    QCOMPARE(r["segurado"].toInt(), out->company);
    QCOMPARE(r["ntitular"].toString(), QStringLiteral("2"));
    QCOMPARE(r["tipoSPG"].toString(), QStringLiteral("2"));
    QCOMPARE(r["v18"].toInt(), 3);
    QCOMPARE(r["v23"].toInt(), 0);
    QCOMPARE(r["vlrcomissionado"].toDouble(), 1000.0);
    QCOMPARE(r["vlrparcelas"].toDouble(), 950.0);
    QVERIFY(r["vencto1a"].isNull());
    QCOMPARE(r["acomodacao"].toString(), QStringLiteral("A"));
    QCOMPARE(r["tipoAdesao"].toString(), QStringLiteral("C"));
    QCOMPARE(r["pagarvital"].toInt(), 1);
    QCOMPARE(r["adm_super"].toInt(), 75);
    QCOMPARE(r["com1"].toDouble(), 90.0);
    QCOMPARE(r["com6"].toDouble(), 2.0);
    QCOMPARE(r["empresa"].toInt(), 1);

    auto c = db.selectOne(QStringLiteral("SELECT * FROM seguros_clientes WHERE codigo = :c"),
                          {{QStringLiteral("c"), out->company}});
    // The company row keeps only the digits of CNPJ and phone, drops the accents in the city and
    // lowercases the e-mail.
    QCOMPARE((**c)["cnpj_cpf"].toString(), QStringLiteral("11222333000181"));
    QCOMPARE((**c)["cidade"].toString(), QStringLiteral("SAO LUIS"));
    QCOMPARE((**c)["email"].toString(), QStringLiteral("contato@acme.com"));
    QCOMPARE((**c)["fone1"].toString(), QStringLiteral("9832221111"));

    // The only history entry is the status name without its "01-" code.
    auto history = listHistory(db, out->code);
    QCOMPARE(history->size(), qsizetype(1));
    QCOMPARE(history->first().historico, QStringLiteral("EM ANÁLISE"));

    // The insert audit names the company and the insurer's short name in historico, and the
    // proposal number and CNPJ digits in obs.
    auto audit = db.selectOne(QStringLiteral("SELECT * FROM rastro WHERE rotina = 'EMPRESARIAL'"));
    QVERIFY(audit && audit->has_value());
    QCOMPARE((**audit)["operacao"].toString(), QStringLiteral("I"));
    QCOMPARE((**audit)["historico"].toString(), QStringLiteral("ACME COMERCIO LTDA BRADESCO"));
    QCOMPARE((**audit)["obs"].toString(), QStringLiteral("PME-77 11222333000181"));

    // Loading converts the stored values back: the premium is formatted again, "A" becomes
    // "APARTAMENTO", code 75 becomes "ANA" and the unset first due date is empty.
    auto loaded = loadPme(db, out->code);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((**loaded).form.valor, QStringLiteral("1.000,00"));
    QCOMPARE((**loaded).form.acomodacao, QStringLiteral("APARTAMENTO"));
    QCOMPARE((**loaded).form.vencto1a, QString());
    QCOMPARE((**loaded).form.supervisor, QStringLiteral("ANA"));

    // A second proposal of the same company reuses it.
    auto again = savePmeProposal(db, form(QStringLiteral("PME-78")), context(), QString());
    SAVED(again);
    QVERIFY(!again->companyCreated);
    QCOMPARE(again->company, out->company);
}

void TestPmeProposal::firstPaymentDateTypedInANewProposalIsKept()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    PmeForm f = form();
    f.pgto1a = QStringLiteral("15/01/2024");
    auto out = savePmeProposal(db, f, context(), QString());
    SAVED(out);
    auto loaded = loadPme(db, out->code);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((**loaded).form.pgto1a, QStringLiteral("15/01/2024"));
    // Left empty, it stays empty.
    auto other = savePmeProposal(db, form(QStringLiteral("PME-78")), context(), QString());
    SAVED(other);
    auto empty = loadPme(db, other->code);
    QVERIFY(empty && empty->has_value());
    QCOMPARE((**empty).form.pgto1a, QString());
}

void TestPmeProposal::changeWithEffectiveDateWritesTheEnginesReceivablesOnce()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto ins = savePmeProposal(db, form(), context(), QStringLiteral("00002"));
    SAVED(ins);
    // A ledger row tied to the proposal by producao; after the change its apolice holds the
    // proposal number.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO conta_produtor (producao, historico) VALUES (:c, 'X')"),
                    {{QStringLiteral("c"), ins->code}}));

    PmeForm f = form();
    f.insert = false;
    f.code = ins->code;
    f.efetivacao = QStringLiteral("10/01/2024");
    f.status = QStringLiteral("02-IMPLANTADA");
    // The change sets the date and moves the status to implanted; an empty receivablesMessage
    // means the engine finished without stopping.
    auto chg = savePmeProposal(db, f, context(), QStringLiteral("00002"));
    SAVED(chg);
    QVERIFY(chg->receivablesRun);
    QVERIFY(chg->receivablesMessage.isEmpty());

    // Exactly the engine's plan for this proposal.
    auto p = loadPmeProposal(db, ins->code);
    // The plan is recomputed from the stored proposal, and each stored row must match its
    // installment, due date and net amount, all 24 of them under the proposal number.
    const auto plan = planPmeReceivables(**p, std::nullopt);
    auto rows = db.select(QStringLiteral("SELECT parc, vencto, liquido, doc FROM docreceber "
                                         "WHERE producao = :c ORDER BY parc"),
                          {{QStringLiteral("c"), ins->code}});
    QCOMPARE(rows->size(), qsizetype(plan.size()));
    QCOMPARE(rows->size(), qsizetype(24));
    for (int i = 0; i < plan.size(); ++i) {
        QCOMPARE((*rows)[i]["parc"].toInt(), plan[i].parc);
        QCOMPARE((*rows)[i]["vencto"].toDate(), plan[i].vencto);
        QCOMPARE((*rows)[i]["liquido"].toDouble(), plan[i].liquido);
        QCOMPARE((*rows)[i]["doc"].toString(), QStringLiteral("PME-77"));
    }
    QCOMPARE(db.scalar(QStringLiteral("SELECT apolice FROM conta_produtor"))->toString(),
             QStringLiteral("PME-77"));

    // A second change adds none, and the status already in the history is not repeated.
    auto second = savePmeProposal(db, f, context(), QStringLiteral("00002"));
    SAVED(second);
    QCOMPARE(second->receivables.written, 0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 24);
    QCOMPARE(listHistory(db, ins->code)->size(), qsizetype(2));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'EMPRESARIAL' "
                                          "AND operacao = 'A'")),
             2);
}

void TestPmeProposal::cancelledStatusOnSaveWritesNoReceivables()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto ins = savePmeProposal(db, form(), context(), QString());
    SAVED(ins);
    PmeForm f = form();
    f.insert = false;
    f.code = ins->code;
    f.efetivacao = QStringLiteral("10/01/2024");
    // With the cancelled status the change stores the date but the engine does not run, so
    // docreceber stays empty.
    f.status = QStringLiteral("08-CANCELADA");
    auto chg = savePmeProposal(db, f, context(), QString());
    SAVED(chg);
    QVERIFY(!chg->receivablesRun);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 0);
}

void TestPmeProposal::receivablesStoppingKeepTheProposalAndNameTheInsurer()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    // UNIMED's schedule has five installments; the sixth has no amount and ends the run.
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO com_segur_corretora (seguradora, tipo, com1, com2, com3, "
                                      "com4, com5, vitalicio) VALUES (2, '01', 100, 80, 60, 40, 20, 'N')")));
    PmeForm f = form();
    f.seguradora = QStringLiteral("UNIMED");
    auto ins = savePmeProposal(db, f, context(), QString());
    SAVED(ins);
    f.insert = false;
    f.code = ins->code;
    f.efetivacao = QStringLiteral("05/03/2024");
    f.contrato = QStringLiteral("NOVO-1");
    auto chg = savePmeProposal(db, f, context(), QString());
    SAVED(chg);
    QVERIFY(chg->receivablesRun);
    QCOMPARE(chg->receivables.written, 5);
    // The engine stopped after five installments; the message names the insurer by its short name,
    // and the change itself, the new contrato included, is still stored.
    QCOMPARE(chg->receivablesMessage, QStringLiteral("UNIMED"));
    QCOMPARE(db.scalar(QStringLiteral("SELECT contrato FROM seguros WHERE codigo = :c"),
                       {{QStringLiteral("c"), ins->code}})->toString(),
             QStringLiteral("NOVO-1"));
}

void TestPmeProposal::missingFieldsInOrderEndingWithLives_data()
{
    QTest::addColumn<QString>("clear");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // A CNPJ made only of mask characters counts as empty. The field column holds the widget the
    // refusal points at.
    QTest::newRow("cnpj mask only") << "cnpj" << "mecgc" << "CNPJ do Segurado Deve Ser Preenchido";
    QTest::newRow("premium") << "valor" << "edvlrcomissionado" << "Valor Comissionado Deve Ser Preenchido";
    QTest::newRow("first installment") << "valor1a" << "edvlr1a" << "Valor da 1ª Parcela Deve Ser Preenchido";
    QTest::newRow("installments") << "vlrparcelas" << "edvlrparcelas" << "Valor das Parcelas Deve Ser Preenchido";
    QTest::newRow("both lives 0") << "lives" << "ed18" << "Nº de Vidas Deve Ser Preenchido";
    // With both the lives and the installments value blank, the installments value is reported, so
    // the lives check comes last.
    QTest::newRow("lives before installments") << "lives+vlrparcelas" << "edvlrparcelas"
                                               << "Valor das Parcelas Deve Ser Preenchido";
    // Health lives 0 with dental lives 2 gives no refusal: one count above zero is enough.
    QTest::newRow("dental only is enough") << "health" << "" << "";
}

void TestPmeProposal::missingFieldsInOrderEndingWithLives()
{
    QFETCH(QString, clear);
    QFETCH(QString, field);
    QFETCH(QString, message);
    PmeForm f = form();
    // Each key clears its own field; contains and startsWith let the combined key
    // "lives+vlrparcelas" clear both.
    if (clear == QLatin1String("cnpj")) f.cnpj = QStringLiteral("  .   .   /    -  ");
    if (clear == QLatin1String("valor")) f.valor.clear();
    if (clear == QLatin1String("valor1a")) f.valor1a.clear();
    if (clear.contains(QLatin1String("vlrparcelas"))) f.vlrparcelas.clear();
    if (clear.startsWith(QLatin1String("lives"))) f.vidasSaude = f.vidasDental = QStringLiteral("0");
    if (clear == QLatin1String("health")) {
        f.vidasSaude = QStringLiteral("0");
        f.vidasDental = QStringLiteral("2");
    }
    const auto r = missingPmeField(f);
    QCOMPARE(r.has_value(), !field.isEmpty());
    if (r) {
        QCOMPARE(r->field, field);
        QCOMPARE(r->message, message);
    }
}

void TestPmeProposal::badInputIsRefusedAndNothingStored_data()
{
    QTest::addColumn<QString>("which");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("message");
    // The effective date 01/01/2024 falls before the production date 02/01/2024.
    QTest::newRow("effective before production") << "early" << "meefetivacao"
                                                 << "Data da Efetivação Inferior à Data da Produção!!";
    QTest::newRow("impossible date") << "date" << "meproducao" << "Data Inválida!";
    QTest::newRow("unknown seller") << "seller" << "cbvendedor" << "Vendedor não Cadastrado!";
    QTest::newRow("unknown insurer") << "cia" << "cbseguradora" << "Seguradora não Cadastrada!";
    QTest::newRow("lives not a number") << "lives" << "ed23" << "Nº de Vidas Inválido!";
}

void TestPmeProposal::badInputIsRefusedAndNothingStored()
{
    QFETCH(QString, which);
    QFETCH(QString, field);
    QFETCH(QString, message);
    ARVO_TEST_DB(t);
    addRegistries(t.db());
    PmeForm f = form();
    if (which == QLatin1String("early")) f.efetivacao = QStringLiteral("01/01/2024");
    if (which == QLatin1String("date")) f.producao = QStringLiteral("31/02/2024");
    if (which == QLatin1String("seller")) f.vendedor = QStringLiteral("NINGUEM");
    // A name holding quotes is looked up as plain text, matches no insurer and gets the
    // unknown-insurer refusal.
    if (which == QLatin1String("cia")) f.seguradora = QStringLiteral("X' OR '1'='1");
    // The dental count "dois" is not a number, and the refusal points at ed23.
    if (which == QLatin1String("lives")) f.vidasDental = QStringLiteral("dois");
    // A refusal is still a successful result (OK passes); it carries the field and message, and
    // neither a proposal nor a company row is written.
    auto out = savePmeProposal(t.db(), f, context(), QString());
    OK(out);
    QVERIFY(out->refusal);
    QCOMPARE(out->refusal->field, field);
    QCOMPARE(out->refusal->message, message);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo > 0")), 0);
    QCOMPARE(scalarInt(t.db(), QStringLiteral("SELECT COUNT(*) FROM seguros_clientes WHERE codigo > 0")), 0);
}

void TestPmeProposal::holdersWithCreditAndDependantsPerHolder()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto p = savePmeProposal(db, form(), context(), QString());
    SAVED(p);

    // The masked CPF and the bare digits below are both accepted.
    HolderForm first = holder(QStringLiteral("529.982.247-25"), QStringLiteral("BRUNO"));
    first.carencia = QStringLiteral("SIM");
    first.convenio = QStringLiteral("HAPVIDA");
    first.aposentado = true;
    first.invalidez = true;
    auto h1 = saveHolder(db, p->code, std::nullopt, first, context());
    SAVED(h1);
    QVERIFY(h1->personCreated);
    auto h2 = saveHolder(db, p->code, std::nullopt, holder(QStringLiteral("11144477735"), QStringLiteral("ANDRE")),
                         context());
    SAVED(h2);

    auto holders = listHolders(db, p->code);
    OK(holders);
    QCOMPARE(holders->size(), qsizetype(2));
    // Holders are listed by name, so ANDRE comes before BRUNO. A credit of "SIM" lists as "S",
    // "NÃO" lists as empty, and the convenio is lowercased.
    QCOMPARE(holders->at(0).nome, QStringLiteral("ANDRE")); // by name
    QCOMPARE(holders->at(1).carencia, QStringLiteral("S"));
    QCOMPARE(holders->at(1).convenio, QStringLiteral("hapvida"));
    QCOMPARE(holders->at(0).carencia, QString());
    QCOMPARE(holders->at(0).tipo, QStringLiteral("P"));

    // Loading turns "S" back into "SIM" and gives the marital status as its code "C".
    auto loaded = loadHolder(db, p->code, h1->holder);
    QVERIFY(loaded && loaded->has_value());
    QCOMPARE((**loaded).form.carencia, QStringLiteral("SIM"));
    QCOMPARE((**loaded).form.sexo, QStringLiteral("MASCULINO"));
    QVERIFY((**loaded).form.aposentado && (**loaded).form.invalidez && !(**loaded).form.tempoServico);
    QCOMPARE((**loaded).form.estcivil, QStringLiteral("C"));

    // Change drops the credit; the link takes "N".
    HolderForm changed = first;
    changed.carencia = QStringLiteral("NÃO");
    changed.convenio.clear();
    auto changedOut = saveHolder(db, p->code, h1->holder, changed, context());
    SAVED(changedOut);
    QCOMPARE(db.scalar(QStringLiteral("SELECT carencia FROM seguros_idclientes WHERE favorecido = :f"),
                       {{QStringLiteral("f"), h1->holder}})->toString(),
             QStringLiteral("N"));

    // Missing fields in the holder's order.
    HolderForm blankRg = first;
    blankRg.rg.clear();
    blankRg.mae.clear();
    // With RG and mother both blank, the RG is reported, so it is checked first.
    QCOMPARE(missingHolderField(blankRg)->message, QStringLiteral("RG do Titular Deve Ser Preenchido"));
    HolderForm badJob = first;
    badJob.profissao = QStringLiteral("99");
    // An unknown profession comes back as a successful result carrying a refusal, and no holder is
    // written.
    auto refused = saveHolder(db, p->code, std::nullopt, badJob, context());
    OK(refused);
    QCOMPARE(refused->refusal->message, QStringLiteral("Profissão não Localizada"));

    // A dependant under each holder; each holder lists its own.
    auto d1 = savePmeDependant(db, p->code, h1->holder, std::nullopt, dependant(QStringLiteral("LIA")),
                               QStringLiteral("ACME COMERCIO LTDA"), context());
    SAVED(d1);
    auto d2 = savePmeDependant(db, p->code, h1->holder, std::nullopt, dependant(QStringLiteral("EVA")),
                               QStringLiteral("ACME COMERCIO LTDA"), context());
    SAVED(d2);
    auto d3 = savePmeDependant(db, p->code, h2->holder, std::nullopt, dependant(QStringLiteral("ZOE")),
                               QStringLiteral("ACME COMERCIO LTDA"), context());
    SAVED(d3);
    auto of1 = listHolderDependants(db, p->code, h1->holder);
    QCOMPARE(of1->size(), qsizetype(2));
    QCOMPARE(of1->at(0).carencia, QStringLiteral("S"));
    QCOMPARE(of1->at(0).convenio, QStringLiteral("unimed"));
    QCOMPARE(listHolderDependants(db, p->code, h2->holder)->size(), qsizetype(1));
    QCOMPARE(db.scalar(QStringLiteral("SELECT obs FROM rastro WHERE rotina = 'TERCEIRO' LIMIT 1"))->toString(),
             QStringLiteral("ACME COMERCIO LTDA"));

    DependantForm noWeight = dependant(QStringLiteral("X"));
    noWeight.peso.clear();
    noWeight.parentesco.clear();
    // With weight and kinship both blank, the weight is reported first.
    QCOMPARE(missingPmeDependantField(noWeight)->message, QStringLiteral("Peso do Terceiro Deve Ser Preenchido"));

    // Deleting one dependant keeps the holder's other one.
    QVERIFY(deletePmeDependant(db, p->code, h1->holder, of1->at(0), context()));
    QCOMPARE(listHolderDependants(db, p->code, h1->holder)->size(), qsizetype(1));

    // Deleting a holder keeps its dependants linked to the proposal.
    QVERIFY(deleteHolder(db, p->code, holders->at(1), context()));
    QCOMPARE(listHolders(db, p->code)->size(), qsizetype(1));
    QCOMPARE(listHolderDependants(db, p->code, h1->holder)->size(), qsizetype(1));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'TITULAR'")), 4);
}

void TestPmeProposal::conjugatedHolderIsAlsoADependant()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto p = savePmeProposal(db, form(), context(), QString());
    SAVED(p);
    auto a = saveHolder(db, p->code, std::nullopt, holder(QStringLiteral("52998224725"), QStringLiteral("BRUNO")),
                        context());
    auto b = saveHolder(db, p->code, std::nullopt, holder(QStringLiteral("11144477735"), QStringLiteral("CAROL")),
                        context());
    SAVED(a);
    SAVED(b);
    // By name order CAROL is the second holder.
    const HolderRow carol = listHolders(db, p->code)->at(1);
    QCOMPARE(carol.nome, QStringLiteral("CAROL"));

    // The call returns a successful optional: a value means refused. "12a" is not a holder code,
    // so nothing is linked.
    auto bad = conjugateHolder(db, carol, QStringLiteral("12a"));
    OK(bad);
    QVERIFY(bad->has_value());
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_idterceiros")), 0);

    // With BRUNO's code the optional is empty; CAROL stays a holder and also becomes BRUNO's
    // dependant.
    auto ok = conjugateHolder(db, carol, QString::number(a->holder));
    OK(ok);
    QVERIFY(!ok->has_value());
    QCOMPARE(listHolders(db, p->code)->size(), qsizetype(2));
    auto deps = listHolderDependants(db, p->code, a->holder);
    QCOMPARE(deps->size(), qsizetype(1));
    QCOMPARE(deps->first().nome, QStringLiteral("CAROL"));
}

void TestPmeProposal::cancelDeletesOpenReceivablesFromTheDateOn()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    const int code = savedWithReceivables(db);
    QVERIFY(code > 0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 24);
    // One later installment was already received.
    QVERIFY(db.exec(QStringLiteral("UPDATE docreceber SET pgto = '2024/07/10', valorpago = liquido "
                                   "WHERE parc = 7")));

    // Open installments due on or after the date are deleted. Of the 24 due
    // 10/01/2024..10/12/2025, 6 fall before 15/06, the paid 10/07 one stays and the other 17 go: 6
    // + 1 + 17 = 24.
    auto out = cancelPmeProposal(db, code, QStringLiteral("15/06/2024"), context());
    OK(out);
    QVERIFY(!out->refusal);
    // Due 10/01 .. 10/06 stay (6), 10/07 settled stays, 10/08 .. 10/12/2025 go (17).
    QCOMPARE(out->receivablesDeleted, 17);
    QCOMPARE(out->settledKept, 1);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE vencto < '2024/06/15'")), 6);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE vencto >= '2024/06/15'")), 1);

    auto s = db.selectOne(QStringLiteral("SELECT status_prop, dtcancel FROM seguros WHERE codigo = :c"),
                          {{QStringLiteral("c"), code}});
    // The proposal takes status 8 and the cancellation date.
    QCOMPARE((**s)["status_prop"].toInt(), 8);
    QCOMPARE((**s)["dtcancel"].toDate(), QDate(2024, 6, 15));
    auto audit = db.selectOne(QStringLiteral("SELECT * FROM rastro WHERE rotina = 'DOC. RECEBER' "
                                             "AND operacao = 'E'"));
    QVERIFY(audit && audit->has_value());
    // The deletion audit reads "P: " with the number and company name, and gives the cancellation
    // date in dd/MM/yyyy.
    QCOMPARE((**audit)["historico"].toString(), QStringLiteral("P: PME-77 ACME COMERCIO LTDA"));
    QCOMPARE((**audit)["obs"].toString(), QStringLiteral("Cancelamento da Proposta em 15/06/2024"));

    // The loaded proposal shows the cancellation.
    QCOMPARE((**loadPme(db, code)).dtcancel, std::optional<QDate>(QDate(2024, 6, 15)));
}

void TestPmeProposal::cancelWithAnInvalidDateChangesNothing_data()
{
    QTest::addColumn<QString>("typed");
    QTest::newRow("empty") << "";
    QTest::newRow("mask") << "  /  /    ";
    QTest::newRow("impossible") << "31/02/2024";
    // Only dd/MM/yyyy is accepted: a blank, a bare mask, an impossible day and the ISO form are
    // all refused alike.
    QTest::newRow("american") << "2024-06-15";
}

void TestPmeProposal::cancelWithAnInvalidDateChangesNothing()
{
    QFETCH(QString, typed);
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    const int code = savedWithReceivables(db);
    QVERIFY(code > 0);
    auto out = cancelPmeProposal(db, code, typed, context());
    OK(out);
    QVERIFY(out->refusal);
    QCOMPARE(out->refusal->message, QStringLiteral("Data Inválida!"));
    // A refused cancel leaves all 24 installments and status 1.
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 24);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT status_prop FROM seguros WHERE codigo = :c"),
                       {{QStringLiteral("c"), code}}),
             1);
}

void TestPmeProposal::regenerationSkipsCancelledProposals()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    const int live = savedWithReceivables(db);
    QVERIFY(live > 0);
    QVERIFY(cancelPmeProposal(db, live, QStringLiteral("15/06/2024"), context()));
    // A second proposal without receivables yet (inserted with its date, never changed).
    PmeForm other = form(QStringLiteral("PME-90"));
    other.efetivacao = QStringLiteral("10/03/2024");
    auto ins = savePmeProposal(db, other, context(), QString());
    SAVED(ins);
    auto noDate = savePmeProposal(db, form(QStringLiteral("PME-91")), context(), QString());
    SAVED(noDate);

    QList<qint64> seen;
    // Of the three codes, only the uncancelled proposal with a date is processed (24 rows). The
    // cancelled one keeps its 6 surviving installments, and the last progress value equals the 3
    // codes passed.
    auto out = regeneratePmeReceivables(db, {live, ins->code, noDate->code}, runContext(),
                                        [&](qint64 done, qint64, const QString&) { seen << done; });
    OK(out);
    QCOMPARE(out->proposals, 1);
    QCOMPARE(out->written, 24);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber WHERE producao = :c"),
                       {{QStringLiteral("c"), live}}),
             6); // the cancelled one is not refilled
    QVERIFY(!seen.isEmpty());
    QCOMPARE(seen.last(), qint64(3));
}

void TestPmeProposal::anticipationGuardReadsTheNameAfterItsCode_data()
{
    QTest::addColumn<QString>("status");
    QTest::addColumn<bool>("blocked");
    QTest::newRow("cancelled") << "08-CANCELADA" << true;
    QTest::newRow("declined") << "09-DECLINADA" << true;
    // The check reads the status name after its "NN-" code: a bare "CANCELAMENTO" is blocked,
    // while "07-EM CANCELAMENTO" is not.
    QTest::newRow("without code") << "CANCELAMENTO" << true;
    QTest::newRow("implanted") << "02-IMPLANTADA" << false;
    QTest::newRow("code only looks alike") << "07-EM CANCELAMENTO" << false;
}

void TestPmeProposal::anticipationGuardReadsTheNameAfterItsCode()
{
    QFETCH(QString, status);
    QFETCH(bool, blocked);
    QCOMPARE(anticipationBlocked(status), blocked);
}

void TestPmeProposal::anticipationAddsLedgerRowsOnce()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto p = savePmeProposal(db, form(), context(), QString()); // supervisor ANA = 75
    SAVED(p);
    // The first call adds the seller's ledger row (seller 1, repasse 2, com1 90, the 1000 premium
    // as credit) and a second row with credit 250 for code 3.
    auto first = anticipatePmeCommission(db, p->code, QStringLiteral("JOAO"), QStringLiteral("REPASSE"),
                                         context());
    OK(first);
    QVERIFY(first->ledgerRowAdded && first->centralRowAdded);
    auto rows = db.select(QStringLiteral("SELECT * FROM conta_produtor ORDER BY codigo"));
    QCOMPARE(rows->size(), qsizetype(2));
    QCOMPARE((*rows)[0]["historico"].toString(), QStringLiteral("ANTECIPAÇÃO PME"));
    QCOMPARE((*rows)[0]["vendedor"].toInt(), 1);
    QCOMPARE((*rows)[0]["repasse"].toInt(), 2);
    QCOMPARE((*rows)[0]["comissao"].toDouble(), 90.0);
    QCOMPARE((*rows)[0]["credito"].toDouble(), 1000.0);
    QCOMPARE((*rows)[0]["proposta"].toString(), QStringLiteral("PME-77"));
    QCOMPARE((*rows)[1]["historico"].toString(), QStringLiteral("COM. CENTRAL REL. GER. GERAL"));
    QCOMPARE((*rows)[1]["vendedor"].toInt(), 3);
    QCOMPARE((*rows)[1]["credito"].toDouble(), 250.0);

    // Both rows already exist, so nothing is added and the CONTA_PRODUTOR audit stays at 2.
    auto again = anticipatePmeCommission(db, p->code, QStringLiteral("JOAO"), QString(), context());
    OK(again);
    QVERIFY(!again->ledgerRowAdded && !again->centralRowAdded);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 2);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'CONTA_PRODUTOR'")), 2);

    // Cancelled: refused before anything is written.
    QVERIFY(cancelPmeProposal(db, p->code, QStringLiteral("01/03/2024"), context()));
    // The ledger is emptied so that a zero count afterwards shows the cancelled-status guard
    // refused the call, not the already-added check.
    QVERIFY(db.exec(QStringLiteral("DELETE FROM conta_produtor")));
    auto cancelled = anticipatePmeCommission(db, p->code, QStringLiteral("JOAO"), QString(), context());
    OK(cancelled);
    QVERIFY(cancelled->blocked);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor")), 0);
}

void TestPmeProposal::permissionLevels()
{
    // Level "5" enables the buttons, "1" disables them, and "0" or no level leaves them as they
    // are. Of the levels checked, only "0" may not cancel.
    QCOMPARE(pmeButtonsForLevel(QStringLiteral("5")), PmeButtons::Enable);
    QCOMPARE(pmeButtonsForLevel(QStringLiteral("1")), PmeButtons::Disable);
    QCOMPARE(pmeButtonsForLevel(QStringLiteral("0")), PmeButtons::Leave);
    QCOMPARE(pmeButtonsForLevel(QString()), PmeButtons::Leave);
    QVERIFY(!pmeMayCancel(QStringLiteral("0")));
    QVERIFY(pmeMayCancel(QStringLiteral("1")));
    QVERIFY(pmeMayCancel(QString()));

    ARVO_TEST_DB(t);
    addRegistries(t.db());
    // The level is read from the user's pme column; an unknown user gives an empty string, not a
    // failure.
    QCOMPARE(*pmeLevel(t.db(), QStringLiteral("LEO")), QStringLiteral("0"));
    QCOMPARE(*pmeLevel(t.db(), QStringLiteral("MARIA")), QStringLiteral("5"));
    QCOMPARE(*pmeLevel(t.db(), QStringLiteral("NINGUEM")), QString());
}

void TestPmeProposal::deleteRemovesLinksAndOwnReceivablesOnly()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    const int code = savedWithReceivables(db);
    QVERIFY(code > 0);
    auto h = saveHolder(db, code, std::nullopt, holder(QStringLiteral("52998224725"), QStringLiteral("BRUNO")),
                        context());
    SAVED(h);
    auto d = savePmeDependant(db, code, h->holder, std::nullopt, dependant(QStringLiteral("LIA")), QString(),
                              context());
    SAVED(d);
    // Another insurer's proposal with the same number keeps its receivable.
    QVERIFY(db.execRaw(QStringLiteral("INSERT INTO docreceber (cliente, tipo, doc, emissao, vencto, valor, "
                                      "liquido, parc) VALUES (2, 'OU', 'PME-77', '2024/01/10', "
                                      "'2024/02/10', 10, 10, 1)")));
    // Deleting also removes the holder and dependant links and writes one 'E' audit row.
    QVERIFY(deletePmeProposal(db, code, context()));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros WHERE codigo = :c"),
                       {{QStringLiteral("c"), code}}),
             0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_idclientes")), 0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM seguros_idterceiros")), 0);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM docreceber")), 1);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT cliente FROM docreceber")), 2);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'EMPRESARIAL' "
                                          "AND operacao = 'E'")),
             1);
}

void TestPmeProposal::ledgerTakesTheCurrentProposalNumbers()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto p = savePmeProposal(db, form(), context(), QString());
    SAVED(p);
    // Both rows tied to the proposal by producao take its current number, whether they held 'OLD'
    // or NULL; rows with producao NULL or 0 keep 'MANUAL'. The returned count is 2.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO conta_produtor (producao, proposta) VALUES (:c, 'OLD'), "
                                   "(:c, NULL), (NULL, 'MANUAL'), (0, 'MANUAL')"),
                    {{QStringLiteral("c"), p->code}}));
    auto n = copyProposalNumbersToLedger(db);
    OK(n);
    QCOMPARE(*n, qint64(2));
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE proposta = 'PME-77'")), 2);
    QCOMPARE(scalarInt(db, QStringLiteral("SELECT COUNT(*) FROM conta_produtor WHERE proposta = 'MANUAL'")), 2);
}

void TestPmeProposal::searchBindsTheTypedText()
{
    ARVO_TEST_DB(t);
    Db& db = t.db();
    addRegistries(db);
    auto p = savePmeProposal(db, form(), context(), QString());
    SAVED(p);
    // An individual proposal of the same company is not listed.
    QVERIFY(db.exec(QStringLiteral("INSERT INTO seguros (segurado, produto, proposta, seguradora, vendedor, "
                                   "producao, tipo) VALUES (:s, 3, 'IND-1', 1, 1, '2024/01/02', '02')"),
                    {{QStringLiteral("s"), p->company}}));
    struct Case
    {
        PmeSearch option;
        const char* text;
        int rows;
    };
    // Name matches a middle part and fantasia a prefix; CNPJ takes digits only. A quoted text is
    // bound as plain text and matches nothing, and Geral with empty text lists the one PME
    // proposal.
    for (const Case& c : {Case{PmeSearch::Nome, "COMERCIO", 1}, Case{PmeSearch::Fantasia, "ACM", 1},
                          Case{PmeSearch::Cnpj, "11222333000181", 1}, Case{PmeSearch::Proposta, "PME-77", 1},
                          Case{PmeSearch::Nome, "x' or '1'='1", 0}, Case{PmeSearch::Geral, "", 1}}) {
        auto rows = searchPmeProposals(db, c.option, QString::fromUtf8(c.text));
        OK(rows);
        QCOMPARE(rows->size(), qsizetype(c.rows));
    }
}

// The main function runs the suite without a GUI application; the moc include is needed for the
// Q_OBJECT class declared in this .cpp.
QTEST_GUILESS_MAIN(TestPmeProposal)
#include "tst_pme_proposal.moc"
