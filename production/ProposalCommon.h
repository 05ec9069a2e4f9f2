#pragma once

// Small rules the individual, PME, holder and dependant proposal code all follow.

#include "platform/db/Db.h"
#include "production/IndividualProposal.h"
#include "production/ProposalDependants.h"

#include <QDate>
#include <QString>

#include <functional>
#include <initializer_list>
#include <optional>

namespace arvo::proposal {

// Written by the insert procedures' date parameters for an empty date.
inline const QDate kEmptyDate(1899, 12, 30);

/// Joins a proposal row (seguros s) to the names its screens show: p produto, c seguradora,
/// v vendedor, r repasse, sp supervisor, st status, a administradora.
extern const QString kNameJoins;

bool blank(const QString& text);
QDate todayOf(const ProposalContext& ctx);
QString timeOf(const ProposalContext& ctx);
ProposalRefusal refusal(ProposalRefusal::Kind kind, const QString& field, const QString& message);

std::optional<QDate> parseDate(const QString& text);
QString dateText(const std::optional<QDate>& d);
/// Empty for zero, so an unfilled amount shows as an empty field.
QString moneyText(double v);

/// One required field: the first empty one in a list is refused as missing.
struct FieldCheck
{
    bool empty;
    const char* field;
    const char* message;
};
std::optional<ProposalRefusal> firstMissing(std::initializer_list<FieldCheck> checks);

/// One optional date field: empty stays unset, unreadable is refused.
struct DateField
{
    const QString& text;
    std::optional<QDate>& target;
    const char* field;
};
std::optional<ProposalRefusal> parseDates(std::initializer_list<DateField> fields);

/// One drop-down name to resolve; without a message the look-up's own text is used.
struct NameSlot
{
    ProposalName kind;
    const QString& name;
    int& code;
    const char* message = nullptr;
};
/// An unregistered name is refused, an empty optional one is 0.
Result<std::optional<ProposalRefusal>> resolveNames(Db& db, std::initializer_list<NameSlot> names);

/// Gravar's checks in their order: required fields, then readable values, then registered
/// names; the first refusal, if any.
Result<std::optional<ProposalRefusal>> firstRefusal(
    const std::optional<ProposalRefusal>& missing,
    const std::function<std::optional<ProposalRefusal>()>& parse,
    const std::function<Result<std::optional<ProposalRefusal>>()>& resolve);

Status audit(Db& db, const ProposalContext& ctx, const QString& rotina, const QString& letter,
             const QString& historico, const QString& obs, double valor = 0);

/// Appends a status line to the proposal's history; with onlyWhenNew a text already there is
/// not repeated.
Status addStatusHistory(Db& db, int code, const QString& text, const QString& user,
                        const QDate& today, const QString& time, bool onlyWhenNew);

/// The proposal search both screens run: base joins, the line's own condition, one filter
/// bound to :t (none for the general list).
Result<Rows> searchSeguros(Db& db, const QString& lineCondition, const QString& filter,
                           const QString& text);

/// Dependants as the link listings read them.
QList<DependantRow> dependantRows(const Rows& rows);

/// The parameters of the dependant procedures (sp_i_terceiros, sp_a_terceiros).
extern const QStringList kPersonNames;

/// The dependant's person: found by CPF, or by name and mother without one, or created.
struct FoundPerson
{
    int code = 0;
    bool created = false;
};
Result<FoundPerson> findOrCreatePerson(Db& db, const QString& cpf, const QString& nome,
                                       const QString& mae, const Params& person);
/// Rewrites the person `code` with `person`.
Status updatePerson(Db& db, int code, const Params& person);

} // namespace arvo::proposal
