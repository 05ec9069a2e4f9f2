/*
 * Turns the broker list in corretores into seller rows of fornecedores. brokerSeller normalises
 * one row, and importBrokers reads every broker, then opens a transaction and checks each broker
 * in turn. It looks each one up by CPF, or by name when there are no CPF digits, and inserts only
 * the brokers not yet present. It counts the inserts and reports progress as it goes.
 */
#include "registries/BrokerImport.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "registries/RegistryText.h"

namespace arvo {

BrokerSeller brokerSeller(const Row& c)
{
    BrokerSeller s;
    s.cpf = fit(digitsOnly(c["cpf_corretor"].toString()), 11);
    s.rg = fit(c["rg_corretor"].toString().trimmed(), 30);
    const QString name = c["nome_corretor"].toString().trimmed();
    s.nome = fit(name, 70);
    s.endereco = fit(c["end_corretor"].toString().trimmed(), 70);
    s.bairro = fit(c["bairro_corretor"].toString().trimmed(), 30);
    s.fone1 = fit(digitsOnly(c["fone_corretor1"].toString()), 11);
    s.email = fit(c["email_corretor"].toString().trimmed(), 40);
    // The nickname comes from the same trimmed name as nome, so it is the first 20 characters of
    // it.
    s.apelido = fit(name, 20);
    s.dtnasc = readDate(c["nasc_corretor"]);
    return s;
}

Result<int> importBrokers(Db& db, const Progress& progress)
{
    // Ordering by id_corretor makes the progress steps and the insert order follow the broker
    // keys.
    auto brokers = db.select(QStringLiteral("SELECT * FROM corretores ORDER BY id_corretor"));
    if (!brokers)
        return brokers.error();
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    int created = 0;
    const qint64 total = brokers->size();
    qint64 done = 0;
    for (const Row& c : *brokers) {
        // The count is reported before each row, so the loop shows 0 to total-1 and the final call
        // shows total.
        reportProgress(progress, done++, total, QStringLiteral("Importando corretores..."));
        const BrokerSeller s = brokerSeller(c);
        // Example: a CPF typed as "123.456.789-01" becomes "12345678901" and is looked up by cpf.
        // A CPF with no digits falls back to an exact name match.
        auto found = s.cpf.isEmpty()
                         ? db.scalar(QStringLiteral("SELECT codigo FROM fornecedores "
                                                    "WHERE nome = :v LIMIT 1"),
                                     {{QStringLiteral("v"), s.nome}})
                         : db.scalar(QStringLiteral("SELECT codigo FROM fornecedores "
                                                    "WHERE cpf = :v LIMIT 1"),
                                     {{QStringLiteral("v"), s.cpf}});
        if (!found)
            return found.error();
        // A codigo that is found means the seller exists. Earlier inserts in this same transaction
        // are visible here too, so two brokers with the same CPF create only one seller.
        if (!found->isNull())
            continue;
        auto ins = db.exec(
            QStringLiteral("INSERT INTO fornecedores (tipo, cpf, rg, nome, endereco, bairro, "
                           "cidade, estado, cep, fone1, email, dtnasc, funcao, situacao, apelido) "
                           "VALUES ('F', :cpf, :rg, :nome, :endereco, :bairro, 'SAO LUIS', 'MA', "
                           "'65000000', :fone1, :email, :dtnasc, 'VENDEDOR', 'A', :apelido)"),
            {{QStringLiteral("cpf"), s.cpf},
             {QStringLiteral("rg"), s.rg},
             {QStringLiteral("nome"), s.nome},
             {QStringLiteral("endereco"), s.endereco},
             {QStringLiteral("bairro"), s.bairro},
             {QStringLiteral("fone1"), s.fone1},
             {QStringLiteral("email"), s.email},
             {QStringLiteral("dtnasc"),
              s.dtnasc ? QVariant(*s.dtnasc) : QVariant(QMetaType(QMetaType::QDate))},
             {QStringLiteral("apelido"), s.apelido}});
        if (!ins)
            return ins.error();
        ++created;
    }
    // Each error above returns before commit, so none of the inserts is committed.
    reportProgress(progress, total, total, QStringLiteral("FIM"));
    if (Status c = tx.commit(); !c)
        return c.error();
    return created;
}

} // namespace arvo
