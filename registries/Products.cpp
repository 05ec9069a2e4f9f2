/*
 * Keeps the `produtos` registry, in which each product points to an insurer held in `clientes` and
 * looked up by its trade name. saveProduct turns the typed insurer name into a client key before
 * it opens a transaction. productInUse and deleteProduct rely on the shared checks and the audited
 * delete in RegistryWrites. A commission is handled in two steps: commissionFromText reads the
 * typed text, and then setProductCommission stores the number.
 */
#include "registries/Products.h"

#include "registries/RegistryWrites.h"

namespace arvo {

namespace {

// A product's audit row carries its name only.
AuditEntry audit(const QString& operation, const QString& name, const QString& user)
{
    // The key is 0 and the document is empty, so a product appears in the audit only by the name
    // passed in.
    return registryAudit(QStringLiteral("PRODUTOS"), operation, name, 0, {}, user);
}

} // namespace

RegistryTable productsTable()
{
    return {QStringLiteral("produtos"), QStringLiteral("nome"), QStringLiteral("PRODUTOS")};
}

Result<QStringList> productInsurerNames(Db& db)
{
    // Every client is listed, including those with an empty trade name, in key order. The
    // drop-down text is later matched back to a client only by insurerByName.
    auto rows = db.select(QStringLiteral("select fantasia from clientes order by codigo"));
    if (!rows)
        return rows.error();
    QStringList names;
    for (const Row& r : rows.value())
        names << r["fantasia"].toString();
    return names;
}

Result<std::optional<qint64>> insurerByName(Db& db, const QString& fantasia)
{
    // When several clients share a trade name, the lowest key wins, so a product saved under that
    // name always points to that client.
    auto row = db.selectOne(QStringLiteral("select codigo from clientes where fantasia = :f "
                                           "order by codigo limit 1"),
                            {{"f", fantasia}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<qint64>();
    return std::optional<qint64>((**row)["codigo"].toLongLong());
}

Result<Rows> productRows(Db& db)
{
    // The join requires `p.seguradora > 0`, so a key of 0 or less never matches. Coalesce then
    // gives '' for those products and for unknown keys, and these sort ahead of any named insurer.
    return db.select(QStringLiteral(
        "select p.*, coalesce(c.fantasia, '') as seguradora_nome\n"
        "from produtos p\n"
        "left join clientes c on c.codigo = p.seguradora and p.seguradora > 0\n"
        "order by seguradora_nome, p.nome, p.codigo"));
}

Result<qint64> saveProduct(Db& db, std::optional<qint64> key, const QString& name,
                           const QString& insurer, const QString& user)
{
    // The insurer is resolved before the transaction starts. An unknown name therefore fails with
    // nothing written.
    auto client = insurerByName(db, insurer);
    if (!client)
        return client.error();
    if (!client->has_value())
        return Error{QStringLiteral("Seguradora não Cadastrada!"), {}};
    // For example, " seguro vida " is stored as "SEGURO VIDA". A longer name is cut to its first
    // 40 characters after trimming.
    const QString stored = name.trimmed().toUpper().left(40);
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    qint64 saved = 0;
    // On insert the audit row goes first and the product row second, both inside the transaction.
    // Any error returns before commit. A change of an existing product writes no audit row.
    if (!key) {
        const Status audited = writeAudit(db, audit(QStringLiteral("I"), stored, user));
        if (!audited)
            return audited.error();
        auto inserted = db.exec(QStringLiteral("insert into produtos (nome, seguradora) "
                                               "values (:P_nome, :P_seguradora)"),
                                {{"P_nome", stored}, {"P_seguradora", **client}});
        if (!inserted)
            return inserted.error();
        // The new key is read back on the same connection, still inside the transaction, and
        // becomes the return value.
        auto id = db.lastInsertId();
        if (!id)
            return id.error();
        saved = id.value();
    } else {
        auto updated = db.exec(QStringLiteral("update produtos set\n"
                                              "nome = :P_nome,\n"
                                              "seguradora = :P_seguradora\n"
                                              "where codigo = :codigo"),
                               {{"P_nome", stored}, {"P_seguradora", **client}, {"codigo", *key}});
        if (!updated)
            return updated.error();
        saved = *key;
    }
    const Status committed = tx.commit();
    if (!committed)
        return committed.error();
    return saved;
}

Result<std::optional<QString>> productInUse(Db& db, qint64 key)
{
    return usedElsewhere(db,
                         QStringLiteral("select 1 from seguros where produto = :codigo limit 1"),
                         {{"codigo", key}}, QStringLiteral("Produto com Movimentação no Seguro"));
}

Status deleteProduct(Db& db, qint64 key, const QString& name, const QString& user)
{
    return deleteWithAudit(db, QStringLiteral("delete from produtos where codigo = :codigo"), key,
                           audit(QStringLiteral("E"), name, user));
}

Result<double> commissionFromText(const QString& text, const QLocale& locale)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return 0.0;
    // A copy is adjusted so the caller's locale is left as it was. With RejectGroupSeparator, a
    // text that carries thousands separators fails. In a locale with a comma decimal, "12,5" gives
    // 12.5 and "1.234,5" is refused.
    QLocale strict = locale;
    strict.setNumberOptions(QLocale::RejectGroupSeparator);
    bool ok = false;
    const double value = strict.toDouble(trimmed, &ok);
    if (!ok)
        return Error{QStringLiteral("'%1' não é um valor numérico válido").arg(text), {}};
    return value;
}

Status setProductCommission(Db& db, qint64 key, double commission)
{
    // The number is written as given, with no range check on the percentage.
    auto updated = db.exec(QStringLiteral("update produtos set\n"
                                          "comissao = :P_comissao\n"
                                          "where codigo = :codigo"),
                           {{"P_comissao", commission}, {"codigo", key}});
    if (!updated)
        return updated.error();
    return {};
}

} // namespace arvo
