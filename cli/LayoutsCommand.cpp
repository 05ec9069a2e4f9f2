/*
 * Implements layouts, which works in one of three modes. With --export it writes every statement
 * layout to a JSON file. With --import it creates or changes layouts from a JSON file. With
 * neither, it lists each layout with its origin and its count of imports. Giving both options is
 * refused before any file or database is touched.
 */
#include "cli/Commands.h"

#include "commissions/StatementLayouts.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

namespace arvo::cli {

int layouts(CliContext& ctx);

namespace {
const CommandRegistration registration{
    {QStringLiteral("layouts"),
     QStringLiteral("layouts [--export FILE | --import FILE] [--operator NAME]"),
     {valueOption("export", "Write every statement layout to a JSON file.", "path"),
      valueOption("import", "Create or change the statement layouts of a JSON file.", "path"),
      valueOption("operator", "User name written in the audit rows (default ARVO).", "name")},
     &layouts}};

// Builds the origin column of the listing. An insurer source ends with "*" when sourcePrefix is
// set, so source X gives "seguradora X*". An origin outside the three cases gives an empty string.
QString originText(const LayoutDefinition& d)
{
    switch (d.origin) {
    case LayoutOrigin::Insurer:
        return QStringLiteral("seguradora ") + d.source + (d.sourcePrefix ? QStringLiteral("*") : QString());
    case LayoutOrigin::Administrator:
        return QStringLiteral("administradora ") + d.source;
    case LayoutOrigin::MultiInsurer:
        return QStringLiteral("várias seguradoras");
    }
    return {};
}
} // namespace

int layouts(CliContext& ctx)
{
    const QString exportPath = ctx.option(QStringLiteral("export"));
    const QString importPath = ctx.option(QStringLiteral("import"));
    if (!exportPath.isEmpty() && !importPath.isEmpty())
        return fail(ctx, Error{QStringLiteral("Informe --export ou --import, não os dois."), {}});
    if (!exportPath.isEmpty()) {
        // The export path is checked and the import file is read before connecting. A bad path
        // therefore fails without opening the database.
        if (auto st = checkWritable(exportPath); !st)
            return fail(ctx, st.error());
    }
    QByteArray incoming;
    if (!importPath.isEmpty()) {
        QFile file(importPath);
        if (!file.open(QIODevice::ReadOnly))
            return fail(ctx, Error{QStringLiteral("Não foi possível ler o arquivo %1.").arg(importPath),
                                   file.errorString()});
        incoming = file.readAll();
    }

    auto open = ctx.connect(ctx.config.database);
    if (!open)
        return fail(ctx, open.error());
    Db& db = open->db;

    if (!importPath.isEmpty()) {
        const QString user = ctx.isSet(QStringLiteral("operator")) ? ctx.option(QStringLiteral("operator"))
                                                                   : QStringLiteral("ARVO");
        // Passes only the file name, without its folder, along with the operator, which defaults
        // to ARVO when --operator is absent.
        auto out = importLayoutsJson(db, incoming, user, QFileInfo(importPath).fileName());
        if (!out)
            return fail(ctx, out.error());
        ctx.out << "criados: " << out->created << "\n"
                << "alterados: " << out->changed << "\n";
        return 0;
    }
    if (!exportPath.isEmpty()) {
        auto json = layoutsJson(db);
        if (!json)
            return fail(ctx, json.error());
        QSaveFile file(exportPath);
        // QSaveFile replaces the target only on commit. A failed open, a short write or a failed
        // commit leaves any existing file as it was, and all three are reported as errors.
        if (!file.open(QIODevice::WriteOnly) || file.write(*json) != json->size() || !file.commit())
            return fail(ctx, Error{QStringLiteral("Não foi possível gravar o arquivo %1.").arg(exportPath),
                                   file.errorString()});
        ctx.out << "layouts exportados para " << exportPath << "\n";
        return 0;
    }
    // With neither option set, the command only lists the layouts and writes nothing.
    auto list = listLayouts(db);
    if (!list)
        return fail(ctx, list.error());
    for (const LayoutDefinition& d : *list)
        ctx.out << d.layout.name << "\t" << originText(d) << "\t" << "importações: " << d.imports
                << "\n";
    return 0;
}

} // namespace arvo::cli
