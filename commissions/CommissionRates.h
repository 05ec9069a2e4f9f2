#pragma once

#include "core/Progress.h"
#include "platform/db/Db.h"

#include <QDate>
#include <QString>

#include <array>
#include <optional>

namespace arvo {

/// What an insurer pays the brokerage for one line ("Comissão de Seguradora/Corretora").
struct BrokerageRate
{
    QString seguradora;                  ///< insurer's fantasia
    QString tipo;                        ///< two-character line code
    double com1 = 0;
    std::array<std::optional<double>, 4> com25; ///< com2..com5; empty stays NULL
    bool vitalicio = false;
};

/// Stores the rates of an insurer and line: updates the existing row, else inserts one, so an
/// insurer and line never hold two rows.
Status saveBrokerageRate(Db& db, const BrokerageRate& rate);
/// Deletes the rates of an insurer and line with the audit row (rotina "COMISSÃO", "E").
Status deleteBrokerageRate(Db& db, int seguradora, const QString& tipo, const QString& user);

/// The personalised schedule's filters and rates as the screen holds them (names, not codes).
struct PersonalRateInput
{
    QString seguradora;     ///< insurer's fantasia; empty for all
    QString vendedor;       ///< producer's apelido; empty for every seller (funcao like VEND)
    QString produto;        ///< product name; empty for any
    QString tipoItem;       ///< the line combo's item ("01-PME"); required
    QString administradora; ///< adma.nome; empty for none
    std::array<double, 6> com{};
};

/// Codes the names resolve to (0 for an empty name); an unknown name is an error with the
/// screen's message.
struct PersonalRateCodes
{
    int seguradora = 0, vendedor = 0, produto = 0, adma = 0;
    QString tipo;
};
Result<PersonalRateCodes> resolvePersonalRate(Db& db, const PersonalRateInput& input);

/// "Gerar Comissões": one schedule row per producer and insurer (replacing an existing row of
/// the same combination), with its audit row; all or nothing. Returns the rows written.
Result<int> generatePersonalRates(Db& db, const PersonalRateInput& input, const QString& user,
                                  const Progress& progress = {});
/// "Atualizar": sets the six rates on every row matching the filled filters. Returns rows hit.
Result<qint64> updatePersonalRates(Db& db, const PersonalRateInput& input);
/// "Excluir Comissionamento": every producer's rows of the insurer (and line), with audit.
Result<qint64> deletePersonalRates(Db& db, const PersonalRateInput& input, const QString& user);
/// The schedule rows matching the filled filters, with the grid's names.
Result<Rows> loadPersonalRates(Db& db, const PersonalRateInput& input);

/// Copying one schedule row into the proposals of its insurer, producer (`produtor`) and
/// administrator (when it has one), of its line, produced on or after the base date.
struct RateCopy
{
    int seguradora = 0;
    int produtor = 0;
    int adma = 0;          ///< 0: any administrator
    QString tipo;
    QDate baseDate;        ///< null: no date filter
    std::array<double, 6> com{};
    QString description;   ///< audit text: insurer - line - administrator
};
/// How many proposals the copy would change.
Result<qint64> countRateCopy(Db& db, const RateCopy& copy);
/// Writes the rates into those proposals with the audit row, in one statement and transaction.
Result<qint64> copyRatesToProposals(Db& db, const RateCopy& copy, const QString& user);
/// The schedule row the command copies: insurer, producer, line and administrator by name.
Result<RateCopy> rateCopyFor(Db& db, const QString& insurer, const QString& tipo,
                             const QString& producer, const QString& administrator,
                             const QDate& baseDate);

/// One proposal's rates and its discount ("Alterar Comissões", "Atualizar").
Status updateProposalRates(Db& db, int proposal, const std::array<double, 6>& com, double desccom);
/// The proposals found by proposal number, seller nickname or insured name.
enum class RateSearch { Proposta, Nome, Vendedor };
Result<Rows> searchProposalRates(Db& db, RateSearch by, const QString& text);

/// F12: PME proposals without com1 get the default first three rates of their insurer (2:
/// 100/50/50; 3, 4, 12: 100/50/30; 9, 11: 100/50/0). Returns the proposals changed.
Result<qint64> fillDefaultPmeRates(Db& db);
/// F11: PME and individual proposals get the insurer's taxaPME / taxaInd as desccom; insurers
/// with neither above 0 are skipped. Returns the proposals changed.
Result<qint64> fillCommissionDiscounts(Db& db);

} // namespace arvo
