#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// A date range as typed in two dd/mm/yyyy fields. It filters only when both ends are filled.
struct DateRange
{
    QString start;
    QString end;

    bool complete() const;
};

/// The registries a report filter names a row of, each with its own look-up and its own
/// not-registered message.
enum class NamedRegistry {
    Insurer,         ///< clientes.fantasia
    Product,         ///< produtos.nome
    Seller,          ///< fornecedores.apelido
    Producer,        ///< fornecedores.fantasia (the "Repasse")
    Supervisor,      ///< fornecedores.apelido
    ProposalStatus,  ///< statusprop.nome
    Administrator,   ///< adma.nome
    Branch,          ///< empresas.fantasia
    SalesChannel,    ///< canalvendas.descricao
    SalesOrigin,     ///< origemvendas.descricao
};

/// The message shown for a name that is not in its registry ("Seguradora não Cadastrada!").
/// The PME screens word the seller's message in the masculine.
QString notRegisteredMessage(NamedRegistry registry, bool pmeWording = false);

/// The code of the row named `name`, or nothing when no row has that name. With several rows of
/// the same name the lowest code wins.
Result<std::optional<int>> codeByName(Db& db, NamedRegistry registry, const QString& name);

/// The names a filter combo lists, as the report screens fill them.
Result<QStringList> registryNames(Db& db, NamedRegistry registry);

/// A WHERE clause being assembled with bound values, and the title that goes with it.
class SqlFilter
{
public:
    explicit SqlFilter(Db& db) : m_db(db) {}

    /// Adds `condition` (with its own placeholders) and its values.
    void add(const QString& condition, const Params& params = {});
    /// `column between :a and :b` when the range is complete; the dates must be valid
    /// ("Data Inválida!" otherwise). Returns whether the range was applied.
    Result<bool> addRange(const QString& column, const DateRange& range);
    /// `column = code of name` when `name` is filled; a name not registered is refused with
    /// its registry's message. Returns whether the filter was applied.
    Result<bool> addNamed(const QString& column, NamedRegistry registry, const QString& name,
                          bool pmeWording = false);

    /// addRange(), then `label` + the range appended to the title when it was applied (nothing
    /// for a null label).
    Status range(const QString& column, const DateRange& range, const QString& label);
    /// addNamed(), then `label` + the name appended to the title when it was applied.
    Status named(const QString& column, NamedRegistry registry, const QString& name,
                 const QString& label, bool pmeWording = false);

    QString where() const { return m_conditions.join(QStringLiteral(" and ")); }
    const Params& params() const { return m_params; }
    QString title;

private:
    Db& m_db;
    QStringList m_conditions;
    Params m_params;
};

/// Appends " - " + name (or `label` + name) to `title` when the name is filled.
void appendNamed(QString& title, const QString& name, const QString& label = QStringLiteral(" - "));

/// " à " between the two dates, as the titles show a range.
QString rangeText(const DateRange& range);

/// Rows built in memory, read by column name like the rows of a query.
Rows tableRows(const QStringList& columns, const QList<QVariantList>& values);

/// The names of the lines of business as the goal screens show them ("01" "PME" ... "08"
/// "CARTÃO CREDITO"); empty for any other code.
QString goalLineName(const QString& code);
/// The combo items of the goal screens: "01-PME" ... "08-CARTÃO CREDITO".
QStringList goalLineItems();
/// The names the general production summary prints ("03" "AUTOS", "08" "CARTÃO DE CRÉDITO");
/// any other code is printed as it is stored.
QString summaryLineName(const QString& code);

} // namespace arvo
