/*
 * Implements the import-statement command. It first checks that exactly one statement source was
 * given, along with a file and a payment date. It then resolves the source, the layout and the
 * credited account to database values, filling a StatementImportRequest step by step. A file that
 * was imported before is refused unless --again is set. Every lookup has to succeed before
 * arvo::importStatement is called, and any failure returns through fail. Progress goes to the
 * error stream, and the totals of the run go to the output stream.
 */
#include "cli/Commands.h"

#include "commissions/ImportHistory.h"
#include "commissions/StatementImport.h"
#include "commissions/StatementLayouts.h"
#include "core/Parameters.h"

#include <QElapsedTimer>

namespace arvo::cli {

// Declared ahead so that the registration below can take the handler's address before the
// definition.
int importStatement(CliContext& ctx);

namespace {
// A namespace-scope object built at static initialization. It gives CommandRegistration the
// command name, the usage text, the options and the handler pointer.
const CommandRegistration registration{
    {QStringLiteral("import-statement"),
         QStringLiteral("import-statement (--insurer NAME | --administrator NAME | --multi) --file PATH "
                        "--date DD/MM/YYYY [--layout NAME] [--account DESCRIPTION] [--pme] [--old-layout] "
                        "[--dry-run] [--operator NAME] [--again]"),
         {valueOption("insurer", "Insurer (clientes.fantasia) whose statement this is.", "name"),
          valueOption("administrator", "Administrator (adma.nome) whose statement this is.", "name"),
          flagOption("multi", "The multi-insurer sheet."),
          valueOption("file", "Statement workbook.", "path"),
          valueOption("date", "Payment date of the statement.", "dd/mm/yyyy"),
          valueOption("layout", "Statement layout (arvo layouts); default: the source's.", "name"),
          valueOption("account", "Credited bank account (description).", "description"),
          flagOption("pme", "HAPVIDA: the PME key column."),
          flagOption("old-layout", "HUMANA: the old layout."),
          flagOption("dry-run", "Run the whole import, then write nothing."),
          valueOption("operator", "User name written in the audit rows (default ARVO).", "name"),
          flagOption("again", "Import a file that was already imported.")},
         &importStatement}};
} // namespace

namespace {

/// The code of a registered row found by its name; nothing when it is not registered.
Result<std::optional<QVariant>> codeByName(Db& db, const QString& sql, const QString& name)
{
    // Binds the name to :n. The SQL must select the wanted code as its first column, because only
    // value(0) of the returned row is read.
    auto row = db.selectOne(sql, {{QStringLiteral("n"), name}});
    if (!row)
        return row.error();
    // The query ran but found no row. An empty optional is returned, and each caller turns it into
    // its own "not registered" message.
    if (!row->has_value())
        return std::optional<QVariant>();
    return std::optional<QVariant>((**row).value(0));
}

} // namespace

int importStatement(CliContext& ctx)
{
    const QString insurer = ctx.option(QStringLiteral("insurer"));
    const QString administrator = ctx.option(QStringLiteral("administrator"));
    const bool multi = ctx.isSet(QStringLiteral("multi"));
    // Counts the sources that were given, and exactly one is required. For example, --insurer X
    // --multi gives 1 + 0 + 1 = 2 and is refused. No source at all gives 0 and is also refused.
    if (int(!insurer.isEmpty()) + int(!administrator.isEmpty()) + int(multi) != 1)
        return fail(ctx, Error{QStringLiteral("Informe uma origem: --insurer NOME, --administrator "
                                              "NOME ou --multi."),
                               {}});
    const QString file = ctx.option(QStringLiteral("file"));
    if (file.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe o arquivo do extrato: --file CAMINHO."), {}});
    // Only the dd/MM/yyyy form is accepted. A missing option, another format or an impossible day
    // all give an invalid QDate and are refused.
    const QDate date = QDate::fromString(ctx.option(QStringLiteral("date")), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return fail(ctx, Error{QStringLiteral("Data Inválida!"),
                               QStringLiteral("--date DD/MM/AAAA")});

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;
    // The parameters supply encPme and encInd for the request. They also supply contaBanco, which
    // is used further down as the default credited account.
    auto params = loadParameters(db);
    if (!params)
        return fail(ctx, params.error());

    StatementImportRequest req;
    req.filePath = file;
    req.paymentDate = date;
    req.encPme = params->encPme;
    req.encInd = params->encInd;
    req.dryRun = ctx.isSet(QStringLiteral("dry-run"));
    // ARVO is used only when --operator is absent. A value that is given is taken as it stands.
    req.user = ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                     : QStringLiteral("ARVO");
    if (!insurer.isEmpty()) {
        // If several clients share the fantasia name, the lowest codigo wins. With --multi neither
        // req.insurer nor req.administrator is set.
        auto code = codeByName(db, QStringLiteral("SELECT codigo FROM clientes WHERE fantasia = :n "
                                                  "ORDER BY codigo LIMIT 1"),
                               insurer);
        if (!code)
            return fail(ctx, code.error());
        if (!code->has_value())
            return fail(ctx, Error{QStringLiteral("Seguradora não Cadastrada!"), insurer});
        req.insurer = (**code).toInt();
    } else if (!administrator.isEmpty()) {
        // Only administrators with ativo = 'S' are found, so an inactive one gets the "not
        // registered" error.
        auto code = codeByName(db, QStringLiteral("SELECT codigo FROM adma WHERE nome = :n AND "
                                                  "ativo = 'S' ORDER BY codigo LIMIT 1"),
                               administrator);
        if (!code)
            return fail(ctx, code.error());
        if (!code->has_value())
            return fail(ctx, Error{QStringLiteral("Administradora não Cadastrada!"), administrator});
        req.administrator = (**code).toInt();
    }
    // Uses the same precedence as the check above. MultiInsurer is chosen only when neither name
    // was given.
    const LayoutOrigin origin = !insurer.isEmpty()         ? LayoutOrigin::Insurer
                                : !administrator.isEmpty() ? LayoutOrigin::Administrator
                                                           : LayoutOrigin::MultiInsurer;
    // Passes the source name, which is the empty administrator string under --multi. It also
    // passes the --layout value (empty when absent), the negation of --old-layout (so the flag's
    // presence gives false) and --pme.
    auto choice = chooseLayout(db, origin, !insurer.isEmpty() ? insurer : administrator,
                               ctx.option(QStringLiteral("layout")),
                               !ctx.isSet(QStringLiteral("old-layout")),
                               ctx.isSet(QStringLiteral("pme")));
    if (!choice)
        return fail(ctx, choice.error());
    // A successful call can still carry a refusal text. When it does, that text becomes the error
    // message and the import does not run.
    if (!choice->refusal.isEmpty())
        return fail(ctx, Error{choice->refusal, {}});
    req.layout = choice->layout;

    // The credited account: the one named, else the office's bank account when registered.
    const QString description = ctx.option(QStringLiteral("account"));
    // A named account must exist, or the command fails.
    if (!description.isEmpty()) {
        auto code = codeByName(db, QStringLiteral("SELECT conta FROM contascorrente WHERE "
                                                  "descricao = :n ORDER BY conta LIMIT 1"),
                               description);
        if (!code)
            return fail(ctx, code.error());
        if (!code->has_value())
            return fail(ctx, Error{QStringLiteral("Conta não Cadastrada"), description});
        req.account = (**code).toString();
    } else if (!params->contaBanco.isEmpty()) {
        auto code = codeByName(db, QStringLiteral("SELECT conta FROM contascorrente WHERE conta = :n"),
                               params->contaBanco);
        if (!code)
            return fail(ctx, code.error());
        if (code->has_value())
            req.account = (**code).toString();
    }

    // A file already imported is imported again only when asked.
    auto previous = previousImportOfFile(db, file);
    if (!previous)
        return fail(ctx, previous.error());
    // Any earlier import blocks the run unless --again is set. The error text is built from that
    // earlier import.
    if (previous->has_value() && !ctx.isSet(QStringLiteral("again")))
        return fail(ctx, Error{alreadyImportedText(**previous) +
                                   QStringLiteral(" Use --again para importá-lo de novo."),
                               {}});

    // The timer starts only here, so the printed time covers the import itself and not the lookups
    // before it.
    QElapsedTimer timer;
    timer.start();
    auto out = arvo::importStatement(db, req, {}, [&ctx](qint64 done, qint64 total, const QString&) {
        // Reports only at multiples of 1000 once a total is known. For example, with a total of
        // 5300 the lines "arvo: 1000/5300" through "arvo: 5000/5300" are printed, and done = 0 is
        // skipped.
        if (total > 0 && done > 0 && done % 1000 == 0) {
            ctx.err << "arvo: " << done << "/" << total << "\n";
            ctx.err.flush();
        }
    });
    if (!out)
        return fail(ctx, out.error());
    // The run identifier is printed only when the import was not a dry run.
    if (!req.dryRun)
        ctx.out << "importação: " << out->run << "\n";
    ctx.out << "linhas: " << out->lines << "\n"
            << "grupos: " << out->groups << "\n";
    // Prints each outcome key with its count, in the container's own iteration order.
    for (auto it = out->outcomes.cbegin(); it != out->outcomes.cend(); ++it)
        ctx.out << it.key() << ": " << it.value() << "\n";
    ctx.out << "créditos: " << out->credits << "\n"
            << "encargos: " << out->charges << "\n"
            << "recebimentos gravados: " << out->receivablesWritten << "\n"
            << "recebimentos baixados: " << out->receivablesSettled << "\n"
            << "total pago: " << QString::number(out->totalPaid, 'f', 2) << "\n";
    // Under --dry-run the same counts are printed, followed by this note.
    if (req.dryRun)
        ctx.out << "simulação: nada foi gravado\n";
    // The elapsed time goes to the error stream, which keeps the output stream to the result lines
    // alone.
    ctx.err << "arvo: " << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace arvo::cli
