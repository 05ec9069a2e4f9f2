/*
 * Turns a user's filter choices into SQL conditions with named parameters: date ranges typed as
 * dd/MM/yyyy, and names picked from registry lists, each looked up to its code. SqlFilter gathers
 * the conditions and their parameters, and its range and named methods also append a label to the
 * public title when a filter applies. Lookups, list queries and "not registered" messages come
 * from one table indexed by NamedRegistry, so the table's entry order must follow the enum's
 * values. The file also builds Rows from literal values and maps line codes to display names.
 */
#include "production/ProductionFilter.h"

#include "core/InputHelpers.h"

namespace arvo {

namespace {

// The lookup query takes min(codigo), so a duplicated name resolves to its lowest code, and no
// match yields NULL.
struct RegistryInfo
{
    const char* lookup; ///< finds the code by :n
    const char* names;  ///< the combo's list
    const char* message;
};

const RegistryInfo& info(NamedRegistry registry)
{
    // Indexed by int(registry): the ten entries must stay in the order of NamedRegistry's values.
    static const RegistryInfo table[] = {
        {"select min(codigo) from clientes where fantasia = :n",
         "select fantasia from clientes order by fantasia", "Seguradora não Cadastrada!"},
        {"select min(codigo) from produtos where nome = :n",
         "select nome from produtos where ativo = 'S' order by nome", "Produto não Cadastrado!"},
        {"select min(codigo) from fornecedores where apelido = :n",
         "select apelido from fornecedores where funcao = 'VENDEDOR' order by apelido",
         "Vendedor não Cadastrada!"},
        {"select min(codigo) from fornecedores where fantasia = :n",
         "select fantasia from fornecedores where tipo = 'J' order by fantasia",
         "Repasse não Cadastrado!"},
        {"select min(codigo) from fornecedores where apelido = :n",
         "select apelido from fornecedores where funcao = 'SUPERVISOR' or funcao = 'ADM' "
         "order by apelido",
         "Supervisor não Cadastrado!"},
        {"select min(codigo) from statusprop where nome = :n",
         "select nome from statusprop where ativo = 'S' order by nome", "Status não Cadastrado!"},
        {"select min(codigo) from adma where nome = :n",
         "select nome from adma where ativo = 'S' order by nome", "Administradora não Cadastrada!"},
        {"select min(codigo) from empresas where fantasia = :n",
         "select fantasia from empresas order by fantasia", "Filial não Cadastrada!"},
        {"select min(codigo) from canalvendas where descricao = :n",
         "select descricao from canalvendas order by descricao", "Canal da Venda não Cadastrado!"},
        {"select min(codigo) from origemvendas where descricao = :n",
         "select descricao from origemvendas order by descricao",
         "Origem da Venda não Cadastrado!"},
    };
    return table[int(registry)];
}

// A dd/MM/yyyy text comes back as yyyy/MM/dd; empty, malformed or impossible dates (day 31 in a
// 30-day month) give an empty string, which addRange reports as invalid.
QString sqlDate(const QString& typed)
{
    const QDate d = QDate::fromString(typed, QStringLiteral("dd/MM/yyyy"));
    return d.isValid() ? d.toString(QStringLiteral("yyyy/MM/dd")) : QString();
}

} // namespace

bool DateRange::complete() const
{
    return !isEmptyDateText(start) && !isEmptyDateText(end);
}

// Only the Seller registry has a second wording, chosen by pmeWording; every other registry uses
// its table message.
QString notRegisteredMessage(NamedRegistry registry, bool pmeWording)
{
    if (registry == NamedRegistry::Seller && pmeWording)
        return QStringLiteral("Vendedor não Cadastrado!");
    return QString::fromUtf8(info(registry).message);
}

// An empty optional means the name is not registered; an Error means the query itself failed.
Result<std::optional<int>> codeByName(Db& db, NamedRegistry registry, const QString& name)
{
    auto value = db.scalar(QString::fromLatin1(info(registry).lookup), {{QStringLiteral("n"), name}});
    if (!value)
        return value.error();
    if (value->isNull())
        return std::optional<int>();
    return std::optional<int>(value->toInt());
}

// Keeps the query's order while dropping empty names and repeats, so each name appears once in the
// list.
Result<QStringList> registryNames(Db& db, NamedRegistry registry)
{
    auto rows = db.select(QString::fromLatin1(info(registry).names));
    if (!rows)
        return rows.error();
    QStringList names;
    for (const Row& r : rows.value()) {
        const QString n = r.value(0).toString();
        if (!n.isEmpty() && !names.contains(n))
            names << n;
    }
    return names;
}

// A parameter whose key is already present replaces the earlier value, which is why addRange and
// addNamed number their keys.
void SqlFilter::add(const QString& condition, const Params& params)
{
    m_conditions << condition;
    for (auto it = params.begin(); it != params.end(); ++it)
        m_params.insert(it.key(), it.value());
}

// Three outcomes: false when either end is blank (no filter applied), an Error when a typed end
// does not parse, and true once the condition is added. With two parameters already held, p is
// "d2" and the condition reads "column between :d2a and :d2b".
Result<bool> SqlFilter::addRange(const QString& column, const DateRange& range)
{
    if (!range.complete())
        return false;
    const QString from = sqlDate(range.start);
    const QString to = sqlDate(range.end);
    if (from.isEmpty() || to.isEmpty())
        return Error{QStringLiteral("Data Inválida!"), range.start + QStringLiteral(" à ") + range.end};
    // The key counter is the parameter count, and each add grows that count, so successive ranges
    // get different prefixes.
    const QString p = QStringLiteral("d%1").arg(m_params.size());
    add(QStringLiteral("%1 between :%2a and :%2b").arg(column, p),
        {{p + QLatin1Char('a'), from}, {p + QLatin1Char('b'), to}});
    return true;
}

// A blank name applies no filter; an unknown one fails with the registry's message, carrying the
// typed name.
Result<bool> SqlFilter::addNamed(const QString& column, NamedRegistry registry, const QString& name,
                                 bool pmeWording)
{
    if (name.trimmed().isEmpty())
        return false;
    auto code = codeByName(m_db, registry, name);
    if (!code)
        return code.error();
    if (!code->has_value())
        return Error{notRegisteredMessage(registry, pmeWording), name};
    // With three parameters held, the condition is "column = :n3", bound to the found code.
    const QString p = QStringLiteral("n%1").arg(m_params.size());
    add(QStringLiteral("%1 = :%2").arg(column, p), {{p, **code}});
    return true;
}

// The title changes only when the range was applied and the label is non-null; an empty but
// non-null label still appends the range text.
Status SqlFilter::range(const QString& column, const DateRange& r, const QString& label)
{
    auto applied = addRange(column, r);
    if (!applied)
        return applied.error();
    if (*applied && !label.isNull())
        title += label + rangeText(r);
    return {};
}

Status SqlFilter::named(const QString& column, NamedRegistry registry, const QString& name,
                        const QString& label, bool pmeWording)
{
    auto applied = addNamed(column, registry, name, pmeWording);
    if (!applied)
        return applied.error();
    if (*applied && !label.isNull())
        title += label + name;
    return {};
}

// Changes only the title; no SQL condition is added.
void appendNamed(QString& title, const QString& name, const QString& label)
{
    if (!name.trimmed().isEmpty())
        title += label + name;
}

QString rangeText(const DateRange& range)
{
    return range.start + QStringLiteral(" à ") + range.end;
}

Rows tableRows(const QStringList& columns, const QList<QVariantList>& values)
{
    // The same shape readRows() gives a query's rows: a shared, lower-case column index.
    auto index = std::make_shared<QHash<QString, int>>();
    for (int i = 0; i < columns.size(); ++i)
        index->insert(columns[i].toLower(), i);
    std::shared_ptr<const QHash<QString, int>> shared = index;
    Rows rows;
    rows.columns = columns;
    rows.rows.reserve(values.size());
    for (const QVariantList& v : values)
        rows.rows.append(Row(shared, v));
    return rows;
}

// An unknown code gives an empty name.
QString goalLineName(const QString& code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("01"), QStringLiteral("PME")},
        {QStringLiteral("02"), QStringLiteral("INDIVIDUAL")},
        {QStringLiteral("03"), QStringLiteral("AUTO")},
        {QStringLiteral("04"), QStringLiteral("RE")},
        {QStringLiteral("05"), QStringLiteral("ADESÃO")},
        {QStringLiteral("06"), QStringLiteral("CONSÓRCIO")},
        {QStringLiteral("07"), QStringLiteral("VIDAS")},
        {QStringLiteral("08"), QStringLiteral("CARTÃO CREDITO")},
    };
    return names.value(code);
}

