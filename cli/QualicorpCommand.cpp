/*
 * Provides the import-qualicorp command. It validates --file, the --date credit date in dd/MM/yyyy
 * form and a non-blank --branch, then opens the database and resolves the branch by name through
 * qualicorpBranch. It runs importQualicorp with the file path, credit date, branch, operator name
 * and dry-run flag. The import's skipped lines go to standard error, and the inserted, updated and
 * ignored counts go to standard output together with the number of skipped lines.
 */
#include "cli/Commands.h"

#include "commissions/QualicorpImport.h"

namespace arvo::cli {

namespace {

int importQualicorpCommand(CliContext& ctx)
{
    const QString file = ctx.option(QStringLiteral("file"));
    if (file.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe o arquivo: --file CAMINHO."), {}});
    // QDate::fromString yields an invalid date for empty text, a different layout or a nonexistent
    // day such as 31/02, so a missing --date gets the same message as a malformed one.
    const QDate date =
        QDate::fromString(ctx.option(QStringLiteral("date")), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return fail(ctx, Error{QStringLiteral("Data Inválida!"), QStringLiteral("--date DD/MM/AAAA")});
    const QString branchName = ctx.option(QStringLiteral("branch"));
    // A whitespace-only name is rejected here, but the untrimmed name is what qualicorpBranch
    // receives.
    if (branchName.trimmed().isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe a filial: --branch NOME."), {}});

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    auto branch = qualicorpBranch(db, branchName);
    if (!branch)
        return fail(ctx, branch.error());

    QualicorpImportRequest req;
    req.filePath = file;
    req.creditDate = date;
    req.branch = *branch;
    req.user = QStringLiteral("ARVO");
    req.dryRun = ctx.isSet(QStringLiteral("dry-run"));
    auto out = importQualicorp(db, req);
    if (!out)
        return fail(ctx, out.error());
    // Skipped lines go to standard error with the prefix, keeping standard output to the counts
    // alone.
    for (const QString& line : out->skipped)
        ctx.err << "arvo: " << line << "\n";
    ctx.out << "inseridos: " << out->inserted << "\n"
            << "atualizados: " << out->updated << "\n"
            << "ignorados: " << out->ignored << "\n"
            << "sem seguradora: " << out->skipped.size() << "\n";
    if (req.dryRun)
        ctx.out << "simulação: nada foi gravado\n";
    return 0;
}

const CommandRegistration registration{
    {QStringLiteral("import-qualicorp"),
     QStringLiteral("import-qualicorp --file PATH --date DD/MM/YYYY --branch NAME [--dry-run]"),
     {valueOption("file", "The administrator's lifetime-contract spreadsheet.", "path"),
      valueOption("date", "Credit date: due date of the receivables.", "dd/mm/yyyy"),
      valueOption("branch", "Branch (empresas.fantasia) of the receivables.", "name"),
      flagOption("dry-run", "Run the whole import, then write nothing.")},
     &importQualicorpCommand}};

} // namespace

} // namespace arvo::cli
