/*
 * Maps insurer and administrator names to statement subfolders and lists the files there. It looks
 * up names and codes in clientes, adma and contascorrente. It turns the import form into a
 * PreparedStatement, carrying either a filled request or a refusal message for the user. prepare
 * runs its checks in order: date, route and layout through chooseLayout, file path, account, then
 * parameters. The first failing check returns at once. Database failures come back as an Error;
 * problems with the user's choices come back as a refusal.
 */
#include "commissions/StatementSources.h"

#include "commissions/StatementLayouts.h"
#include "core/Parameters.h"

#include <QDir>

namespace arvo {

QString insurerStatementFolder(const QString& insurer)
{
    struct Rule
    {
        const char* name;
        int prefix; ///< compare only the first characters; 0 for the whole name
        const char* folder;
    };
    // The first matching rule wins, and comparisons are case-sensitive. "HUMANA" with prefix 6
    // sends "HUMANA SAUDE" to HUMANA, while "HDI SEGUROS" must match whole and goes to folder HDI.
    static const Rule rules[] = {
        {"AMIL", 4, "AMIL"},
        {"GEAP SAUDE", 0, "GEAP SAUDE"},
        {"SUL AMERICA", 0, "SUL AMERICA"},
        {"BRADESCO", 0, "BRADESCO"},
        {"UNIHOSP", 0, "UNIHOSP"},
        {"HDI SEGUROS", 0, "HDI"},
        {"ALLCARE", 0, "ALLCARE"},
        {"HUMANA", 6, "HUMANA"},
        {"HAPVIDA", 7, "HAPVIDA"},
        {"MEDPLAN", 7, "MEDPLAN"},
        {"CNU", 3, "CNU"},
    };
    for (const Rule& r : rules) {
        const QString name = QString::fromLatin1(r.name);
        if (r.prefix > 0 ? insurer.left(r.prefix) == name : insurer == name)
            return QString::fromLatin1(r.folder);
    }
    // An empty folder makes statementFolderPath resolve to the program folder itself.
    return {};
}

QString administratorStatementFolder(const QString& administrator)
{
    if (administrator == QLatin1String("QUALICORP") || administrator == QLatin1String("AFFIX"))
        return administrator;
    return {};
}

QStringList statementFileNames(const QString& programFolder, const QString& subFolder)
{
    // With no subfolder, only .xlsx files in the program folder are listed. In a subfolder, every
    // file is listed whatever its extension. Both lists are sorted by name, ignoring case.
    if (subFolder.isEmpty())
        return QDir(programFolder)
            .entryList({QStringLiteral("*.xlsx")}, QDir::Files, QDir::Name | QDir::IgnoreCase);
    return QDir(statementFolderPath(programFolder, subFolder))
        .entryList(QDir::Files, QDir::Name | QDir::IgnoreCase);
}

QString statementFolderPath(const QString& programFolder, const QString& subFolder)
{
    return subFolder.isEmpty() ? QDir(programFolder).absolutePath()
                               : QDir(QDir(programFolder).filePath(subFolder)).absolutePath();
}

namespace {

// Takes the first column of every row and passes a database error through.
Result<QStringList> firstColumn(Db& db, const QString& sql)
{
    auto rows = db.select(sql);
    if (!rows)
        return rows.error();
    QStringList out;
    for (const Row& r : *rows)
        out << r.value(0).toString();
    return out;
}

// Gives one of three outcomes: an Error, an empty optional when no row matches, or the first
// column of the first row.
Result<std::optional<QVariant>> codeOf(Db& db, const QString& sql, const QString& name)
{
    auto row = db.selectOne(sql, {{QStringLiteral("n"), name}});
    if (!row)
        return row.error();
    if (!row->has_value())
        return std::optional<QVariant>();
    return std::optional<QVariant>((**row).value(0));
}

template <typename T> Result<std::optional<T>> as(Result<std::optional<QVariant>> code)
{
    if (!code)
        return code.error();
    if (!code->has_value())
        return std::optional<T>();
    return std::optional<T>((**code).value<T>());
}

} // namespace

Result<QStringList> insurerNames(Db& db)
{
    // DISTINCT is there because several clients can share one fantasia; blank names are left out.
    return firstColumn(db, QStringLiteral("SELECT DISTINCT fantasia FROM clientes WHERE fantasia "
                                          "<> '' ORDER BY fantasia"));
}

Result<QStringList> administratorNames(Db& db)
{
    // Only active administrators are listed, matching administratorCode, which finds only active
    // ones.
    return firstColumn(db, QStringLiteral("SELECT nome FROM adma WHERE ativo = 'S' ORDER BY nome"));
}

Result<QStringList> accountDescriptions(Db& db)
{
    return firstColumn(db,
                       QStringLiteral("SELECT descricao FROM contascorrente ORDER BY descricao"));
}

Result<QString> accountDescription(Db& db, const QString& conta)
{
    auto v = db.scalar(QStringLiteral("SELECT descricao FROM contascorrente WHERE conta = :c"),
                       {{QStringLiteral("c"), conta}});
    if (!v)
        return v.error();
    return v->toString();
}

Result<std::optional<int>> insurerCode(Db& db, const QString& fantasia)
{
    // When several clients share the fantasia, the lowest codigo is taken.
    return as<int>(codeOf(db,
                          QStringLiteral("SELECT codigo FROM clientes WHERE fantasia = :n "
                                         "ORDER BY codigo LIMIT 1"),
                          fantasia));
}

Result<std::optional<int>> administratorCode(Db& db, const QString& nome)
{
    return as<int>(codeOf(db,
                          QStringLiteral("SELECT codigo FROM adma WHERE nome = :n AND ativo = "
                                         "'S' ORDER BY codigo LIMIT 1"),
                          nome));
}

Result<std::optional<QString>> accountCode(Db& db, const QString& descricao)
{
    return as<QString>(codeOf(db,
                              QStringLiteral("SELECT conta FROM contascorrente WHERE "
                                             "descricao = :n ORDER BY conta LIMIT 1"),
                              descricao));
}

namespace {

// The request stays default-built; callers must check refusal before using it.
PreparedStatement refused(const QString& message)
{
    PreparedStatement p;
    p.refusal = message;
    return p;
}

Result<PreparedStatement> prepare(Db& db, const StatementImportForm& form, bool analysis)
{
    // The date must match dd/MM/yyyy after trimming; any other form is refused.
    const QDate date = QDate::fromString(form.paymentDate.trimmed(), QStringLiteral("dd/MM/yyyy"));
    if (!date.isValid())
        return refused(QStringLiteral("Data Inválida!"));

    PreparedStatement p;
    StatementImportRequest& req = p.request;
    req.paymentDate = date;
    req.user = form.user;
    req.company = form.company;
    req.dryRun = form.dryRun;
    QString folder;
    // A non-blank insurer takes the insurer route even when an administrator is also filled in.
    if (!form.insurer.trimmed().isEmpty()) {
        p.route = StatementRoute::Insurer;
        auto code = insurerCode(db, form.insurer);
        if (!code)
            return code.error();
        if (!code->has_value())
            return refused(QStringLiteral("Seguradora não Cadastrada!"));
        req.insurer = **code;
        auto choice = chooseLayout(db, LayoutOrigin::Insurer, form.insurer, form.layout,
                                   form.newLayout, form.pme);
        if (!choice)
            return choice.error();
        // Without an explicit layout name, an analysis gets this insurer-specific message in place
        // of chooseLayout's refusal.
        if (!choice->refusal.isEmpty() && analysis && form.layout.trimmed().isEmpty())
            return refused(QStringLiteral("Não há análise de extrato para a seguradora %1.")
                               .arg(form.insurer));
        if (!choice->refusal.isEmpty())
            return refused(choice->refusal);
        req.layout = choice->layout;
        folder = insurerStatementFolder(form.insurer);
    } else if (analysis) {
        // An analysis needs an insurer, so the administrator and program-folder routes are refused
        // for it.
        return refused(
            QStringLiteral("Escolha a seguradora do extrato a analisar: UNIHOSP, HUMANA, "
                           "GEAP SAUDE, SUL AMERICA, HAPVIDA ou MEDPLAN."));
    } else if (!form.administrator.trimmed().isEmpty()) {
        p.route = StatementRoute::Administrator;
        auto code = administratorCode(db, form.administrator);
        if (!code)
            return code.error();
        if (!code->has_value())
            return refused(QStringLiteral("Administradora não Cadastrada!"));
        req.administrator = **code;
        auto choice = chooseLayout(db, LayoutOrigin::Administrator, form.administrator,
                                   form.layout, form.newLayout, form.pme);
        if (!choice)
            return choice.error();
        if (!choice->refusal.isEmpty())
            return refused(choice->refusal);
        req.layout = choice->layout;
        folder = administratorStatementFolder(form.administrator);
    } else {
        // The multi-insurer route has no source, and folder stays empty, so the file resolves
        // against the program folder.
        p.route = StatementRoute::ProgramFolder;
        auto choice = chooseLayout(db, LayoutOrigin::MultiInsurer, {}, form.layout,
                                   form.newLayout, form.pme);
        if (!choice)
            return choice.error();
        if (!choice->refusal.isEmpty())
            return refused(choice->refusal);
        req.layout = choice->layout;
    }

    // The file is checked only after the route and layout, so a layout refusal is reported first.
    if (form.fileName.trimmed().isEmpty())
        return refused(QStringLiteral("Selecione o Nome do Arquivo!"));
    // A file chosen elsewhere with "Procurar..." comes with its whole path.
    req.filePath = QDir::isAbsolutePath(form.fileName)
                       ? form.fileName
                       : QDir(statementFolderPath(form.programFolder, folder)).filePath(form.fileName);

    // The account is optional; a blank one leaves req.account at its default.
    if (!form.account.trimmed().isEmpty()) {
        auto code = accountCode(db, form.account);
        if (!code)
            return code.error();
        if (!code->has_value())
            return refused(QStringLiteral("Conta não Cadastrada"));
        req.account = **code;
    }
    // Parameters are read last, once every user check has passed.
    auto params = loadParameters(db);
    if (!params)
        return params.error();
    req.encPme = params->encPme;
    req.encInd = params->encInd;
    return p;
}

} // namespace

Result<PreparedStatement> prepareStatementImport(Db& db, const StatementImportForm& form)
{
    return prepare(db, form, false);
}

Result<PreparedStatement> prepareStatementAnalysis(Db& db, const StatementImportForm& form)
{
    return prepare(db, form, true);
}

} // namespace arvo
