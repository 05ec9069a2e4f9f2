/*
 * Builds the supplier and client listings by collecting WHERE conditions and named parameters
 * filter by filter, joining them with AND and appending a fixed ordering. Empty filters add
 * nothing, so an empty filter selects every row. supplierListing may first run one lookup to turn
 * a producer's nickname into its code.
 */
#include "finance/Listings.h"

namespace arvo {

QStringList supplierStates()
{
    return {QStringLiteral("CE"), QStringLiteral("MA"), QStringLiteral("PI")};
}

Result<Rows> supplierListing(Db& db, const SupplierFilter& f)
{
    QStringList where;
    Params p;
    if (f.producersOnly)
        where << QStringLiteral("f.funcao LIKE '%VEND%'");
    if (f.month > 0) {
        where << QStringLiteral("MONTH(f.dtnasc) = :mes");
        p.insert(QStringLiteral("mes"), f.month);
    }
    if (!f.branch.isEmpty()) {
        // Any text other than a state code is matched against empresas.nome through a subquery; a
        // name that matches no company gives an empty listing, not an error.
        if (supplierStates().contains(f.branch)) {
            where << QStringLiteral("f.estado = :uf");
            p.insert(QStringLiteral("uf"), f.branch);
        } else {
            where << QStringLiteral("f.empresa IN (SELECT codigo FROM empresas WHERE nome = :empresa)");
            p.insert(QStringLiteral("empresa"), f.branch);
        }
    }
    if (!f.repasse.trimmed().isEmpty()) {
        // A failed query is passed on, and a NULL result counts as no producer with that nickname;
        // LIMIT 1 takes a single code when several rows share the nickname.
        auto code = db.scalar(QStringLiteral("SELECT codigo FROM fornecedores WHERE apelido = :a LIMIT 1"),
                              {{QStringLiteral("a"), f.repasse.trimmed()}});
        if (!code)
            return code.error();
        if (code->isNull())
            return Error{QStringLiteral("Repasse não Localizado!"), {}};
        where << QStringLiteral("f.repasse = :repasse");
        p.insert(QStringLiteral("repasse"), *code);
    }
    return db.select(QStringLiteral("SELECT f.*, r.apelido AS repasse_apelido FROM fornecedores f "
                                    "LEFT JOIN fornecedores r ON r.codigo = f.repasse")
                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
                         + QStringLiteral(" ORDER BY f.nome"),
                     p);
}

Result<Rows> clientListing(Db& db, const ClientFilter& f)
{
    QStringList where;
    Params p;
    if (f.month > 0) {
        where << QStringLiteral("MONTH(dtnasc) = :mes");
        p.insert(QStringLiteral("mes"), f.month);
    }
    // Rows whose email is NULL are left out too, because NULL <> '' is not true in SQL.
    if (f.emailOnly)
        where << QStringLiteral("email <> ''");
    return db.select(QStringLiteral("SELECT * FROM seguros_clientes")
                         + (where.isEmpty() ? QString() : QStringLiteral(" WHERE ") + where.join(QStringLiteral(" AND ")))
                         + QStringLiteral(" ORDER BY nome"),
                     p);
}

} // namespace arvo
