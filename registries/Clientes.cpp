/*
 * Implements the clients registry: cutting inputs to column widths, the required-field and
 * document checks, insert and update each in a transaction with an audit row, the in-use check
 * before deletion, and the printed card. textParams supplies the text columns shared by insert and
 * update. auditCliente tags every audit row with rotina "CLIENTE" and the document. masked and
 * phone only format values for clienteCard.
 */
#include "registries/Clientes.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "registries/RegistryWrites.h"

namespace arvo {

namespace {

// Column widths of clientes: the server refuses longer texts, so they are cut here as the
// fields' lengths would cut them.
QString cut(const QString& text, int width)
{
    // Cutting counts characters, so "MARANHÃO" cut to 2 gives "MA".
    return text.left(width);
}

// The keys are the column names themselves. insertCliente uses them directly as its column list
// and bind names, and updateCliente prefixes them with "C_".
Params textParams(const ClienteInput& c)
{
    return {
        {QStringLiteral("cnpj_cpf"), cut(c.cnpjCpf, 14)},
        {QStringLiteral("ie_rg"), cut(c.ieRg, 15)},
        {QStringLiteral("nome"), cut(c.nome, 70)},
        {QStringLiteral("contato"), cut(c.contato, 30)},
        {QStringLiteral("fantasia"), cut(c.fantasia, 50)},
        {QStringLiteral("endereco"), cut(c.endereco, 70)},
        {QStringLiteral("bairro"), cut(c.bairro, 30)},
        {QStringLiteral("cidade"), cut(c.cidade, 30)},
        {QStringLiteral("estado"), cut(c.estado, 2)},
        {QStringLiteral("cep"), cut(c.cep, 8)},
        {QStringLiteral("fone1"), cut(c.fone1, 11)},
        {QStringLiteral("fone2"), cut(c.fone2, 11)},
        {QStringLiteral("fone3"), cut(c.fone3, 11)},
        {QStringLiteral("sexo"), cut(c.sexo, 1)},
        {QStringLiteral("email"), cut(c.email, 60)},
        {QStringLiteral("homepage"), cut(c.homepage, 40)},
        {QStringLiteral("obs"), cut(c.obs, 100)},
    };
}

AuditEntry auditCliente(const QString& op, const QString& name, qint64 key, const QString& cnpjCpf,
                        const QString& currentUser)
{
    return registryAudit(QStringLiteral("CLIENTE"), op, name, key, cnpjCpf, currentUser);
}

// "99.999-999"-like masks applied to digits; a text that does not fit is shown as stored.
QString masked(const QString& digits, const QString& pattern)
{
    // The digit count must equal the number of '9's in the pattern. For example, "65000000" with
    // "99.999-999" (8 nines) gives "65.000-000", while a 7-digit CEP comes back unchanged.
    if (digits.size() != pattern.count(u'9'))
        return digits;
    QString out;
    qsizetype next = 0;
    for (QChar p : pattern)
        out += p == u'9' ? digits[next++] : p;
    return out;
}

QString phone(const QString& digits)
{
    // Eleven digits get the mobile mask, and anything else goes through the 10-digit mask.
    // Example: "9832221111" gives "(98)3222-1111", while 9 or 12 digits come back unmasked.
    if (digits.size() == 11)
        return masked(digits, QStringLiteral("(99)99999-9999"));
    return masked(digits, QStringLiteral("(99)9999-9999"));
}

} // namespace

const RegistryTable& clientesTable()
{
    // The static is built on the first call, and every call returns the same object.
    static const RegistryTable table{QStringLiteral("clientes"), QStringLiteral("nome"),
                                     QStringLiteral("CLIENTE")};
    return table;
}

std::optional<MissingField> missingClienteField(const ClienteInput& c)
{
    // The required list and values are parallel lists: entry i of one pairs with entry i of the
    // other, and this order decides which message wins. Adding a field means adding it to both
    // lists at the same position.
    const QList<MissingField> required{
        {QStringLiteral("cnpj_cpf"), QStringLiteral("CNPJ/CPF do Cliente Deve Ser Preenchido")},
        {QStringLiteral("nome"), QStringLiteral("Nome do Cliente Deve Ser Preenchido")},
        {QStringLiteral("endereco"), QStringLiteral("Endereço do Cliente Deve Ser Preenchido")},
        {QStringLiteral("bairro"), QStringLiteral("Bairro do Cliente Deve Ser Preenchido")},
        {QStringLiteral("cidade"), QStringLiteral("Cidade do Cliente Deve Ser Preenchido")},
    };
    const QStringList values{c.cnpjCpf, c.nome, c.endereco, c.bairro, c.cidade};
    for (qsizetype i = 0; i < required.size(); ++i)
        if (values[i].trimmed().isEmpty())
            return required[i];
    return std::nullopt;
}

bool documentHasKnownLength(const QString& cnpjCpf)
{
    // Only the length is checked; the characters themselves are not examined.
    return cnpjCpf.size() == 11 || cnpjCpf.size() == 14;
}

Result<std::optional<qint64>> findClienteByDocument(Db& db, const QString& cnpjCpf)
{
    // With duplicate documents, ordering by codigo makes the lowest key the one returned.
    auto row = db.selectOne(QStringLiteral("select codigo from clientes\n"
                                           "where cnpj_cpf = :cnpj_cpf order by codigo"),
                            {{QStringLiteral("cnpj_cpf"), cnpjCpf}});
    if (!row)
        return row.error();
    // No matching row is a success carrying an empty optional, not an error.
    if (!*row)
        return std::optional<qint64>();
    return std::optional<qint64>((*row)->value(0).toLongLong());
}

Result<qint64> insertCliente(Db& db, const ClienteInput& input, const QDate& today,
                             const QString& currentUser)
{
    // The optional values are added only when present. Because the column list is built from the
    // parameter keys, an absent birth date or rate is left out of the insert entirely.
    Params params = textParams(input);
    params[QStringLiteral("cadastro")] = today;
    if (input.dtnasc)
        params[QStringLiteral("dtnasc")] = *input.dtnasc;
    if (input.taxaPME)
        params[QStringLiteral("taxaPME")] = *input.taxaPME;
    if (input.taxaInd)
        params[QStringLiteral("taxaInd")] = *input.taxaInd;
    // The binds are built from the same key list, so columns and placeholders line up whatever
    // order the keys come in.
    QStringList columns = params.keys();
    QStringList binds;
    for (const QString& c : columns)
        binds << u':' + c;

    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto inserted = db.exec(QStringLiteral("insert into clientes (") + columns.join(u',') +
                                QStringLiteral(")\nvalues (") + binds.join(u',') + u')',
                            params);
    if (!inserted)
        return inserted.error();
    // The new key is read right after the insert and before the audit, so the audit row records
    // it.
    auto key = db.lastInsertId();
    if (!key)
        return key.error();
    // The audit uses the name as cut for storage, not the raw input.
    if (Status audited = writeAudit(db, auditCliente(QStringLiteral("I"), params["nome"].toString(),
                                                     *key, input.cnpjCpf, currentUser));
        !audited)
        return audited.error();
    if (Status committed = tx.commit(); !committed)
        return committed.error();
    return *key;
}

Status updateCliente(Db& db, qint64 key, const ClienteInput& input, const QString& currentUser)
{
    const Params texts = textParams(input);
    Params params;
    for (auto it = texts.begin(); it != texts.end(); ++it)
        params[QStringLiteral("C_") + it.key()] = it.value();
    // Unlike the insert, the update always sets every column, so empty optionals overwrite the
    // previous values.
    params[QStringLiteral("C_dtnasc")] = dateForSql(input.dtnasc);
    params[QStringLiteral("C_taxaPME")] = input.taxaPME.value_or(0.0);
    params[QStringLiteral("C_taxaInd")] = input.taxaInd.value_or(0.0);
    params[QStringLiteral("codigo")] = key;
    const QString sql = QStringLiteral(
        "update clientes set\n"
        "cnpj_cpf = :C_cnpj_cpf,\n"
        "ie_rg = :C_ie_rg,\n"
        "nome = :C_nome,\n"
        "contato = :C_contato,\n"
        "fantasia = :C_fantasia,\n"
        "endereco = :C_endereco,\n"
        "bairro = :C_bairro,\n"
        "cidade = :C_cidade,\n"
        "estado = :C_estado,\n"
        "cep = :C_cep,\n"
        "fone1 = :C_fone1,\n"
        "fone2 = :C_fone2,\n"
        "fone3 = :C_fone3,\n"
        "sexo = :C_sexo,\n"
        "dtnasc = :C_dtnasc,\n"
        "email = :C_email,\n"
        "homepage = :C_homepage,\n"
        "obs = :C_obs,\n"
        "taxaPME = :C_taxaPME,\n"
        "taxaInd = :C_taxaInd\n"
        "where codigo = :codigo");

    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    auto updated = db.exec(sql, params);
    if (!updated)
        return updated.error();
    // A failed audit returns before commit, so the update is not committed.
    if (Status audited = writeAudit(db, auditCliente(QStringLiteral("A"), texts["nome"].toString(),
                                                     key, input.cnpjCpf, currentUser));
        !audited)
        return audited;
    return tx.commit();
}

Result<std::optional<QString>> clienteInUse(Db& db, qint64 key)
{
    // Only docreceber is checked; the first matching row is enough to refuse the deletion.
    return usedElsewhere(db,
                         QStringLiteral("select cod from docreceber\n"
                                        "where cliente = :cliente limit 1"),
                         {{QStringLiteral("cliente"), key}},
                         QStringLiteral("Cliente com Movimentação"));
}

Status deleteCliente(Db& db, qint64 key, const QString& name, const QString& cnpjCpf,
                     const QString& currentUser)
{
    return deleteWithAudit(db, QStringLiteral("delete from clientes\nwhere codigo = :codigo"), key,
                           auditCliente(QStringLiteral("E"), name, key, cnpjCpf, currentUser));
}

ClienteCard clienteCard(const Row& c)
{
    // Each text lookup converts the column name from Latin-1 and reads the value as a string.
    auto text = [&c](const char* column) { return c[QString::fromLatin1(column)].toString(); };
    const QString document = text("cnpj_cpf");
    const std::optional<QDate> born = readDate(c[QStringLiteral("dtnasc")]);
    const QString code = zeroPadded(c[QStringLiteral("codigo")].toLongLong());
    // Both cards print the address and the phones alike.
    const QList<QPair<QString, QString>> contact{
        {QStringLiteral("Endereço:"), text("endereco")},
        {QStringLiteral("Bairro:"), text("bairro")},
        {QStringLiteral("Cidade:"), text("cidade")},
        {QStringLiteral("Estado:"), text("estado")},
        {QStringLiteral("Cep:"), masked(text("cep"), QStringLiteral("99.999-999"))},
        {QStringLiteral("Telefone:"), phone(text("fone1"))},
        {QStringLiteral("Celular:"), phone(text("fone2"))},
        {QStringLiteral("Fax:"), phone(text("fone3"))},
    };
    ClienteCard card;
    // An 11-digit CPF gives the natural-person card and a 14-digit CNPJ the legal-person card. An
    // empty document also counts as fewer than 12 characters; the mask then leaves it unchanged.
    if (document.size() < 12) {
        card.title = QStringLiteral("Relatório de Clientes - Pessoa Física");
        card.lines = {{QStringLiteral("Código:"), code}, {QStringLiteral("Nome:"), text("nome")}};
        card.lines += contact;
        card.lines += {
            {QStringLiteral("C.P.F.:"), masked(document, QStringLiteral("999.999.999-99"))},
            {QStringLiteral("RG:"), text("ie_rg")},
            {QStringLiteral("Data de Nascimento:"),
             born ? born->toString(QStringLiteral("dd/MM/yyyy")) : QString()},
            {QStringLiteral("Observação"), text("obs")},
        };
    } else {
        card.title = QStringLiteral("Relatório de Clientes - Pessoa Jurídica");
        card.lines = {
            {QStringLiteral("Código:"), code},
            {QStringLiteral("Razão Social:"), text("nome")},
            {QStringLiteral("Fantasia:"), text("fantasia")},
            {QStringLiteral("Contato:"), text("contato")},
        };
        card.lines += contact;
        card.lines += {
            {QStringLiteral("CNPJ:"), masked(document, QStringLiteral("99.999.999/9999-99"))},
            {QStringLiteral("I. Estadual:"), text("ie_rg")},
            {QStringLiteral("Observação:"), text("obs")},
        };
    }
    return card;
}

} // namespace arvo
