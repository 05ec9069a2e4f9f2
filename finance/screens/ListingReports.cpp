/*
 * Builds the supplier and client listings and the client address labels. A report is either one
 * line per row in fixed columns, or one group per code whose heading is a multi-line card. The
 * small helpers read trimmed row text, formatted phones, birthdays and padded codes, and both the
 * column text functions and the card headings use them. renderLabels draws on any paged device,
 * and writeLabelsPdf only prepares a 300 dpi PDF writer for it.
 */
#include "finance/screens/ListingReports.h"

#include "finance/FinanceReports.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QPainter>
#include <QPdfWriter>

namespace arvo {

using report::Column;
using report::Mask;

namespace {

/// A column with every member given (the text function when `text` is set).
Column col(const QString& heading, const QString& field, double x, double width, Mask mask = Mask::Text,
           report::Align align = report::Align::Left, std::function<QString(const Row&)> text = {})
{
    // Members are given in aggregate order, so these parameters must stay in step with the
    // declaration of report::Column.
    return Column{heading, field, x, width, mask, align, std::move(text)};
}

QString text(const Row& r, const char* column)
{
    // The value is trimmed, so a field holding only spaces comes back empty, and callers that test
    // isEmpty treat it as missing.
    return r.value(QString::fromLatin1(column)).toString().trimmed();
}

// Joins up to three formatted phones with two spaces and skips any that format to empty, so a row
// with only fone2 shows just that number.
QString phones(const Row& r)
{
    QStringList out;
    for (const char* c : {"fone1", "fone2", "fone3"})
        if (const QString f = formatPhone(text(r, c)); !f.isEmpty())
            out << f;
    return out.join(QStringLiteral("  "));
}

QString birthday(const Row& r)
{
    return report::formatValue(r.value(QStringLiteral("dtnasc")), Mask::Date);
}

// Zero-pads to at least four digits: 7 gives "0007", 12345 stays "12345", and a non-numeric code
// reads as 0, giving "0000".
QString code4(const Row& r)
{
    return QStringLiteral("%1").arg(r.value(QStringLiteral("codigo")).toInt(), 4, 10, QLatin1Char('0'));
}

// renderLabels and labelPageCount share this count, so the page total and the page breaks agree.
constexpr int kLabelsPerPage = 14;

} // namespace

QString supplierTitle(const SupplierFilter& f)
{
    QString title = f.producersOnly ? QStringLiteral("Relatório de Produtores")
                                    : QStringLiteral("Relatório de Fornecedores");
    if (!f.repasse.trimmed().isEmpty())
        title += QStringLiteral(" - Repasse: ") + f.repasse.trimmed();
    return title;
}

report::Report supplierReport(const Rows& rows, SupplierLayout layout, const QString& title)
{
    report::ReportDef def;
    def.title = title;
    // Synthetic prints one line per supplier; the other layouts group on the code and print the
    // whole record as the group heading.
    if (layout == SupplierLayout::Synthetic) {
        def.columns = {
            col(QStringLiteral("Código"), QStringLiteral("codigo"), 0, 14, Mask::Integer),
            col(QStringLiteral("Nome"), QStringLiteral("nome"), 15, 70),
            col(QStringLiteral("Apelido"), QStringLiteral("apelido"), 86, 28),
            col(QStringLiteral("Telefones"), {}, 115, 50, Mask::Text, report::Align::Left, phones),
            col(QStringLiteral("UF"), QStringLiteral("estado"), 166, 10),
        };
    } else {
        // Each code gets a card of five joined lines. The empty third member means no group total
        // line, and the last member is true only for the Card layout.
        def.group = report::Group{
            [](const Row& r) { return text(r, "codigo"); },
            [](const Row& r) {
                return QStringList{
                    QStringLiteral("Código: ") + code4(r) + QStringLiteral(" - ") + text(r, "nome")
                        + QStringLiteral("   Apelido: ") + text(r, "apelido"),
                    QStringLiteral("CNPJ/CPF: ") + text(r, "cnpj") + text(r, "cpf") + QStringLiteral("   IE/RG: ")
                        + text(r, "ie") + text(r, "rg") + QStringLiteral("   Função: ") + text(r, "funcao"),
                    QStringLiteral("Endereço: ") + text(r, "endereco") + u'-' + text(r, "bairro")
                        + QStringLiteral("   Cidade: ") + text(r, "cidade") + QStringLiteral("   UF: ")
                        + text(r, "estado") + QStringLiteral("   CEP: ") + text(r, "cep"),
                    QStringLiteral("Telefones: ") + phones(r) + QStringLiteral("   E-mail: ") + text(r, "email"),
                    QStringLiteral("Banco: ") + text(r, "banco") + QStringLiteral("   Agência: ")
                        + text(r, "agencia") + QStringLiteral("   Conta: ") + text(r, "cc")
                        + QStringLiteral("   Repasse: ") + text(r, "repasse_apelido")
                        + QStringLiteral("   Aniversário: ") + birthday(r)}
                    .join(u'\n');
            },
            {},
            layout == SupplierLayout::Card};
        def.detailHeight = 1.5; // the card is the heading
    }
    return report::Report(def, rows);
}

Status exportSuppliers(const QString& path, const Rows& rows, const QString& title)
{
    // Headings and columns are parallel lists of 27 entries each, so an entry added to or removed
    // from one must be matched in the other.
    static const QStringList headings{
        "CODIGO", "TIPO",  "CNPJ",      "IE",     "IM",          "CPF",     "RG",
        "NOME",   "ENDERECO", "BAIRRO", "CIDADE", "ESTADO",      "CEP",     "FONE1",
        "FONE2",  "FONE3", "E-MAIL",    "FUNÇÃO", "APELIDO",     "SEXO",    "PLANO CONTA",
        "SALARIO", "BANCO", "AGENCIA",  "Nº CONTA", "TIPO CONTA", "REPASSE"};
    static const QStringList columns{"codigo", "tipo",   "cnpj",   "ie",     "im",    "cpf",
                                     "rg",     "nome",   "endereco", "bairro", "cidade", "estado",
                                     "cep",    "fone1",  "fone2",  "fone3",  "email", "funcao",
                                     "apelido", "sexo",  "planoconta", "salario", "banco", "agencia",
                                     "cc",     "tipocc", "repasse_apelido"};
    QList<QVariantList> values;
    values.reserve(rows.size());
    for (const Row& r : rows) {
        QVariantList v;
        for (const QString& c : columns)
            v << r.value(c);
        values << v;
    }
    return writeExport(path, title, headings, values);
}

QString clientTitle(const ClientFilter& f)
{
    QString title = QStringLiteral("Relatório - Clientes");
    // Month 0 means no birthday filter; a positive month is zero-padded, so 3 gives
    // "Aniversariantes do mês 03".
    if (f.month > 0)
        title += QStringLiteral(" - Aniversariantes do mês %1").arg(f.month, 2, 10, QLatin1Char('0'));
    return title;
}

report::Report clientReport(const Rows& rows, bool analytic, const QString& title)
{
    report::ReportDef def;
    def.title = title;
    // The plain listing returns early, and its code column comes from code4, so it is padded like
    // the card.
    if (!analytic) {
        def.columns = {
            col(QStringLiteral("Código"), {}, 0, 14, Mask::Text, report::Align::Left, code4),
            col(QStringLiteral("Nome"), QStringLiteral("nome"), 15, 75),
            col(QStringLiteral("Telefones"), {}, 91, 50, Mask::Text, report::Align::Left, phones),
            col(QStringLiteral("E-mail"), QStringLiteral("email"), 142, 48),
        };
        return report::Report(def, rows);
    }
    def.group = report::Group{
        [](const Row& r) { return text(r, "codigo"); },
        [](const Row& r) {
            // obs is read only when the row has it, so rows from a query without that column still
            // render.
            return QStringList{
                QStringLiteral("Cliente: ") + code4(r) + u'-' + text(r, "nome"),
                QStringLiteral("CNPJ/CPF: ") + text(r, "cnpj_cpf") + QStringLiteral("   IE/RG: ") + text(r, "rg"),
                QStringLiteral("Endereço: ") + text(r, "endereco") + u'-' + text(r, "bairro"),
                QStringLiteral("Cidade: ") + text(r, "cidade") + QStringLiteral("   UF: ") + text(r, "estado")
                    + QStringLiteral("   CEP: ") + text(r, "cep"),
                QStringLiteral("Telefones: ") + phones(r) + QStringLiteral("   E-mail: ") + text(r, "email"),
                QStringLiteral("Aniversário: ") + birthday(r) + QStringLiteral("   Observação: ")
                    + (r.has(QStringLiteral("obs")) ? text(r, "obs") : QString())}
                .join(u'\n');
        },
        {},
        false};
    def.detailHeight = 1.5;
    return report::Report(def, rows);
}

int labelPageCount(const Rows& clients)
{
    // Ceiling division by 14: 14 clients give 1 page, 15 give 2, and none give 0.
    return int((clients.size() + kLabelsPerPage - 1) / kLabelsPerPage);
}

Status renderLabels(QPagedPaintDevice& device, const Rows& clients)
{
    // Zero margins, so the label boxes below are measured from the paper edge.
    device.setPageLayout(QPageLayout(QPageSize(QPageSize::A4), QPageLayout::Portrait, QMarginsF()));
    QPainter p;
    if (!p.begin(&device))
        return Error{QStringLiteral("Não foi possível imprimir as etiquetas."), {}};
    // Device units per millimetre; about 11.81 on the 300 dpi PDF writer.
    const double mm = device.logicalDpiX() / 25.4;
    // 2 x 7 labels of 99 x 38 mm on A4, 4.7 mm side and 15 mm top margins.
    QFont font(QStringLiteral("Sans Serif"));
    font.setPointSizeF(9);
    p.setFont(font);
    for (int i = 0; i < clients.size(); ++i) {
        // Pages break before the 15th, 29th and later labels, and never before the first.
        if (i > 0 && i % kLabelsPerPage == 0)
            device.newPage();
        const int slot = i % kLabelsPerPage;
        // Slot 3 is column 1, row 1, so its 95 by 34 mm box starts at 106.3 mm across and 53.1 mm
        // down.
        const QRectF box((4.7 + (slot % 2) * 101.6) * mm, (15.0 + (slot / 2) * 38.1) * mm, 95 * mm, 34 * mm);
        const Row& r = clients[i];
        const QString cep = text(r, "cep");
        // Empty city or state entries are dropped before joining, so a row with only a city prints
        // just the city.
        QStringList place{text(r, "cidade"), text(r, "estado")};
        place.removeAll(QString());
        QStringList lines{text(r, "nome"), text(r, "endereco"), text(r, "bairro"), place.join(u'-'),
                          cep.isEmpty() ? QString() : QStringLiteral("CEP: ") + cep};
        lines.removeAll(QString()); // no blank lines inside a label
        // Text is inset 3 mm on every side, which leaves 89 by 28 mm.
        p.drawText(box.adjusted(3 * mm, 3 * mm, -3 * mm, -3 * mm), Qt::AlignLeft | Qt::AlignTop, lines.join(u'\n'));
    }
    p.end();
    return {};
}

Status writeLabelsPdf(const QString& path, const Rows& clients)
{
    QPdfWriter pdf(path);
    pdf.setResolution(300);
    return renderLabels(pdf, clients);
}

} // namespace arvo
