#pragma once

#include "commissions/StatementImport.h"
#include "platform/db/Db.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace arvo {

/// The sub-folder of the program folder that holds an insurer's statements ("HDI" for
/// "HDI SEGUROS", "HUMANA" for every name beginning with it ...); empty when it has none.
QString insurerStatementFolder(const QString& insurer);
/// The sub-folder of an administrator's statements ("QUALICORP", "AFFIX"); empty when none.
QString administratorStatementFolder(const QString& administrator);

/// The statement files offered for a source, by name: every file of programFolder/subFolder,
/// or with no sub-folder the "*.xlsx" files of the program folder itself. A missing folder
/// lists nothing.
QStringList statementFileNames(const QString& programFolder, const QString& subFolder);
/// The folder statementFileNames() lists.
QString statementFolderPath(const QString& programFolder, const QString& subFolder);

/// The lists the import screen offers.
Result<QStringList> insurerNames(Db& db);        ///< clientes.fantasia
Result<QStringList> administratorNames(Db& db);  ///< active adma.nome
Result<QStringList> accountDescriptions(Db& db); ///< contascorrente.descricao
/// The description of the account `conta` (parametros.ContaBanco); empty when none matches.
Result<QString> accountDescription(Db& db, const QString& conta);

/// Codes of registered names; nothing when the name is not registered.
Result<std::optional<int>> insurerCode(Db& db, const QString& fantasia);
Result<std::optional<int>> administratorCode(Db& db, const QString& nome);
Result<std::optional<QString>> accountCode(Db& db, const QString& descricao);

/// The import screen's fields, as typed.
struct StatementImportForm
{
    QString programFolder;
    QString insurer;       ///< "Seguradora"; empty for none
    QString administrator; ///< "Administradora"; empty for none
    QString fileName;      ///< "Nome do Arquivo:", a name inside the source's folder, or the
                           ///< absolute path of a file chosen anywhere
    QString paymentDate;   ///< "Data Crédito", dd/mm/yyyy
    QString account;       ///< "Conta Corrente Crédito" description; empty for none
    QString layout;        ///< "Layout": a layoutsextrato name; empty for the source's default
    bool newLayout = true; ///< "Novo Layout" (HUMANA)
    bool pme = false;      ///< "PME" (HAPVIDA's key column)
    bool dryRun = false;   ///< run the import and roll it all back
    QString user;
    int company = 1;
};

/// Which statement the fields name.
enum class StatementRoute
{
    Insurer,       ///< an insurer and a file of its folder
    Administrator, ///< an administrator and a file of its folder
    ProgramFolder, ///< neither: the multi-insurer sheet in the program folder
};

/// An import or analysis ready to run, or the message that refuses the fields.
struct PreparedStatement
{
    QString refusal; ///< shown to the user (caption "Atenção") instead of running; empty when ready
    StatementRoute route = StatementRoute::ProgramFolder;
    StatementImportRequest request;
};

/// Reads the fields into an import request: the payment date, the file, the source's code and
/// layout (office parameters for the production charge), the credited account. A source
/// without a statement layout is refused, so nothing is emptied or reported as imported.
Result<PreparedStatement> prepareStatementImport(Db& db, const StatementImportForm& form);

/// As prepareStatementImport, for the statement analysis: only insurers with a layout have
/// an analysis reader; anything else is refused.
Result<PreparedStatement> prepareStatementAnalysis(Db& db, const StatementImportForm& form);

} // namespace arvo
