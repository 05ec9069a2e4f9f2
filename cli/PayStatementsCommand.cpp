/*
 * Implements pay-statements. It builds a PaymentRunRequest from a period, a payment date and
 * optional filters by insurer, administrator, producer, anticipation and statement file. Every
 * name is resolved to a code before runPaymentStatements runs. The run gets a PDF writer callback
 * and a progress callback, and it returns the payments, the statement detail, the PDF files and
 * the bank transfers. Afterwards a line is printed for each producer, the totals follow, and the
 * bank-transfer sheet is written if one was asked for.
 */
#include "cli/Commands.h"

#include "commissions/PaymentRun.h"
#include "commissions/screens/PaymentReports.h"
#include "core/InputHelpers.h"
#include "core/Parameters.h"
#include "platform/report/Report.h"

#include <QElapsedTimer>

namespace arvo::cli {

int payStatements(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("pay-statements"),
         QStringLiteral("pay-statements --from DD/MM/YYYY --to DD/MM/YYYY --payment-date DD/MM/YYYY "
                        "[--insurer NAME] [--administrator NAME] [--producer NICKNAME] "
                        "[--anticipation | --no-anticipation] [--doc-origin FILE] [--pdf] "
                        "[--record] [--sheet PATH] [--operator NAME]"),
         {valueOption("from", "First day of the period.", "dd/mm/yyyy"),
          valueOption("to", "Last day of the period.", "dd/mm/yyyy"),
          valueOption("payment-date", "Date of the payment.", "dd/mm/yyyy"),
          valueOption("insurer", "Insurer (clientes.fantasia) whose statement this is.", "name"),
          valueOption("administrator", "Administrator (adma.nome) whose statement this is.", "name"),
          valueOption("producer", "Only this producer (nickname).", "nickname"),
          flagOption("anticipation", "Only anticipated commissions."),
          flagOption("no-anticipation", "No anticipated commissions."),
          valueOption("doc-origin", "Only the rows of this statement file.", "file"),
          flagOption("pdf", "One PDF statement per producer in the statement folder."),
          flagOption("record", "Record the payments (ledger debit, cash book, audit)."),
          valueOption("sheet", "Write the bank-transfer sheet to this file.", "path"),
          valueOption("operator", "User name written in the audit rows (default ARVO).", "name")},
         &payStatements}};
} // namespace

namespace {

/// The code of a registered row found by its name; nothing when it is not registered.
Result<std::optional<int>> codeOf(Db& db, const QString& sql, const QString& name)
{
    // A null scalar is read as "not registered", and any other value is taken as an integer code.
    auto value = db.scalar(sql, {{QStringLiteral("n"), name}});
    if (!value)
        return value.error();
    if (value->isNull())
        return std::optional<int>();
    return std::optional<int>(value->toInt());
}

QDate dayOption(CliContext& ctx, const char* name)
{
    // A missing option or a malformed text gives an invalid QDate, which the caller checks.
    return QDate::fromString(ctx.option(QString::fromLatin1(name)), QStringLiteral("dd/MM/yyyy"));
}

} // namespace

