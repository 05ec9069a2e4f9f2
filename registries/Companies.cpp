/*
 * Implements the companies registry on empresas. The fixed column list, the width table and the
 * update parameter names drive the dynamically built SQL. saveCompany inserts when no key is given
 * and updates otherwise, writing the audit row "I" or "A" in the same transaction. Separate
 * helpers check document length and existence, whether the company has receivables, and deletion
 * with an "E" audit row, all under rotina "EMPRESAS".
 */
#include "registries/Companies.h"

#include "registries/RegistryWrites.h"

#include <QHash>

namespace arvo {

namespace {

// Column widths of `empresas`: the strict server refuses a longer text.
const QHash<QString, int>& widths()
{
    // Every column in companyColumns needs an entry here. A missing one gets width 0 from value(),
    // and its text would then be stored empty.
    static const QHash<QString, int> w{
        {"cnpj_cpf", 14}, {"ie_rg", 15},    {"nome", 70},     {"contato", 30},
        {"fantasia", 50}, {"endereco", 70}, {"bairro", 30},   {"cidade", 30},
        {"estado", 2},    {"cep", 8},       {"fone1", 11},    {"fone2", 11},
        {"fone3", 11},    {"email", 60},    {"homepage", 40}};
    return w;
}

// The update's parameter name of each column.
const QHash<QString, QString>& updateParams()
{
    // Only cnpj_cpf and ie_rg have names that differ from the column. A column missing here would
    // get an empty parameter name.
    static const QHash<QString, QString> p{
        {"cnpj_cpf", "C_cnpj"},       {"ie_rg", "C_ie"},         {"nome", "C_nome"},
        {"contato", "C_contato"},     {"fantasia", "C_fantasia"}, {"endereco", "C_endereco"},
        {"bairro", "C_bairro"},       {"cidade", "C_cidade"},    {"estado", "C_estado"},
        {"cep", "C_cep"},             {"fone1", "C_fone1"},      {"fone2", "C_fone2"},
        {"fone3", "C_fone3"},         {"email", "C_email"},      {"homepage", "C_homepage"}};
    return p;
}

AuditEntry audit(const QString& operation, const QString& name, qint64 key, const QString& document,
                 const QString& user)
{
    return registryAudit(QStringLiteral("EMPRESAS"), operation, name, key, document, user);
}

} // namespace

// Unlike clientesTable, this returns a new value on every call.
RegistryTable companiesTable()
{
    return {QStringLiteral("empresas"), QStringLiteral("nome"), QStringLiteral("EMPRESAS")};
}

const QStringList& companyColumns()
{
    static const QStringList columns{"cnpj_cpf", "ie_rg",  "nome",  "contato", "fantasia",
                                     "endereco", "bairro", "cidade", "estado", "cep",
                                     "fone1",    "fone2",  "fone3",  "email",  "homepage"};
    return columns;
}

bool companyDocumentLengthOk(const QString& document)
{
    return document.size() == 11 || document.size() == 14;
}

Result<bool> companyDocumentExists(Db& db, const QString& document)
{
    auto found = db.selectOne(QStringLiteral("select codigo from empresas where cnpj_cpf = :doc"),
                              {{"doc", document}});
    if (!found)
        return found.error();
    // The result is true when at least one row shares the document.
    return found->has_value();
}

Result<qint64> saveCompany(Db& db, std::optional<qint64> key, const QVariantMap& values,
                           const QString& user, QDate today)
{
    // A column absent from values reads as an empty string and is stored as such.
    auto text = [&](const QString& column) {
        return values.value(column).toString().left(widths().value(column));
    };
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    qint64 saved = 0;
    if (!key) {
        QStringList binds;
        Params params;
        for (const QString& c : companyColumns()) {
            binds << u':' + c;
            params[c] = text(c);
        }
        // The cadastro date is set only on insert; an update leaves it unchanged.
        params[QStringLiteral("cadastro")] = today;
        auto inserted = db.exec(QStringLiteral("insert into empresas (") +
                                    companyColumns().join(QStringLiteral(", ")) +
                                    QStringLiteral(", cadastro)\nvalues (") +
                                    binds.join(QStringLiteral(", ")) +
                                    QStringLiteral(", :cadastro)"),
                                params);
        if (!inserted)
            return inserted.error();
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        saved = id.value();
    } else {
        QStringList lines{QStringLiteral("update empresas set")};
        Params params;
        for (const QString& c : companyColumns()) {
            const QString p = updateParams().value(c);
            // Every line ends with a comma, so the chop on the last column's line removes the
            // trailing one before the where clause.
            lines << c + QStringLiteral(" = :") + p + u',';
            params[p] = text(c);
        }
        lines.last().chop(1);
        lines << QStringLiteral("where codigo = :codigo");
        params[QStringLiteral("codigo")] = *key;
        auto updated = db.exec(lines.join(u'\n'), params);
        if (!updated)
            return updated.error();
        saved = *key;
    }
    // The operation letter follows whether a key was given. The name and document pass through the
    // same width cut as the stored values.
    const Status audited = writeAudit(db, audit(key ? QStringLiteral("A") : QStringLiteral("I"),
                                                text(QStringLiteral("nome")), saved,
                                                text(QStringLiteral("cnpj_cpf")), user));
    if (!audited)
        return audited.error();
    const Status committed = tx.commit();
    if (!committed)
        return committed.error();
    return saved;
}

Result<std::optional<QString>> companyInUse(Db& db, qint64 key)
{
    // Only receivables are checked; a single row is enough to refuse deletion with this message.
    return usedElsewhere(db,
                         QStringLiteral("select 1 from docreceber where empresa = :codigo "
                                        "limit 1"),
                         {{"codigo", key}}, QStringLiteral("Empresa com Movimentação"));
}

Status deleteCompany(Db& db, qint64 key, const QString& name, const QString& document,
                     const QString& user)
{
    // The audit row carries the name and document passed in by the caller, not values re-read from
    // the row.
    return deleteWithAudit(db, QStringLiteral("delete from empresas where codigo = :codigo"), key,
                           audit(QStringLiteral("E"), name, key, document, user));
}

} // namespace arvo
