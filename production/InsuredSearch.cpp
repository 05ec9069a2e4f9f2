/*
 * Reads insured people from seguros_clientes, either as a filtered list ordered by name or as the
 * name for one code.
 */
#include "production/InsuredSearch.h"

namespace arvo {

Result<Rows> searchInsured(Db& db, InsuredSearchBy by, const QString& text)
{
    QString sql = QStringLiteral("select codigo,cnpj_cpf,nome,endereco,bairro,cep,\n"
                                 "cidade,estado,email,fone1,fone2 from seguros_clientes\n");
    Params params;
    switch (by) {
    case InsuredSearchBy::Nome:
        sql += QStringLiteral("where nome like :texto\n");
        // The text is wrapped in % so LIKE matches it anywhere in the name; % or _ typed by the
        // user still act as wildcards.
        params.insert(QStringLiteral("texto"), QString(u'%' + text + u'%'));
        break;
    case InsuredSearchBy::CnpjCpf:
        sql += QStringLiteral("where cnpj_cpf = :texto\n");
        params.insert(QStringLiteral("texto"), text);
        break;
    case InsuredSearchBy::Geral:
        // No WHERE clause is added, so every insured is returned.
        break;
    }
    sql += QStringLiteral("order by nome");
    return db.select(sql, params);
}

Result<std::optional<QString>> insuredName(Db& db, qint64 code)
{
    auto row = db.selectOne(QStringLiteral("select nome from seguros_clientes where codigo = :c"),
                            {{QStringLiteral("c"), code}});
    if (!row)
        return row.error();
    // The outer result carries database errors; an empty inner optional means no row has that
    // code.
    if (!*row)
        return std::optional<QString>();
    return std::optional<QString>((**row)["nome"].toString());
}

} // namespace arvo
