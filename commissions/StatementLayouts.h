#pragma once

#include "commissions/StatementLayout.h"
#include "platform/db/Db.h"

#include <QList>
#include <QString>
#include <QVariantMap>

#include <optional>

namespace arvo {

/// Which route of the import a layout serves.
enum class LayoutOrigin {
    Insurer,       ///< a statement of an insurer (clientes.fantasia)
    Administrator, ///< a statement of an administrator (adma.nome)
    MultiInsurer,  ///< the sheet of several insurers in the program folder
};

/// One row of layoutsextrato: the layout the import builds, and to whom it applies.
struct LayoutDefinition
{
    StatementLayout layout;    ///< keyColumn is the key column without "PME"
    LayoutOrigin origin = LayoutOrigin::Insurer;
    QString source;            ///< the insurer or administrator name; empty for the multi sheet
    bool sourcePrefix = false; ///< applies to every name beginning with `source`
    bool oldLayout = false;    ///< the source's layout when "Novo Layout" is unticked
    int pmeKeyColumn = 0;      ///< key column when "PME" is ticked; 0: the usual one
    int imports = 0;           ///< imports run with it

    bool operator==(const LayoutDefinition&) const = default;
};

/// The layout the import uses: the row's, with the PME key column when `pme` and it has one.
StatementLayout statementLayout(const LayoutDefinition& definition, bool pme = false);

/// The rules kept in the program, by the name a row's `regra` gives them ("" for none).
QString ruleName(LayoutId id);
std::optional<LayoutId> ruleFromName(const QString& name);
/// Every name ruleFromName() knows, "" first.
QStringList ruleNames();

/// The row's columns as stored (layoutsextrato's column names; flags "S"/"N"), without codigo
/// and importacoes; and back. A value that is not one of a column's codes gives an Error
/// naming the column.
QVariantMap layoutColumns(const LayoutDefinition& definition);
Result<LayoutDefinition> layoutFromColumns(const QVariantMap& columns);

/// Every layout, by name.
Result<QList<LayoutDefinition>> listLayouts(Db& db);
/// The layout named `name`; nothing when there is none.
Result<std::optional<LayoutDefinition>> findLayout(Db& db, const QString& name);

/// Why the definition cannot be stored (a message for the user), or empty when it can. The
/// name must be free (`code` is the row being changed, 0 for a new one).
Result<QString> layoutRefusal(Db& db, const LayoutDefinition& definition);
/// Why the layout cannot be deleted, or empty when it can: a layout an import used stays.
Result<QString> deletionRefusal(Db& db, const LayoutDefinition& definition);

/// Stores a new layout (code 0) or changes the row `code`, with its audit row; returns what
/// was stored. A refused definition gives an Error whose text is the refusal.
Result<LayoutDefinition> saveLayout(Db& db, const LayoutDefinition& definition,
                                    const QString& user);
/// A new layout named `name`, the same as `from` otherwise (its audit text becomes the name).
Result<LayoutDefinition> copyLayout(Db& db, const QString& from, const QString& name,
                                    const QString& user);
/// Deletes the layout, with its audit row; refused (Error with the refusal) when imports used it.
Status deleteLayout(Db& db, const QString& name, const QString& user);

/// Counts one import run with the layout (nothing for a layout not read from the table).
/// Called inside the import's transaction.
Status recordLayoutUse(Db& db, const StatementLayout& layout);

/// Every layout that applies to a source, the one the import takes by default first: the
/// earliest stored one whose oldLayout matches "Novo Layout" unticked, else the earliest.
Result<QList<LayoutDefinition>> layoutsFor(Db& db, LayoutOrigin origin, const QString& source,
                                           bool newLayout = true);

/// The layout an import of this source uses: `name` when given (it must apply to the
/// source), else the default. The refusal says why there is none.
struct LayoutChoice
{
    QString refusal;
    StatementLayout layout;
};
Result<LayoutChoice> chooseLayout(Db& db, LayoutOrigin origin, const QString& source,
                                  const QString& name, bool newLayout, bool pme);

/// The layouts as a JSON document, to be imported in another installation.
Result<QByteArray> layoutsJson(Db& db);
struct LayoutImportOutcome
{
    int created = 0;
    int changed = 0;
};
/// Stores every layout of a JSON document made by layoutsJson(): a new name is created, an
/// existing one is changed, each with its audit row. Everything is checked first: one bad
/// layout refuses the document and nothing is written.
Result<LayoutImportOutcome> importLayoutsJson(Db& db, const QByteArray& json,
                                              const QString& user, const QString& fileName);

} // namespace arvo
