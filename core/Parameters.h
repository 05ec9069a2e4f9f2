#pragma once

#include "platform/db/Db.h"

#include <QList>
#include <QString>

#include <optional>

namespace arvo {

/// The office-wide settings: the first row of parametros.
struct Parameters
{
    QString cnpj;
    QString razaoSocial;
    QString endereco;
    QString fantasia;
    QString cidade;
    QString estado;
    int recibo = 0;
    QString contaCaixa;
    QString contaBanco;
    double percImp = 0;
    double vlrSetorPme = 0;
    int gerGeralAut = 0;
    int gerSetorAut = 0;
    double txAdm = 0;
    double comGA = 0;
    double encPme = 0;
    double encInd = 0;
};

/// Reads the first row of parametros; defaults when the table is empty.
Result<Parameters> loadParameters(Db& db);

/// A bank or cash account as the parameters screen offers it (`ContasCorrente`).
struct AccountChoice
{
    QString conta;
    QString descricao;
};

/// Every bank/cash account, in table order.
Result<QList<AccountChoice>> accountChoices(Db& db);

/// The name (`nome`) of the producer/seller `code`; nothing when there is none.
Result<std::optional<QString>> sellerName(Db& db, qint64 code);

/// The settings the parameters screen edits, as its fields show them.
struct ParameterForm
{
    QString vlrSetorPme;  ///< "#,##0.00" when above 0, else empty
    QString txAdm;        ///< whole number; "0" when not above 0
    QString encPme;       ///< "0.00" (decimal comma) when above 0, else empty
    QString encInd;       ///< idem
    QString contaCaixa;   ///< the account's description, empty when none matches
    QString contaBanco;
    QString gerGeralAut;  ///< the seller code when 1 or more, else empty
    QString comGA;        ///< "0.00" when above 0, else "0,00"
    QString gerSetorAut;
};

/// The fields as the screen shows `p`.
ParameterForm parameterForm(const Parameters& p, const QList<AccountChoice>& accounts);

/// Reads typed fields back into `base`: money fields through the money helper (0 when empty),
/// whole numbers (0 when empty; any other text is a conversion error), account descriptions to
/// their codes (empty when the field is empty; "Conta não Cadastrada" when no account has the
/// description).
Result<Parameters> readParameterForm(const ParameterForm& form,
                                     const QList<AccountChoice>& accounts, Parameters base);

/// Stores the settings the parameters screen edits (production charges, default accounts,
/// PME sector value, auto managers, administration rate, general manager's commission) in
/// every row of parametros, as every reader takes the first; creates the row when the table
/// is empty. The identity columns and the receipt counter are left as they are.
Status saveParameters(Db& db, const Parameters& p);

} // namespace arvo