// Each item is the two-digit code, a hyphen and its name, for a list the user picks from.
QStringList goalLineItems()
{
    return {QStringLiteral("01-PME"),    QStringLiteral("02-INDIVIDUAL"),
            QStringLiteral("03-AUTO"),   QStringLiteral("04-RE"),
            QStringLiteral("05-ADESÃO"), QStringLiteral("06-CONSORCIO"),
            QStringLiteral("07-VIDAS"),  QStringLiteral("08-CARTÃO CREDITO")};
}

// Unlike goalLineName, an unknown code is returned as is, so a summary line always has a label.
QString summaryLineName(const QString& code)
{
    static const QHash<QString, QString> names = {
        {QStringLiteral("01"), QStringLiteral("PME")},
        {QStringLiteral("02"), QStringLiteral("INDIVIDUAL")},
        {QStringLiteral("03"), QStringLiteral("AUTOS")},
        {QStringLiteral("04"), QStringLiteral("RE")},
        {QStringLiteral("05"), QStringLiteral("ADESÃO")},
        {QStringLiteral("06"), QStringLiteral("CONSÓRCIO")},
        {QStringLiteral("07"), QStringLiteral("VIDAS")},
        {QStringLiteral("08"), QStringLiteral("CARTÃO DE CRÉDITO")},
    };
    return names.value(code, code);
}

} // namespace arvo
