#pragma once

#include "platform/db/Db.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// The consult's four options.
enum class ReceivableOption {
    Overdue, ///< "V&encidas": open, due before today
    Due,     ///< "À Ve&ncer": open, due today or later
    Open,    ///< "Em Aberto"
    All      ///< "&Geral"
};

/// The consult's filters; an empty text, an invalid date or no value leaves a filter out.
struct ReceivableFilter
{
    ReceivableOption option = ReceivableOption::All;
    QString doc;    ///< proposal/document: starts with
    QString policy; ///< apólice (nf): starts with
    QDate issuedFrom, issuedTo;
    QDate dueFrom, dueTo;
    QDate paidFrom, paidTo;
    std::optional<qint64> insurer;       ///< clientes.codigo
    std::optional<qint64> administrator; ///< adma.codigo
    QString tipo;                        ///< "OU", or a list entry "OU - OUTRO"
    bool breakByInsurer = false;         ///< "Quebrar/Seguradora": order by insurer first
    /// "Vencidas a 180 dias" (with "Geral"): open documents due more than 180 days ago, one row
    /// per insurer, document and policy; the other filters do not apply.
    bool overdue180 = false;
    /// The proposal's insured, seller and producer names (reports, exports).
    bool withProposal = false;
    QDate today; ///< invalid: the server's date
};

/// A statement and its bound values.
struct BoundSql
{
    QString sql;
    Params params;
};

/// Adds "column >= :name_from" and "column <= :name_to" for the ends that are valid.
void appendDateRange(QStringList& where, Params& params, const QString& column,
                     const QString& name, const QDate& from, const QDate& to);

/// The list statement: nome, doc, emissao, vencto, valor (the net value), cod, pgto,
/// valorpago, cliente, nf, parc, producao; with `withProposal` also segurado, vendedor and
/// repasse. `today` must be valid.
BoundSql receivablesListSql(const ReceivableFilter& filter);

/// The consult's totals in reais, shown empty when not positive.
struct ReceivableTotals
{
    double overdue = 0; ///< "Vencidos R$"
    double due = 0;     ///< "À Vencer R$"
    double open = 0;    ///< "Em Aberto R$"
    double settled = 0; ///< "Liquidados R$": amounts received
    double total = 0;   ///< "Total R$": net values of every row
};

struct ReceivableConsult
{
    Rows rows;
    ReceivableTotals totals;
    QDate today;
};

/// Runs the consult: the rows and their totals.
Result<ReceivableConsult> consultReceivables(Db& db, ReceivableFilter filter);

/// The totals of rows of the list statement, as of `today`.
ReceivableTotals receivableTotals(const Rows& rows, const QDate& today);

/// One line per insurer with the sum of the net values ("Agrupar/Seguradora"), over the same
/// documents as the consult: columns nome, valor.
Result<Rows> receivablesByInsurer(Db& db, ReceivableFilter filter);

/// The distinct documents of origin of the documents paid in the range, restricted to the
/// insurer and administrator when given, for the "Documento de Origem" list.
Result<QStringList> paidOrigins(Db& db, const QDate& from, const QDate& to,
                                std::optional<qint64> insurer,
                                std::optional<qint64> administrator);

/// The "Gráfico" page's three bars over the documents due in the period.
struct PeriodTotals
{
    double total = 0;   ///< "Total Geral"
    double paid = 0;    ///< "Total Pago"
    double toReceive() const { return total - paid; } ///< "Total à Receber"
};
Result<PeriodTotals> periodTotals(Db& db, const QDate& dueFrom, const QDate& dueTo,
                                  std::optional<qint64> insurer);

/// The server's current date.
Result<QDate> serverToday(Db& db);

} // namespace arvo
