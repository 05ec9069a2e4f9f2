#pragma once

// The small look-up lists the proposal screens choose from: administrators, entities,
// professions, regions, proposal statuses, sales origins and sales channels. Each row has a
// key, a name and `ativo`; a proposal (or an insured person) refers to it by its key.

#include "core/Registry.h"
#include "platform/db/Db.h"

#include <QString>

#include <optional>

namespace arvo {

enum class Lookup { Administradoras, Entidades, Profissoes, Regioes, StatusProp, OrigemVendas,
                    CanalVendas };

/// How one list behaves: its table, name column and audit routine, and its deletion guard.
struct LookupList
{
    RegistryTable table;
    QString caption;       ///< the screen's caption
    QString nameLabel;     ///< "Nome" or "Descrição"
    QString nameObject;    ///< "ednome" or "eddescricao"
    int maxLength = 40;
    QString hint;          ///< "Pressione: F12 para Ativar/Desativar"
    bool auditInsert = false;   ///< an audit row "I" when a name is added
    QString usedByTable;        ///< "seguros" or "seguros_clientes"
    QString usedByColumn;       ///< e.g. "regiao"
    QString inUseMessage;       ///< empty: a row in use is kept without a word
    QString confirmCaption;     ///< caption of "Confima Operação?" / "Deseja excluir o registro?"
    QString confirmText;
    bool confirmDefaultsToNo = false;
};

/// Every list, in menu order.
const QList<Lookup>& allLookups();
const LookupList& lookupList(Lookup which);

/// The list's rows ordered by name.
Result<Rows> lookupRows(Db& db, const LookupList& list);

/// Adds `name` (upper case, trimmed) unless a row already has that name; active from the
/// start. Writes the audit row "I" for the lists that audit insertions. Returns whether a row
/// was added.
Result<bool> addLookupName(Db& db, const LookupList& list, const QString& name,
                           const QString& user);

/// The refusal when a proposal (or an insured person) still uses the row: the list's message,
/// an empty text for the lists that refuse silently, or nothing when the row may go.
Result<std::optional<QString>> lookupInUse(Db& db, const LookupList& list, qint64 key);

/// Deletes the row and writes the audit row "E" (favorecido 0), both or neither.
Status deleteLookupRow(Db& db, const LookupList& list, qint64 key, const QString& name,
                       const QString& user);

} // namespace arvo
