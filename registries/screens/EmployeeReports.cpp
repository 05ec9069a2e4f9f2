/*
 * Holds the layouts of two employee printouts. The loan statement is a column layout whose single
 * group shows the person's name. The resignation notice is a letter, so resignationNoticeLines
 * turns it into one text row per printed line for the single-column layout of
 * resignationNoticeReport.
 */
#include "registries/screens/EmployeeReports.h"

namespace arvo {

namespace {

// Breaks a paragraph into lines of at most `width` characters, at blanks.
QStringList wrapped(const QString& text, int width)
{
    // Words are split at single blanks, so a double blank yields an empty word and stays doubled
    // inside a line. A word longer than `width` is not broken; it gets a line of its own.
    QStringList lines;
    QString line;
    for (const QString& word : text.split(u' ')) {
        // Example with width 10 and "aaaa bbbb cccc": "aaaa bbbb" is 9 characters, and adding
        // "cccc" would reach 14. So the first line is pushed and "cccc" starts the second line.
        if (!line.isEmpty() && line.size() + 1 + word.size() > width) {
            lines << line;
            line.clear();
        }
        line += line.isEmpty() ? word : u' ' + word;
    }
    if (!line.isEmpty())
        lines << line;
    return lines;
}

} // namespace

report::ReportDef loanStatementReport(const QString& name)
{
    using report::Align;
    using report::Column;
    using report::Mask;
    report::ReportDef def;
    def.title = QStringLiteral("EXTRATO EMPRÉSTIMO");
    def.fontPoints = 9;
    def.detailHeight = 5;
    def.columns = {
        Column{QStringLiteral("Data"), QStringLiteral("data"), 0, 30, Mask::Date, Align::Left, {}},
        Column{QStringLiteral("Crédito"), QStringLiteral("credito"), 40, 35, Mask::Money,
               Align::Right, {}},
        Column{QStringLiteral("Débito"), QStringLiteral("debito"), 85, 35, Mask::Money,
               Align::Right, {}},
        Column{QStringLiteral("Saldo"), QStringLiteral("saldo"), 130, 35, Mask::Money,
               Align::Right, {}},
    };
    report::Group group;
    // Every row returns the same empty key, so the whole statement is one group, headed once by
    // the person's name.
    group.key = [](const Row&) { return QString(); };
    group.header = [name](const Row&) { return name; };
    def.group = group;
    return def;
}

report::ReportDef resignationNoticeReport()
{
    report::ReportDef def;
    def.title = QStringLiteral("AVISO PREVIO DO EMPREGADO");
    // The letter is printed without the common page header and page count, on a wider margin than
    // the listings.
    def.standardHeader = false;
    def.pageCount = false;
    def.fontPoints = 11;
    def.detailHeight = 7;
    def.margin = 20;
    def.columns = {report::Column{QString(), QStringLiteral("linha"), 0, 170,
                                  report::Mask::Text, report::Align::Left, {}}};
    return def;
}

Rows resignationNoticeLines(const Row& person, const QString& company, const QString& admissao)
{
    const QString body =
        QStringLiteral("Por motivo de ordem particular venho pela presente comunicar à V.  Sas., "
                       "em caráter irrevogável e irretratável, que a partir de 0 dias contados a "
                       "partir do dia subsequente ") +
        QStringLiteral("a esta data deixarei por minha livre e espontânea vontade, o emprego que "
                       "ocupo nesta empresa desde ") +
        admissao + QStringLiteral(". Assim sendo, queiram receber esta para os efeitos ") +
        QStringLiteral("previstos  nas  disposiçöes legais vigentes. Sem outro motivo para o "
                       "momento, firmo-me");
    // These are the address block and greeting lines, with blank entries giving empty printed
    // lines.
    QStringList lines{QStringLiteral("A"), company, QStringLiteral("NESTA"), QString(),
                      QStringLiteral("Prezados Senhores,"), QString()};
    // The paragraph is wrapped at 80 characters to fit the 170-wide text column at 11 points.
    lines << wrapped(body, 80);
    lines << QString() << QStringLiteral("Atenciosamente") << QString()
          << QStringLiteral("São Luís, _____ / _____ / ________") << QString() << QString()
          << QStringLiteral("_______________________________________")
          << QStringLiteral("Funcionário(a)") << QString() << QString()
          << QStringLiteral("Nome completo do funcionário(a) : ") + person["nome"].toString()
          << QStringLiteral("Departamento                                  : ") +
                 person["departamento"].toString()
          << QStringLiteral("CTPS / Série : ") + person["ctps"].toString() << QString()
          << QStringLiteral("ciente da empresa: _____ / _____ / ________") << QString()
          << QStringLiteral("_______________________________________")
          << QStringLiteral("ass. empregador");
    QList<QVariantList> values;
    // Each line becomes a one-value row of the column "linha", in letter order.
    for (const QString& l : lines)
        values << QVariantList{l};
    return report::rowsOf({QStringLiteral("linha")}, values);
}

} // namespace arvo