int payStatements(CliContext& ctx)
{
    PaymentRunRequest req;
    req.filter.start = dayOption(ctx, "from");
    req.filter.end = dayOption(ctx, "to");
    req.paymentDate = dayOption(ctx, "payment-date");
    // All three dates are required.
    if (!req.filter.start.isValid() || !req.filter.end.isValid() || !req.paymentDate.isValid())
        return fail(ctx, Error{QStringLiteral("Data Inválida!"),
                               QStringLiteral("--from, --to e --payment-date DD/MM/AAAA")});
    // A period that ends before it starts is refused. Start and end on the same day is allowed.
    if (req.filter.end < req.filter.start)
        return fail(ctx, Error{QStringLiteral("Data inferior à data inicial de pesquisa!!"), {}});
    if (ctx.isSet(QStringLiteral("anticipation")) && ctx.isSet(QStringLiteral("no-anticipation")))
        return fail(ctx, Error{QStringLiteral("Use --anticipation ou --no-anticipation, não os "
                                              "dois."),
                               {}});

    // Every output is checked before the database is touched: a payment recorded and then a
    // file that cannot be written would leave the job half done.
    const QString sheet = ctx.option(QStringLiteral("sheet"));
    if (ctx.isSet(QStringLiteral("sheet"))) {
        // A --sheet option given with an empty value is refused here. An absent option just skips
        // the sheet.
        if (sheet.isEmpty())
            return fail(ctx, Error{QStringLiteral("Informe o arquivo da planilha: --sheet CAMINHO."), {}});
        if (auto st = checkWritable(sheet); !st)
            return fail(ctx, st.error());
    }
    // The PDF folder from the configuration is checked only when --pdf is set.
    if (ctx.isSet(QStringLiteral("pdf"))) {
        if (auto st = checkWritableFolder(ctx.config.statementPdfFolder); !st)
            return fail(ctx, st.error());
    }

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;

    const QString insurer = ctx.option(QStringLiteral("insurer"));
    // The insurer and administrator filters can both be set together, unlike in import-statement.
    if (!insurer.isEmpty()) {
        auto code = codeOf(db, QStringLiteral("SELECT codigo FROM clientes WHERE fantasia = :n "
                                              "ORDER BY codigo LIMIT 1"),
                           insurer);
        if (!code)
            return fail(ctx, code.error());
        if (!*code)
            return fail(ctx, Error{QStringLiteral("Seguradora não Cadastrada!"), insurer});
        req.filter.insurer = **code;
        req.insurerName = insurer;
    }
    const QString administrator = ctx.option(QStringLiteral("administrator"));
    if (!administrator.isEmpty()) {
        auto code = codeOf(db, QStringLiteral("SELECT codigo FROM adma WHERE nome = :n AND "
                                              "ativo = 'S' ORDER BY codigo LIMIT 1"),
                           administrator);
        if (!code)
            return fail(ctx, code.error());
        if (!*code)
            return fail(ctx, Error{QStringLiteral("Administradora não Cadastrada!"), administrator});
        req.filter.administrator = **code;
    }
    const QString producer = ctx.option(QStringLiteral("producer"));
    if (!producer.isEmpty()) {
        // Only rows with tipo = 'J' are matched. The lowest codigo wins when a nickname repeats.
        auto code = codeOf(db, QStringLiteral("SELECT codigo FROM fornecedores WHERE apelido = :n "
                                              "AND tipo = 'J' ORDER BY codigo LIMIT 1"),
                           producer);
        if (!code)
            return fail(ctx, code.error());
        // Unlike the screen, a batch run refuses a nickname it cannot find rather than paying
        // every producer.
        if (!*code)
            return fail(ctx, Error{QStringLiteral("Repasse não Cadastrado!"), producer});
        req.filter.producer = **code;
    }
    // Both flags are copied as given; setting both was already refused above.
    req.filter.anticipation = ctx.isSet(QStringLiteral("anticipation"));
    req.filter.noAnticipation = ctx.isSet(QStringLiteral("no-anticipation"));
    req.filter.docOrigem = ctx.option(QStringLiteral("doc-origin"));
    req.writePdfs = ctx.isSet(QStringLiteral("pdf"));
    req.pdfFolder = ctx.config.statementPdfFolder;
    req.record = ctx.isSet(QStringLiteral("record"));
    req.user = ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                     : QStringLiteral("ARVO");
    // The parameters are loaded only when payments are recorded, because only contaCaixa is taken
    // from them.
    if (req.record) {
        auto params = loadParameters(db);
        if (!params)
            return fail(ctx, params.error());
        req.contaCaixa = params->contaCaixa;
    }

    QElapsedTimer timer;
    timer.start();
    // The date is copied out so that the PDF callback captures a value of its own, not the
    // request.
    const QDate paymentDate = req.paymentDate;
    auto run = runPaymentStatements(
        db, req, {},
        [paymentDate](const QString& path, const Rows& rows) {
            return report::Report(paymentDetailReport(paymentDate), rows).writePdf(path);
        },
        [&ctx](qint64 done, qint64 total, const QString&) {
            // Reports at every 100th item once a total is known. For example, 300 of 950 prints
            // "arvo: 300/950".
            if (total > 0 && done > 0 && done % 100 == 0) {
                ctx.err << "arvo: " << done << "/" << total << "\n";
                ctx.err.flush();
            }
        });
    if (!run)
        return fail(ctx, run.error());

    // Only the balances of producers marked paid are summed.
    double total = 0;
    for (const ProducerPayment& p : run->payments) {
        // An unpaid producer shows "não gravado" when the run recorded nothing. Otherwise it shows
        // "sem saldo a pagar". Without --record, every unpaid line shows "não gravado".
        const QString state = p.paid                   ? QStringLiteral("pago")
                              : !run->recorded         ? QStringLiteral("não gravado")
                                                       : QStringLiteral("sem saldo a pagar");
        if (p.paid)
            total += p.balance;
        ctx.out << p.producer << " " << p.name << ": " << plainTwoDecimals(p.balance) << " "
                << state << "\n";
    }
    ctx.out << "repasses: " << run->payments.size() << "\n"
            << "linhas do extrato: " << run->detail.size() << "\n";
    if (req.writePdfs)
        ctx.out << "arquivos PDF: " << run->pdfFiles.size() << " em " << req.pdfFolder << "\n";
    // The prefix tells whether the total was actually recorded.
    ctx.out << (run->recorded ? "total pago: " : "nada gravado; total pago: ")
            << plainTwoDecimals(total) << "\n";
    if (!sheet.isEmpty()) {
        // The sheet is built from the run's bank transfers after the run. This happens even when
        // nothing was recorded.
        if (auto st = writeBankTransferSheet(sheet, run->bankTransfers); !st)
            return fail(ctx, st.error());
        ctx.out << "planilha: " << sheet << "\n";
    }
    ctx.err << "arvo: " << timer.elapsed() << " ms\n";
    return 0;
}

} // namespace arvo::cli
