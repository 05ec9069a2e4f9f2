#pragma once

#include "platform/db/Result.h"
#include "platform/sheet/Sheet.h"

#include <QDate>
#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// Every commission statement layout the import knows.
enum class LayoutId {
    Qualicorp,
    Affix,
    Unihosp,
    HumanaNew,
    HumanaOld,
    Geap,
    SulAmerica,
    Hapvida,
    Medplan,
    MultiInsurer,
    Custom, ///< a layout of the office's own, with no rule kept in code
};

/// How a group of statement lines finds its proposal.
enum class ProposalMatch {
    AdministratorProposal,     ///< administradora and proposta
    InsurerContract,           ///< seguradora and contrato
    InsurerProposalOrContract, ///< seguradora and (proposta or contrato)
    InsurerPrefix,             ///< seguradora and (proposta or contrato) beginning with the key
    AnyInsurerProposal,        ///< proposta only
};

/// Which column of docreceber the statement key is compared with.
enum class ReceivableKey {
    Doc,          ///< doc = key
    Nf,           ///< nf = key
    DocOrNf,      ///< doc = key or nf = key
    NfForPmeElseDoc, ///< nf for line "01" proposals, doc for the others
};

enum class ReceivableMode {
    Replace, ///< delete the installment's receivable and write it again settled
    Settle,  ///< settle the one found, or write a settled one when there is none
};

/// Where a layout's values are and how its lines are grouped, matched and written off.
/// Columns and rows are 1-based; 0 means the layout has no such column. Built from a row of
/// layoutsextrato (StatementLayouts.h); layoutById() gives the layouts the office started with.
struct StatementLayout
{
    LayoutId id = LayoutId::Qualicorp; ///< whose rules kept in code apply (Custom: none)
    int code = 0;        ///< layoutsextrato.codigo; 0 for a layout not read from the table
    QString name;        ///< layoutsextrato.nome
    QString auditName;   ///< "Baixar " + this in the import's audit row
    int firstRow = 2;
    int keyColumn = 0;   ///< reading stops at the first empty key
    int dateColumn = 0;
    bool wholeDateText = false; ///< the date is the cell's whole text, not its first 10 characters
    int nameColumn = 0;
    int installmentColumn = 0;
    QList<int> baseColumns; ///< summed
    int paidColumn = 0;

    // Key cleaning, in this order: the text before the first blank (a line whose key has no
    // blank is skipped); then, for keys beginning with keyPrefix (any key when it is empty),
    // the characters from keyStart (1-based), keyLength of them (0: to the end), trimmed when
    // asked.
    bool keyBeforeBlank = false;
    QString keyPrefix;
    int keyStart = 1;
    int keyLength = 0;
    bool keyTrim = false;

    QString lineMarker;        ///< retorno.obs of every line read; empty for none
    bool onlyPaidLines = false; ///< a line is kept only when its paid amount is above 0
    bool skipZeroBase = false;  ///< a line whose base is 0 is dropped

    bool groupByKeyOnly = false;
    int groupKeyLength = 0;   ///< keys are grouped and matched by their first N characters
    bool sumPaid = true;
    ProposalMatch match = ProposalMatch::InsurerProposalOrContract;
    bool creditCheckByInsurer = true;
    ReceivableMode mode = ReceivableMode::Replace;
    ReceivableKey receivableKey = ReceivableKey::Doc;

    // Installments that earn the proposal's rate com n: up to the limit of the proposal's
    // line ("01" PME, any other), and only when the rate is above 0 if asked. Rules kept in
    // code (lifetime installments, fixed rates) come on top, by id.
    int lastRatedInstallmentPme = 6;
    int lastRatedInstallment = 6;
    bool positiveRateOnly = true;

    bool operator==(const StatementLayout&) const = default;
};

/// The proposal's rate com n (rates[0] is com1) when the layout's installment limits give
/// installment n the proposal's rate; nothing otherwise (and always above 6).
std::optional<double> layoutRate(const StatementLayout& layout, const QString& tipo,
                                 const double (&rates)[6], int n);

/// One line of a statement as read.
struct StatementLine
{
    int sheetRow = 0;
    QString key;
    int installment = 0;
    double base = 0;  ///< reais
    double paid = 0;  ///< reais
    std::optional<QDate> date;
    QString name;
    QString obs;      ///< what the layout stores on every line ("OK" for one of them)
};

/// The layouts the office started with, as the table is seeded with them (pme: the PME key
/// column of HAPVIDA).
StatementLayout layoutById(LayoutId id, bool pme = false);
/// The multi-insurer sheet's layout as the office started with it.
StatementLayout multiInsurerLayout();

/// Reads the statement lines of a sheet, with the layout's key cleaning and row filters. A cell
/// that should hold an amount, installment or date and holds something else gives an Error
/// naming the row and column (the file is not in this layout); so does a sheet without lines.
Result<QList<StatementLine>> readStatement(const Sheet& sheet, const StatementLayout& layout,
                                           const QString& fileName);
/// Opens the workbook at `path` and reads its statement lines as readStatement does; an
/// unreadable file gives the sheet layer's Error.
Result<QList<StatementLine>> readStatementFile(const QString& path, const StatementLayout& layout);

} // namespace arvo
