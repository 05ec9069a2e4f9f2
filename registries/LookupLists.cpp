/*
 * Describes seven look-up lists and performs their additions, in-use checks and deletions.
 * buildLists fills one LookupList per list in the order of the Lookup enumeration, and lookupList
 * indexes the result by the enumerator's value, so the two orders must stay the same.
 * addLookupName and deleteLookupRow each wrap their statement and any audit row in one
 * transaction, while lookupInUse only reads.
 */
#include "registries/LookupLists.h"

#include "core/Audit.h"

#include <QList>

namespace arvo {

namespace {

LookupList make(QString table, QString nameColumn, QString routine, QString caption,
                QString usedByTable, QString usedByColumn)
{
    // Fills the shared defaults. Each list built with make then changes only what differs after
    // the call.
    LookupList l;
    l.table = {std::move(table), std::move(nameColumn), std::move(routine)};
    l.caption = std::move(caption);
    // A list whose name column is descricao gets the "Descrição" label, the eddescricao object and
    // 50 characters. Any other list gets "Nome", ednome and 40.
    const bool description = l.table.nameColumn == QStringLiteral("descricao");
    l.nameLabel = description ? QStringLiteral("Descrição") : QStringLiteral("Nome");
    l.nameObject = description ? QStringLiteral("eddescricao") : QStringLiteral("ednome");
    l.maxLength = description ? 50 : 40;
    l.hint = QStringLiteral("Pressione: F12 para Ativar/Desativar");
    l.usedByTable = std::move(usedByTable);
    l.usedByColumn = std::move(usedByColumn);
    l.confirmText = QStringLiteral("Confima Operação?");
    l.confirmCaption = QStringLiteral("Excluir Item?");
    l.confirmDefaultsToNo = true;
    return l;
}

// In the order of the Lookup enumeration.
QList<LookupList> buildLists()
{
    QList<LookupList> lists;

    // adma, regiao, statusprop, origemvendas and canalvendas set an inUseMessage, so their refusal
    // has a text.
    LookupList adma = make("adma", "nome", "ADMA", "Administradoras", "seguros", "administradora");
    adma.inUseMessage = QStringLiteral("Administradora com Movimentação");
    lists.append(adma);

    LookupList entidades = make("entidades", "nome", "ENTIDADE", "Cadastro de Entidades",
                                "seguros_clientes", "entidade");
    entidades.auditInsert = true;
    entidades.confirmText = QStringLiteral("Deseja excluir o registro?");
    entidades.confirmCaption = QStringLiteral("Velmor");
    entidades.confirmDefaultsToNo = false;
    lists.append(entidades);

    // Copied from entidades, so profissoes inherits audited insertions, the confirmation text,
    // caption and default answer, the usedByTable seguros_clientes, and an empty inUseMessage.
    LookupList profissoes = entidades;
    profissoes.table = {"profissoes", "nome", "PROFISSAO"};
    profissoes.caption = QStringLiteral("Cadastro de Profissões");
    profissoes.usedByColumn = QStringLiteral("profissao");
    profissoes.hint = QStringLiteral("Pressione: F12 para Ativar/Desativar o Produto");
    lists.append(profissoes);

    LookupList regiao = make("regiao", "nome", "REGIÃO", "Cadastro de Regiões", "seguros",
                             "regiao");
    regiao.inUseMessage = QStringLiteral("Região com Movimentação");
    lists.append(regiao);

    LookupList status = make("statusprop", "nome", "statusprop", "Status Propostas", "seguros",
                             "status_prop");
    status.inUseMessage = QStringLiteral("Status com Movimentação");
    lists.append(status);

    LookupList origem = make("origemvendas", "descricao", "ORIGEM VENDA", "Origem das Vendas",
                             "seguros", "origemV");
    origem.inUseMessage = QStringLiteral("Origem da Venda com Movimentação");
    origem.confirmCaption = QStringLiteral("Excluir Origem da Venda");
    lists.append(origem);

    LookupList canal = make("canalvendas", "descricao", "CANAL VENDA", "Canal das Vendas",
                            "seguros", "canalV");
    canal.inUseMessage = QStringLiteral("Canal da Venda com Movimentação");
    canal.confirmCaption = QStringLiteral("Excluir Canal da Venda");
    canal.auditInsert = true;
    lists.append(canal);
    // Seven entries, matching the seven enumerators in order.
    return lists;
}

Status audit(Db& db, const LookupList& list, const QString& operation, const QString& name,
             const QString& user)
{
    // Only stamp, operator, routine, operation and historico are set. The other fields keep
    // AuditEntry's defaults.
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = list.table.routine;
    e.operacao = operation;
    e.historico = name;
    return writeAudit(db, e);
}

} // namespace

const QList<Lookup>& allLookups()
{
    static const QList<Lookup> all{Lookup::Administradoras, Lookup::Entidades,
                                   Lookup::Profissoes,      Lookup::Regioes,
                                   Lookup::StatusProp,      Lookup::OrigemVendas,
                                   Lookup::CanalVendas};
    return all;
}

const LookupList& lookupList(Lookup which)
{
    // Built once, on the first call. int(which) is the position in buildLists' order:
    // Lookup::Regioes is 3, the regiao list.
    static const QList<LookupList> lists = buildLists();
    return lists.at(int(which));
}

Result<Rows> lookupRows(Db& db, const LookupList& list)
{
    return searchRegistry(db, list.table, SearchOption::Geral, {});
}

Result<bool> addLookupName(Db& db, const LookupList& list, const QString& typed,
                           const QString& user)
{
    // "  centro " becomes "CENTRO". A name that is blank after trimming returns false without any
    // query.
    const QString name = typed.trimmed().toUpper();
    if (name.isEmpty())
        return false;
    auto exists = nameExists(db, list.table, name);
    if (!exists)
        return exists.error();
    // An existing name also returns false, so false means nothing was added, not that an error
    // occurred.
    if (exists.value())
        return false;
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // Table and column names go through Db::quoteName. The name is bound, cut to maxLength, and
    // the row starts active with ativo 'S'.
    auto inserted = db.exec(QStringLiteral("insert into ") + Db::quoteName(list.table.table) +
                                QStringLiteral(" (") + Db::quoteName(list.table.nameColumn) +
                                QStringLiteral(", ativo) values (:nome, 'S')"),
                            {{"nome", name.left(list.maxLength)}});
    if (!inserted)
        return inserted.error();
    // Only lists with auditInsert write the "I" row: entidades, profissoes through its copy, and
    // canalvendas.
    if (list.auditInsert) {
        const Status audited = audit(db, list, QStringLiteral("I"), name, user);
        if (!audited)
            return audited.error();
    }
    const Status committed = tx.commit();
    if (!committed)
        return committed.error();
    return true;
}

Result<std::optional<QString>> lookupInUse(Db& db, const LookupList& list, qint64 key)
{
    // Any usedByTable row whose usedByColumn holds the key counts as use. One row is enough, hence
    // limit 1.
    auto used = db.selectOne(QStringLiteral("select 1 from ") + Db::quoteName(list.usedByTable) +
                                 QStringLiteral(" where ") + Db::quoteName(list.usedByColumn) +
                                 QStringLiteral(" = :codigo limit 1"),
                             {{"codigo", key}});
    if (!used)
        return used.error();
    if (!used->has_value())
        return std::optional<QString>();
    // For entidades and profissoes this message is empty, so the refusal is present but has no
    // text.
    return std::optional<QString>(list.inUseMessage);
}

Status deleteLookupRow(Db& db, const LookupList& list, qint64 key, const QString& name,
                       const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The audit row is written before the delete, and a failure of either returns before commit.
    const Status audited = audit(db, list, QStringLiteral("E"), name, user);
    if (!audited)
        return audited;
    auto deleted = db.exec(QStringLiteral("delete from ") + Db::quoteName(list.table.table) +
                               QStringLiteral(" where codigo = :codigo"),
                           {{"codigo", key}});
    if (!deleted)
        return deleted.error();
    return tx.commit();
}

} // namespace arvo
