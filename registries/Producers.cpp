/*
 * Reads and writes fornecedores rows, which other screens refer to by key. columnsOf turns
 * ProducerData into a column-to-value map, and saveProducer turns that map into an INSERT or an
 * UPDATE and writes the "FORNECEDOR" audit row in the same transaction. Lookups by CNPJ, CPF or
 * apelido share keyWhere. producerInUse checks proposals, payables and the producer account before
 * a caller deletes with deleteProducer. copyProducerToClient creates a clientes row from a
 * producer unless a client with its document already exists, or a client with its name when it has
 * no document.
 */
#include "registries/Producers.h"

#include "core/Audit.h"
#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "registries/RegistryText.h"

namespace arvo {

namespace {

const QString kRoutine = QStringLiteral("FORNECEDOR");

// An absent value becomes a NULL of the matching type, not an empty date or 0.
QVariant dateOrNull(const std::optional<QDate>& d)
{
    return d ? QVariant(*d) : QVariant(QMetaType(QMetaType::QDate));
}

QVariant intOrNull(const std::optional<int>& v)
{
    return v ? QVariant(*v) : QVariant(QMetaType(QMetaType::Int));
}

// A false flag is stored as NULL, not 0, and a true one as 1.
QVariant flagOrNull(bool on)
{
    return on ? QVariant(1) : QVariant(QMetaType(QMetaType::Int));
}

// tipocc and com2setorPME are stored as "S" or "N".
QString yesNo(bool on)
{
    return on ? QStringLiteral("S") : QStringLiteral("N");
}

// Column -> value, texts cut to the widths of fornecedores.
QVariantMap columnsOf(const ProducerData& d, bool withPay)
{
    // cnpj, cpf, cep and the phones pass through digitsOnly before they are cut to their widths. A
    // repasse of 0 or less is stored as NULL.
    QVariantMap v{
        {"tipo", fit(d.tipo, 1)},          {"cnpj", fit(digitsOnly(d.cnpj), 14)},
        {"ie", fit(d.ie, 15)},             {"im", fit(d.im, 15)},
        {"cpf", fit(digitsOnly(d.cpf), 11)}, {"rg", fit(d.rg, 30)},
        {"orgaoemissor", fit(d.orgaoemissor, 5)}, {"nome", fit(d.nome, 70)},
        {"fantasia", fit(d.fantasia, 50)}, {"contato", fit(d.contato, 30)},
        {"endereco", fit(d.endereco, 70)}, {"bairro", fit(d.bairro, 30)},
        {"cidade", fit(d.cidade, 30)},     {"estado", fit(d.estado, 2)},
        {"cep", fit(digitsOnly(d.cep), 8)}, {"fone1", fit(digitsOnly(d.fone1), 11)},
        {"fone2", fit(digitsOnly(d.fone2), 11)}, {"fone3", fit(digitsOnly(d.fone3), 11)},
        {"email", fit(d.email, 40)},       {"homepage", fit(d.homepage, 40)},
        {"obs", fit(d.obs, 100)},          {"dtnasc", dateOrNull(d.dtnasc)},
        {"cnh", fit(d.cnh, 15)},           {"dtcnh", dateOrNull(d.dtcnh)},
        {"funcao", fit(d.funcao, 30)},     {"ctps", fit(d.ctps, 15)},
        {"planosaude", fit(d.planosaude, 25)}, {"situacao", fit(d.situacao, 1)},
        {"apelido", fit(d.apelido, 30)},   {"nfilhos", intOrNull(d.nfilhos)},
        {"ndependentes", intOrNull(d.ndependentes)}, {"dtadmissao", dateOrNull(d.dtadmissao)},
        {"dtdemissao", dateOrNull(d.dtdemissao)}, {"pai", fit(d.pai, 50)},
        {"inss_pis", fit(d.inss_pis, 15)}, {"sexo", fit(d.sexo, 1)},
        {"mae", fit(d.mae, 50)},           {"departamento", fit(d.departamento, 30)},
        {"banco", fit(d.banco, 30)},       {"agencia", fit(d.agencia, 7)},
        {"cc", fit(d.cc, 9)},              {"tipocc", yesNo(d.tipocc)},
        {"repasse", d.repasse > 0 ? QVariant(d.repasse) : QVariant(QMetaType(QMetaType::Int))},
        {"com2setorPME", yesNo(d.com2setorPME)},
        {"debencargos", flagOrNull(d.debencargos)},
        {"pagarvital", flagOrNull(d.pagarvital)},
    };
    // salario and premio are left out unless requested, so an update without them leaves the
    // stored pay unchanged.
    if (withPay) {
        v.insert(QStringLiteral("salario"), d.salario);
        v.insert(QStringLiteral("premio"), d.premio);
    }
    return v;
}

Result<std::optional<qint64>> keyWhere(Db& db, const QString& column, const QString& value)
{
    // column is placed in the SQL text, so callers pass only fixed column names, while the value
    // is bound. When several rows match, the lowest key is returned.
    auto v = db.scalar(QStringLiteral("SELECT codigo FROM fornecedores WHERE %1 = :v "
                                      "ORDER BY codigo LIMIT 1")
                           .arg(column),
                       {{QStringLiteral("v"), value}});
    if (!v)
        return v.error();
    if (v->isNull())
        return std::optional<qint64>{};
    return std::optional<qint64>{v->toLongLong()};
}

} // namespace

Result<Rows> searchProducers(Db& db, ProducerSearch option, const QString& text)
{
    const QString all = QStringLiteral("SELECT * FROM fornecedores ");
    switch (option) {
    case ProducerSearch::Codigo: {
        bool ok = false;
        // The text is trimmed first, so " 12 " finds key 12. Text that does not parse, such as
        // "12a" or blank text, gives an empty result without a query.
        const qint64 key = text.trimmed().toLongLong(&ok);
        if (!ok)
            return Rows{};
        return db.select(all + QStringLiteral("WHERE codigo = :v"), {{QStringLiteral("v"), key}});
    }
    case ProducerSearch::Nome:
        return db.select(all + QStringLiteral("WHERE nome LIKE :v"),
                         {{QStringLiteral("v"), likeAnywhere(text)}});
    case ProducerSearch::Fantasia:
        return db.select(all + QStringLiteral("WHERE fantasia LIKE :v"),
                         {{QStringLiteral("v"), likeAnywhere(text)}});
    case ProducerSearch::Cnpj:
        // CNPJ and CPF searches compare exactly against the digits of the typed text. Only Geral
        // is ordered, by name.
        return db.select(all + QStringLiteral("WHERE cnpj = :v"),
                         {{QStringLiteral("v"), digitsOnly(text)}});
    case ProducerSearch::Cpf:
        return db.select(all + QStringLiteral("WHERE cpf = :v"),
                         {{QStringLiteral("v"), digitsOnly(text)}});
    case ProducerSearch::Geral:
        return db.select(all + QStringLiteral("ORDER BY nome"));
    }
    // Reached only for a value outside the enumeration.
    return Rows{};
}

Result<std::optional<Row>> loadProducer(Db& db, qint64 key)
{
    return db.selectOne(QStringLiteral("SELECT * FROM fornecedores WHERE codigo = :k"),
                        {{QStringLiteral("k"), key}});
}

Result<std::optional<qint64>> producerByCnpj(Db& db, const QString& cnpj)
{
    return keyWhere(db, QStringLiteral("cnpj"), digitsOnly(cnpj));
}

Result<std::optional<qint64>> producerByCpf(Db& db, const QString& cpf)
{
    return keyWhere(db, QStringLiteral("cpf"), digitsOnly(cpf));
}

QString producerDocument(const Row& row)
{
    // tipo "F" picks cpf. Any other tipo, including an empty one, picks cnpj.
    return row["tipo"].toString() == QLatin1String("F") ? row["cpf"].toString()
                                                         : row["cnpj"].toString();
}

Result<QStringList> repasseNames(Db& db)
{
    auto rows = db.select(QStringLiteral("SELECT apelido FROM fornecedores WHERE tipo = 'J' "
                                         "ORDER BY codigo"));
    if (!rows)
        return rows.error();
    QStringList names;
    // Only tipo 'J' rows are read, ordered by key. Blank apelidos are skipped, and the others are
    // kept as stored, without trimming.
    for (const Row& r : *rows) {
        const QString a = r.value(0).toString();
        if (!a.trimmed().isEmpty())
            names << a;
    }
    return names;
}

Result<std::optional<qint64>> producerByApelido(Db& db, const QString& apelido)
{
    return keyWhere(db, QStringLiteral("apelido"), apelido);
}

Result<QString> apelidoOf(Db& db, qint64 key)
{
    // A key below 1 returns empty text without a query. An unknown key also gives empty text,
    // since the NULL scalar converts to "".
    if (key < 1)
        return QString();
    auto v = db.scalar(QStringLiteral("SELECT apelido FROM fornecedores WHERE codigo = :k"),
                       {{QStringLiteral("k"), key}});
    if (!v)
        return v.error();
    return v->toString();
}

Result<qint64> saveProducer(Db& db, std::optional<qint64> key, const ProducerData& data,
                            bool writePay, const QString& user)
{
    // New rows always include salario and premio. Updates include them only when writePay is set.
    const QVariantMap values = columnsOf(data, writePay || !key);
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    qint64 saved = 0;
    if (!key) {
        QStringList cols, binds;
        // The map iterates in key order, so columns and bind names stay paired: the n-th column
        // gets the n-th bind.
        for (auto it = values.begin(); it != values.end(); ++it) {
            cols << it.key();
            binds << u':' + it.key();
        }
        auto ins = db.exec(QStringLiteral("INSERT INTO fornecedores (%1) VALUES (%2)")
                               .arg(cols.join(u','), binds.join(u',')),
                           values);
        if (!ins)
            return ins.error();
        // The inserted row's key is used both for the audit row and as the return value.
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        saved = *id;
    } else {
        QStringList sets;
        for (auto it = values.begin(); it != values.end(); ++it)
            sets << it.key() + QStringLiteral(" = :") + it.key();
        QVariantMap params = values;
        // The key is bound as codigo_, a name that no column in values uses, so it cannot collide
        // with a SET bind.
        params.insert(QStringLiteral("codigo_"), *key);
        auto upd = db.exec(QStringLiteral("UPDATE fornecedores SET %1 WHERE codigo = :codigo_")
                               .arg(sets.join(u',')),
                           params);
        if (!upd)
            return upd.error();
        saved = *key;
    }
    // The operation is "I" for an insert and "A" for an update. historico is the name as cut to
    // 70, favorecido is the saved key, and obs is empty.
    AuditEntry a{AuditStamp::now(), user, kRoutine, key ? QStringLiteral("A") : QStringLiteral("I"),
                 values.value(QStringLiteral("nome")).toString(), saved, 0, {}};
    if (Status s = writeAudit(db, a); !s)
        return s.error();
    if (Status c = tx.commit(); !c)
        return c.error();
    return saved;
}

Result<std::optional<QString>> producerInUse(Db& db, qint64 key)
{
    // A producer named on proposals or owning ledger rows is as much in use as a seller.
    static const char* const checks[] = {
        "SELECT 1 FROM seguros WHERE vendedor = :k OR produtor = :k LIMIT 1",
        "SELECT 1 FROM docpagar WHERE fornecedor = :k LIMIT 1",
        "SELECT 1 FROM conta_produtor WHERE repasse = :k OR vendedor = :k LIMIT 1",
    };
    // The checks run in order and the first hit refuses: proposals as vendedor or produtor, then
    // payables, then the producer account as repasse or vendedor. The same :k is bound to both
    // sides of each OR.
    for (const char* sql : checks) {
        auto v = db.scalar(QString::fromLatin1(sql), {{QStringLiteral("k"), key}});
        if (!v)
            return v.error();
        // A NULL scalar means the query found no row.
        if (!v->isNull())
            return std::optional<QString>{QStringLiteral("Fornecedor com Movimentação")};
    }
    return std::optional<QString>{};
}

Status deleteProducer(Db& db, qint64 key, const QString& user)
{
    auto row = loadProducer(db, key);
    if (!row)
        return row.error();
    // A key with no row succeeds with nothing written.
    if (!row->has_value())
        return {};
    const Row& r = **row;
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is built from the loaded row and written before the delete. obs is the cnpj, a
    // space and the cpf.
    AuditEntry a{AuditStamp::now(), user, kRoutine, QStringLiteral("E"), r["nome"].toString(), key,
                 0, r["cnpj"].toString() + u' ' + r["cpf"].toString()};
    if (Status s = writeAudit(db, a); !s)
        return s;
    auto del = db.exec(QStringLiteral("DELETE FROM fornecedores WHERE codigo = :k"),
                       {{QStringLiteral("k"), key}});
    if (!del)
        return del.error();
    return tx.commit();
}

Result<ClientCopy> copyProducerToClient(Db& db, qint64 key, const QString& user)
{
    auto loaded = loadProducer(db, key);
    if (!loaded)
        return loaded.error();
    if (!loaded->has_value())
        return Error{QStringLiteral("Fornecedor não encontrado"), QString::number(key)};
    const Row& r = **loaded;
    // A non-blank cnpj makes the producer a company, with cnpj as document and ie as registration.
    // Otherwise cpf and rg are used.
    const bool company = !r["cnpj"].toString().trimmed().isEmpty();
    const QString document = company ? r["cnpj"].toString() : r["cpf"].toString();
    const QString registration = company ? r["ie"].toString() : r["rg"].toString();

    // Without any document the name tells whether the client is there; an empty document would
    // otherwise match any client stored without one.
    auto existing = document.trimmed().isEmpty()
                        ? db.scalar(QStringLiteral("SELECT codigo FROM clientes WHERE nome = :v "
                                                   "LIMIT 1"),
                                    {{QStringLiteral("v"), r["nome"]}})
                        : db.scalar(QStringLiteral("SELECT codigo FROM clientes "
                                                   "WHERE cnpj_cpf = :v LIMIT 1"),
                                    {{QStringLiteral("v"), document}});
    if (!existing)
        return existing.error();
    // A matching client, found by document or by name, leaves clientes untouched and returns
    // AlreadyThere.
    if (!existing->isNull())
        return ClientCopy::AlreadyThere;

    // The producer's texts are cut again to the clientes widths, where email allows 60. cadastro
    // is today's date.
    const QVariantMap values{
        {"cnpj_cpf", fit(document, 14)},
        {"ie_rg", fit(registration, 15)},
        {"nome", fit(r["nome"].toString(), 70)},
        {"fantasia", fit(r["fantasia"].toString(), 50)},
        {"contato", fit(r["contato"].toString(), 30)},
        {"endereco", fit(r["endereco"].toString(), 70)},
        {"bairro", fit(r["bairro"].toString(), 30)},
        {"cidade", fit(r["cidade"].toString(), 30)},
        {"estado", fit(r["estado"].toString(), 2)},
        {"cep", fit(r["cep"].toString(), 8)},
        {"fone1", fit(r["fone1"].toString(), 11)},
        {"fone2", fit(r["fone2"].toString(), 11)},
        {"fone3", fit(r["fone3"].toString(), 11)},
        {"email", fit(r["email"].toString(), 60)},
        {"homepage", fit(r["homepage"].toString(), 40)},
        {"obs", fit(r["obs"].toString(), 100)},
        {"cadastro", QDate::currentDate()},
    };
    QStringList cols, binds;
    for (auto it = values.begin(); it != values.end(); ++it) {
        cols << it.key();
        binds << u':' + it.key();
    }
    // The transaction starts only after the duplicate check and covers the insert and its audit
    // row.
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto ins = db.exec(QStringLiteral("INSERT INTO clientes (%1) VALUES (%2)")
                           .arg(cols.join(u','), binds.join(u',')),
                       values);
    if (!ins)
        return ins.error();
    // favorecido is 0 because the new client's key is not read back.
    AuditEntry a{AuditStamp::now(), user, QStringLiteral("CLIENTE"), QStringLiteral("I"),
                 r["nome"].toString(), 0, 0, QStringLiteral("Cliente Inserido Via Cad. Fornecedor")};
    if (Status s = writeAudit(db, a); !s)
        return s.error();
    if (Status c = tx.commit(); !c)
        return c.error();
    return ClientCopy::Inserted;
}

} // namespace arvo
