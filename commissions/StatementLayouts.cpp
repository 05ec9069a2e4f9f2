/*
 * Stores commission statement layouts as rows of layoutsextrato, loads them back, checks them, and
 * picks one for an import. Every write and every JSON export first turns a LayoutDefinition into a
 * map of column name to value through layoutColumns. Every read, from the table or from a JSON
 * file, goes the other way through layoutFromColumns, so the coded tables and the member-pointer
 * tables below are the one place where column names and stored codes are defined. Saving, copying,
 * deleting and importing each run inside one Transaction, check the definition with layoutRefusal
 * or deletionRefusal, and write an audit row under kRoutine before committing. chooseLayout picks
 * the layout an import uses; recordLayoutUse then bumps the counter that deletionRefusal reads.
 */
#include "commissions/StatementLayouts.h"

#include "core/Audit.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <utility>

namespace arvo {

namespace {

// Routine name on every audit row this file writes; the Retorno rows counted in deletionRefusal
// come from elsewhere.
const QString kRoutine = QStringLiteral("LAYOUT EXTRATO");
// Largest column number layoutRefusal accepts. The column check admits 0 through this value, and
// required columns must also be at least 1.
constexpr int kMaxColumn = 16384;

// Pairs an enum or bool value with the text stored for it in the table and in the JSON file.
// textOf and valueOf search these arrays linearly in both directions.
template <typename T> struct Code
{
    T value;
    const char* text;
};

// Custom maps to the empty text, so a row whose regra is empty reads back as Custom. ruleNames
// lists the texts in this order, the empty one first.
const Code<LayoutId> kRules[] = {
    {LayoutId::Custom, ""},          {LayoutId::Qualicorp, "QUALICORP"},
    {LayoutId::Affix, "AFFIX"},      {LayoutId::Unihosp, "UNIHOSP"},
    {LayoutId::HumanaNew, "HUMANA"}, {LayoutId::HumanaOld, "HUMANA ANTIGO"},
    {LayoutId::Geap, "GEAP"},        {LayoutId::SulAmerica, "SUL AMERICA"},
    {LayoutId::Hapvida, "HAPVIDA"},  {LayoutId::Medplan, "MEDPLAN"},
    {LayoutId::MultiInsurer, "ADMS"},
};
// One-letter origem codes. MultiInsurer rows skip the source check in layoutRefusal and
// layoutsFor.
const Code<LayoutOrigin> kOrigins[] = {{LayoutOrigin::Insurer, "S"},
                                       {LayoutOrigin::Administrator, "A"},
                                       {LayoutOrigin::MultiInsurer, "M"}};
const Code<ProposalMatch> kMatches[] = {
    {ProposalMatch::AdministratorProposal, "ADM_PROPOSTA"},
    {ProposalMatch::InsurerContract, "CONTRATO"},
    {ProposalMatch::InsurerProposalOrContract, "PROPOSTA_CONTRATO"},
    {ProposalMatch::InsurerPrefix, "PREFIXO"},
    {ProposalMatch::AnyInsurerProposal, "PROPOSTA"},
};
const Code<ReceivableMode> kModes[] = {{ReceivableMode::Replace, "R"},
                                       {ReceivableMode::Settle, "B"}};
const Code<ReceivableKey> kReceivableKeys[] = {
    {ReceivableKey::Doc, "DOC"},
    {ReceivableKey::Nf, "NF"},
    {ReceivableKey::DocOrNf, "DOC_NF"},
    {ReceivableKey::NfForPmeElseDoc, "NF_PME"},
};
// agrupamento "C" sets groupByKeyOnly and "P" clears it.
const Code<bool> kGrouping[] = {{false, "P"}, {true, "C"}};
// "S" and "N" for every yes/no column. valueOf takes only these exact upper-case letters, after
// coded has trimmed the cell.
const Code<bool> kFlags[] = {{false, "N"}, {true, "S"}};

// First entry whose value matches wins. A value missing from the array gives a null QString, which
// layoutColumns then stores as empty text.
template <typename T, std::size_t N> QString textOf(const Code<T> (&codes)[N], T value)
{
    for (const Code<T>& c : codes) {
        if (c.value == value)
            return QString::fromLatin1(c.text);
    }
    return {};
}

// Exact, case-sensitive match, so "s" is not a flag. nullopt makes coded report the column through
// badValue.
template <typename T, std::size_t N>
std::optional<T> valueOf(const Code<T> (&codes)[N], const QString& text)
{
    for (const Code<T>& c : codes) {
        if (text == QLatin1String(c.text))
            return c.value;
    }
    return std::nullopt;
}

QString flag(bool b)
{
    return textOf(kFlags, b);
}

// {12, 13} gives "12,13"; an empty list gives an empty text.
QString joinColumns(const QList<int>& columns)
{
    QStringList parts;
    for (int c : columns)
        parts << QString::number(c);
    return parts.join(QLatin1Char(','));
}

// Empty parts are dropped and each part is trimmed. "12, ,13" gives {12, 13}, and an empty text
// gives an empty list, which layoutRefusal refuses later. A single part that is not an integer,
// such as "12a", fails the whole text.
std::optional<QList<int>> splitColumns(const QString& text)
{
    QList<int> out;
    for (const QString& part : text.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        bool ok = false;
        const int c = part.trimmed().toInt(&ok);
        if (!ok)
            return std::nullopt;
        out << c;
    }
    return out;
}

// The integer columns, in the order the screen and the file show them.
struct IntColumn
{
    // Column name, the same in layoutsextrato and in the JSON objects.
    const char* name;
    // The StatementLayout member that the column is read into and written from.
    int StatementLayout::*field;
};
// layoutColumns and layoutFromColumns both walk this table, so a member added here is written and
// parsed in both directions. It must also be added to kSelect to be read back from the table.
// colchavepme belongs to LayoutDefinition and is handled apart.
const IntColumn kIntColumns[] = {
    {"linhainicial", &StatementLayout::firstRow},
    {"colchave", &StatementLayout::keyColumn},
    {"coldata", &StatementLayout::dateColumn},
    {"colnome", &StatementLayout::nameColumn},
    {"colparcela", &StatementLayout::installmentColumn},
    {"colpago", &StatementLayout::paidColumn},
    {"chaveinicio", &StatementLayout::keyStart},
    {"chavetamanho", &StatementLayout::keyLength},
    {"tamanhogrupo", &StatementLayout::groupKeyLength},
    {"parcmaxpme", &StatementLayout::lastRatedInstallmentPme},
    {"parcmax", &StatementLayout::lastRatedInstallment},
};
// Like IntColumn, but for bool members stored as "S"/"N" through kFlags.
struct FlagColumn
{
    const char* name;
    bool StatementLayout::*field;
};
// Flag columns parsed through coded: an absent one keeps its default, and a text other than S or N
// refuses the whole definition.
const FlagColumn kFlagColumns[] = {
    {"datainteira", &StatementLayout::wholeDateText},
    {"chaveespaco", &StatementLayout::keyBeforeBlank},
    {"chavetrim", &StatementLayout::keyTrim},
    {"somentepagas", &StatementLayout::onlyPaidLines},
    {"ignorabasezero", &StatementLayout::skipZeroBase},
    {"creditoseguradora", &StatementLayout::creditCheckByInsurer},
    {"taxapositiva", &StatementLayout::positiveRateOnly},
};

// Quotes at most the first 40 characters of the offending value and leaves the error's detail
// empty.
Error badValue(const QString& column, const QVariant& value)
{
    return Error{QStringLiteral("Valor inválido na coluna %1 do layout: \"%2\".")
                     .arg(column, value.toString().left(40)),
                 {}};
}

// The trailing space lets callers append WHERE or ORDER BY directly. Besides the columns
// layoutColumns writes, it reads codigo and importacoes, which fromRow sets by hand.
const char* kSelect = "SELECT codigo, nome, origem, fonte, fonteinicio, antigo, historico, "
                      "linhainicial, colchave, colchavepme, coldata, datainteira, colnome, "
                      "colparcela, colbase, colpago, chaveespaco, chaveprefixo, chaveinicio, "
                      "chavetamanho, chavetrim, marcador, somentepagas, ignorabasezero, "
                      "agrupamento, tamanhogrupo, busca, creditoseguradora, modo, chavereceber, "
                      "parcmaxpme, parcmax, taxapositiva, regra, importacoes FROM layoutsextrato ";

// Parses a table row with the same code as a JSON object. codigo and importacoes are in the map,
// but layoutFromColumns ignores them, so they are copied in afterwards.
Result<LayoutDefinition> fromRow(const Row& row, const QStringList& columns)
{
    QVariantMap map;
    for (const QString& c : columns)
        map.insert(c, row.value(c));
    auto def = layoutFromColumns(map);
    if (!def)
        return def.error();
    def->layout.code = row.value(QStringLiteral("codigo")).toInt();
    def->imports = row.value(QStringLiteral("importacoes")).toInt();
    return def;
}

// One row that fails to parse fails the whole list, so one malformed row blocks listing, choosing
// and finding.
Result<QList<LayoutDefinition>> selectLayouts(Db& db, const QString& where, const Params& params)
{
    auto rows = db.select(QString::fromLatin1(kSelect) + where, params);
    if (!rows)
        return rows.error();
    QList<LayoutDefinition> out;
    for (const Row& r : *rows) {
        auto def = fromRow(r, rows->columns);
        if (!def)
            return def.error();
        out << *def;
    }
    return out;
}

// favorecido carries the layout code. After insertRow the new code is already in def, so an
// insert's audit row names the new code.
AuditEntry auditEntry(const QString& user, const QString& operation, const LayoutDefinition& def,
                      const QString& obs)
{
    AuditEntry e;
    e.stamp = AuditStamp::now();
    e.operador = user;
    e.rotina = kRoutine;
    e.operacao = operation;
    e.historico = def.layout.name;
    e.favorecido = def.layout.code;
    e.obs = obs;
    return e;
}

/// "colchave 1>3; colbase 12>12,13": what a change altered, for its audit row.
QString changedColumns(const LayoutDefinition& before, const LayoutDefinition& after)
{
    // Compares the text forms of every column, using the same maps written to the table. For
    // example, keyColumn going from 1 to 3 yields "colchave 1>3". codigo and importacoes are not
    // in the maps, so they never show up here.
    const QVariantMap a = layoutColumns(before);
    const QVariantMap b = layoutColumns(after);
    QStringList parts;
    for (auto it = b.cbegin(); it != b.cend(); ++it) {
        const QString old = a.value(it.key()).toString();
        if (old != it.value().toString())
            parts << QStringLiteral("%1 %2>%3").arg(it.key(), old, it.value().toString());
    }
    return parts.isEmpty() ? QStringLiteral("SEM ALTERAÇÃO") : parts.join(QStringLiteral("; "));
}

// The column list comes from layoutColumns, so codigo and importacoes are not written. The new
// code is read back with lastInsertId, and the in-memory counter is set to 0.
Status insertRow(Db& db, LayoutDefinition& def)
{
    const QVariantMap columns = layoutColumns(def);
    QStringList names;
    QStringList binds;
    Params params;
    // Names, binds and params are built in one pass, so the column list and the value list stay in
    // the same order.
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        names << it.key();
        binds << QLatin1Char(':') + it.key();
        params.insert(it.key(), it.value());
    }
    auto r = db.exec(QStringLiteral("INSERT INTO layoutsextrato (%1) VALUES (%2)")
                         .arg(names.join(QStringLiteral(", ")), binds.join(QStringLiteral(", "))),
                     params);
    if (!r)
        return r.error();
    auto id = db.lastInsertId();
    if (!id)
        return id.error();
    def.layout.code = int(*id);
    def.imports = 0;
    return {};
}

// The key is bound as codigo_ so it cannot clash with a column bind. importacoes is not among the
// columns, so an update never touches the stored use count.
Status updateRow(Db& db, const LayoutDefinition& def)
{
    const QVariantMap columns = layoutColumns(def);
    QStringList sets;
    Params params;
    for (auto it = columns.cbegin(); it != columns.cend(); ++it) {
        sets << QStringLiteral("%1 = :%1").arg(it.key());
        params.insert(it.key(), it.value());
    }
    params.insert(QStringLiteral("codigo_"), def.layout.code);
    auto r = db.exec(QStringLiteral("UPDATE layoutsextrato SET %1 WHERE codigo = :codigo_")
                         .arg(sets.join(QStringLiteral(", "))),
                     params);
    if (!r)
        return r.error();
    return {};
}

// A database failure comes back as the outer error. A missing row comes back as an empty optional.
Result<std::optional<LayoutDefinition>> byCode(Db& db, int code)
{
    auto found = selectLayouts(db, QStringLiteral("WHERE codigo = :c"), {{QStringLiteral("c"), code}});
    if (!found)
        return found.error();
    if (found->isEmpty())
        return std::optional<LayoutDefinition>();
    return std::optional<LayoutDefinition>(found->first());
}

// An Error carrying only a message for the user, unlike database failures, which carry the
// driver's detail.
Error refusedWith(const QString& text)
{
    return Error{text, {}};
}

} // namespace

// For a PME import, the PME key column replaces keyColumn only when it is above 0; otherwise the
// regular key column stays.
StatementLayout statementLayout(const LayoutDefinition& definition, bool pme)
{
    StatementLayout l = definition.layout;
    if (pme && definition.pmeKeyColumn > 0)
        l.keyColumn = definition.pmeKeyColumn;
    return l;
}

QString ruleName(LayoutId id)
{
    return textOf(kRules, id);
}

std::optional<LayoutId> ruleFromName(const QString& name)
{
    return valueOf(kRules, name);
}

// The empty text of Custom comes first, in kRules order.
QStringList ruleNames()
{
    QStringList out;
    for (const auto& c : kRules)
        out << QString::fromLatin1(c.text);
    return out;
}

// Builds the map written to the table and to JSON: texts, ints, "S"/"N" flags and coded enums. It
// carries neither codigo nor importacoes.
QVariantMap layoutColumns(const LayoutDefinition& def)
{
    const StatementLayout& l = def.layout;
    QVariantMap m;
    m.insert(QStringLiteral("nome"), l.name);
    m.insert(QStringLiteral("origem"), textOf(kOrigins, def.origin));
    m.insert(QStringLiteral("fonte"), def.source);
    m.insert(QStringLiteral("fonteinicio"), flag(def.sourcePrefix));
    m.insert(QStringLiteral("antigo"), flag(def.oldLayout));
    m.insert(QStringLiteral("historico"), l.auditName);
    m.insert(QStringLiteral("colchavepme"), def.pmeKeyColumn);
    for (const IntColumn& c : kIntColumns)
        m.insert(QString::fromLatin1(c.name), l.*c.field);
    for (const FlagColumn& c : kFlagColumns)
        m.insert(QString::fromLatin1(c.name), flag(l.*c.field));
    m.insert(QStringLiteral("colbase"), joinColumns(l.baseColumns));
    m.insert(QStringLiteral("chaveprefixo"), l.keyPrefix);
    m.insert(QStringLiteral("marcador"), l.lineMarker);
    m.insert(QStringLiteral("agrupamento"), textOf(kGrouping, l.groupByKeyOnly));
    m.insert(QStringLiteral("busca"), textOf(kMatches, l.match));
    m.insert(QStringLiteral("modo"), textOf(kModes, l.mode));
    m.insert(QStringLiteral("chavereceber"), textOf(kReceivableKeys, l.receivableKey));
    m.insert(QStringLiteral("regra"), ruleName(l.id));
    // The text columns are NOT NULL: an absent text is stored empty.
    for (auto it = m.begin(); it != m.end(); ++it) {
        // Only null strings are replaced. That covers a textOf miss and a name never set; an
        // already empty string passes unchanged.
        if (it->typeId() == QMetaType::QString && it->toString().isNull())
            *it = QStringLiteral("");
    }
    return m;
}

// Starts from a default LayoutDefinition. Coded and integer columns missing from the map keep
// their defaults, while missing text columns come out empty. The first column with a bad value
// refuses the whole definition.
Result<LayoutDefinition> layoutFromColumns(const QVariantMap& m)
{
    LayoutDefinition def;
    StatementLayout& l = def.layout;
    const LayoutDefinition defaults;
    // An absent column gives an empty text, because an invalid QVariant converts to an empty
    // string.
    auto text = [&](const char* name) { return m.value(QString::fromLatin1(name)).toString(); };
    // A column the map lacks keeps its default (a file from an older version).
    auto coded = [&]<typename T, std::size_t N>(const char* name, const Code<T>(&codes)[N],
                                                T& field) -> Status {
        const QString column = QString::fromLatin1(name);
        if (!m.contains(column))
            return {};
        // The cell is trimmed before lookup, so " S " reads as true, but a lower-case "s" is
        // refused.
        const auto v = valueOf(codes, m.value(column).toString().trimmed());
        if (!v)
            return badValue(column, m.value(column));
        field = *v;
        return {};
    };
    l.name = text("nome").trimmed();
    def.source = text("fonte").trimmed();
    l.auditName = text("historico").trimmed();
    // The prefix and the marker are not trimmed, so surrounding blanks become part of them.
    l.keyPrefix = text("chaveprefixo");
    l.lineMarker = text("marcador");
    // An absent column is skipped. A present one that does not convert to an integer, such as
    // "abc", refuses the definition.
    for (const IntColumn& c : kIntColumns) {
        const QString column = QString::fromLatin1(c.name);
        if (!m.contains(column))
            continue;
        bool ok = false;
        l.*c.field = m.value(column).toInt(&ok);
        if (!ok)
            return badValue(column, m.value(column));
    }
    if (m.contains(QStringLiteral("colchavepme"))) {
        bool ok = false;
        def.pmeKeyColumn = m.value(QStringLiteral("colchavepme")).toInt(&ok);
        if (!ok)
            return badValue(QStringLiteral("colchavepme"), m.value(QStringLiteral("colchavepme")));
    }
    for (const FlagColumn& c : kFlagColumns) {
        if (auto st = coded(c.name, kFlags, l.*c.field); !st)
            return st.error();
    }
    // Pointers to def's own members, so coded writes the parsed flag straight into them.
    for (auto [name, field] : {std::pair{"fonteinicio", &def.sourcePrefix},
                               std::pair{"antigo", &def.oldLayout}}) {
        if (auto st = coded(name, kFlags, *field); !st)
            return st.error();
    }
    // An absent colbase yields an empty list, which passes here and is refused by layoutRefusal.
    const auto bases = splitColumns(text("colbase"));
    if (!bases)
        return badValue(QStringLiteral("colbase"), m.value(QStringLiteral("colbase")));
    l.baseColumns = *bases;
    // Every coded call in the list runs before the loop checks any of them. The error reported is
    // the first failure in list order.
    for (const Status& st : {coded("origem", kOrigins, def.origin),
                             coded("agrupamento", kGrouping, l.groupByKeyOnly),
                             coded("busca", kMatches, l.match), coded("modo", kModes, l.mode),
                             coded("chavereceber", kReceivableKeys, l.receivableKey),
                             coded("regra", kRules, l.id)}) {
        if (!st)
            return st.error();
    }
    // Without a regra column the layout is Custom, not the struct's default id. An empty regra
    // also reads as Custom through kRules.
    if (!m.contains(QStringLiteral("regra")))
        l.id = LayoutId::Custom;
    return def;
}

Result<QList<LayoutDefinition>> listLayouts(Db& db)
{
    return selectLayouts(db, QStringLiteral("ORDER BY nome"), {});
}

// Exact match on the name as passed; no trimming happens here.
Result<std::optional<LayoutDefinition>> findLayout(Db& db, const QString& name)
{
    auto found = selectLayouts(db, QStringLiteral("WHERE nome = :n"), {{QStringLiteral("n"), name}});
    if (!found)
        return found.error();
    if (found->isEmpty())
        return std::optional<LayoutDefinition>();
    return std::optional<LayoutDefinition>(found->first());
}

// Returns the message for the first rule broken, in the order written, or an empty text when every
// rule holds. Only the last check touches the database, so only it can give an Error.
Result<QString> layoutRefusal(Db& db, const LayoutDefinition& def)
{
    const StatementLayout& l = def.layout;
    // Shared range for columns, 0 meaning "none". Required columns are additionally checked to be
    // at least 1; the PME key column may stay 0.
    auto column = [](int c) { return c >= 0 && c <= kMaxColumn; };
    if (l.name.isEmpty())
        return QStringLiteral("Informe o nome do layout.");
    if (l.name.size() > 40)
        return QStringLiteral("O nome do layout tem no máximo 40 caracteres.");
    if (l.auditName.isEmpty() || l.auditName.size() > 40)
        return QStringLiteral("Informe o texto da auditoria do layout (até 40 caracteres).");
    if (def.origin != LayoutOrigin::MultiInsurer && def.source.isEmpty())
        return QStringLiteral("Informe a seguradora ou administradora a que o layout se aplica.");
    if (def.source.size() > 60)
        return QStringLiteral("O nome da seguradora ou administradora tem no máximo 60 caracteres.");
    // The first row must lie in 1 through 1000000.
    if (l.firstRow < 1 || l.firstRow > 1000000)
        return QStringLiteral("A primeira linha de dados deve ser 1 ou mais.");
    if (l.keyColumn < 1 || !column(l.keyColumn) || !column(def.pmeKeyColumn))
        return QStringLiteral("Informe a coluna da chave (1 ou mais).");
    if (l.installmentColumn < 1 || !column(l.installmentColumn))
        return QStringLiteral("Informe a coluna da parcela (1 ou mais).");
    if (l.paidColumn < 1 || !column(l.paidColumn))
        return QStringLiteral("Informe a coluna do valor pago (1 ou mais).");
    if (l.baseColumns.isEmpty())
        return QStringLiteral("Informe a coluna do valor base (uma ou mais, separadas por vírgula).");
    for (int c : l.baseColumns) {
        if (c < 1 || !column(c))
            return QStringLiteral("As colunas do valor base devem ser 1 ou mais.");
    }
    if (!column(l.dateColumn) || !column(l.nameColumn))
        return QStringLiteral("As colunas da data e do nome devem ser 0 (sem coluna) ou mais.");
    // This message also covers a key prefix longer than 20 characters and a line marker longer
    // than 30.
    if (l.keyStart < 1 || l.keyLength < 0 || l.keyPrefix.size() > 20 || l.lineMarker.size() > 30)
        return QStringLiteral("A limpeza da chave começa no caractere 1 ou depois, com tamanho 0 "
                              "(até o fim) ou mais.");
    if (l.groupKeyLength < 0 || l.groupKeyLength > 20)
        return QStringLiteral("O tamanho da chave no agrupamento vai de 0 (chave inteira) a 20.");
    if (l.lastRatedInstallmentPme < 0 || l.lastRatedInstallmentPme > 6 ||
        l.lastRatedInstallment < 0 || l.lastRatedInstallment > 6)
        return QStringLiteral("A última parcela comissionada vai de 0 a 6.");
    // The route decides which code the proposal is looked up with.
    const bool adm = l.match == ProposalMatch::AdministratorProposal;
    const bool any = l.match == ProposalMatch::AnyInsurerProposal;
    // Allowed pairs: an Administrator layout uses AdministratorProposal or AnyInsurerProposal; an
    // Insurer layout uses anything but AdministratorProposal; a MultiInsurer layout uses only
    // AnyInsurerProposal.
    if (def.origin == LayoutOrigin::Administrator && !adm && !any)
        return QStringLiteral("Um layout de administradora busca a proposta pela administradora "
                              "ou só pelo número da proposta.");
    if (def.origin == LayoutOrigin::Insurer && adm)
        return QStringLiteral("Um layout de seguradora não busca a proposta pela administradora.");
    if (def.origin == LayoutOrigin::MultiInsurer && !any)
        return QStringLiteral("A planilha de várias seguradoras busca a proposta só pelo número "
                              "da proposta.");
    // codigo <> :c leaves out the row being edited, so saving a layout under its unchanged name
    // passes.
    auto taken = db.scalar(QStringLiteral("SELECT COUNT(*) FROM layoutsextrato WHERE nome = :n AND "
                                          "codigo <> :c"),
                           {{QStringLiteral("n"), l.name}, {QStringLiteral("c"), l.code}});
    if (!taken)
        return taken.error();
    if (taken->toInt() > 0)
        return QStringLiteral("Já existe um layout com o nome %1.").arg(l.name);
    return QString();
}

// Refuses deletion when either the stored counter or past audit rows show the layout was used.
Result<QString> deletionRefusal(Db& db, const LayoutDefinition& def)
{
    const QString used = QStringLiteral("O layout %1 já foi usado em importações e não pode ser "
                                        "excluído.")
                             .arg(def.layout.name);
    // The counter is read from the table, not from def, so uses counted after def was loaded are
    // seen too.
    auto stored = db.scalar(QStringLiteral("SELECT importacoes FROM layoutsextrato WHERE codigo = :c"),
                            {{QStringLiteral("c"), def.layout.code}});
    if (!stored)
        return stored.error();
    if (stored->toInt() > 0)
        return used;
    // Imports made before layouts were counted left only their audit row.
    auto audited = db.scalar(QStringLiteral("SELECT COUNT(*) FROM rastro WHERE rotina = 'Retorno' "
                                            "AND operacao = 'I' AND historico = :h"),
                             {{QStringLiteral("h"), QStringLiteral("Baixar ") + def.layout.auditName}});
    if (!audited)
        return audited.error();
    // The lookup uses the current auditName. Imports audited under an earlier audit text are not
    // found by this count.
    if (audited->toInt() > 0)
        return used;
    return QString();
}

// Code 0 inserts and any other code updates. The refusal check, the write and the audit row share
// one transaction, so the duplicate-name count is made inside the same transaction as the write.
Result<LayoutDefinition> saveLayout(Db& db, const LayoutDefinition& definition, const QString& user)
{
    LayoutDefinition def = definition;
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto refusal = layoutRefusal(db, def);
    if (!refusal)
        return refusal.error();
    if (!refusal->isEmpty())
        return refusedWith(*refusal);
    QString operation = QStringLiteral("I");
    QString obs = QStringLiteral("NOVO LAYOUT");
    if (def.layout.code == 0) {
        if (auto st = insertRow(db, def); !st)
            return st.error();
    } else {
        // The stored row is read to build the change list and to keep the counter. A row deleted
        // in the meantime is refused instead of being updated blindly.
        auto before = byCode(db, def.layout.code);
        if (!before)
            return before.error();
        if (!before->has_value())
            return refusedWith(QStringLiteral("O layout %1 não existe mais.").arg(def.layout.name));
        operation = QStringLiteral("A");
        obs = changedColumns(**before, def);
        // updateRow never writes importacoes, so this only makes the returned definition carry the
        // stored count instead of the caller's.
        def.imports = (*before)->imports;
        if (auto st = updateRow(db, def); !st)
            return st.error();
    }
    if (auto st = writeAudit(db, auditEntry(user, operation, def, obs)); !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return def;
}

// The source is looked up by exact name before the transaction opens. The copy gets code 0, the
// trimmed new name, and an audit text cut to 40 characters to fit layoutRefusal's limit. An empty
// new name is refused there.
Result<LayoutDefinition> copyLayout(Db& db, const QString& from, const QString& name,
                                    const QString& user)
{
    auto source = findLayout(db, from);
    if (!source)
        return source.error();
    if (!source->has_value())
        return refusedWith(QStringLiteral("O layout %1 não existe.").arg(from));
    LayoutDefinition def = **source;
    def.layout.code = 0;
    def.layout.name = name.trimmed();
    def.layout.auditName = def.layout.name.left(40);
    def.imports = 0;
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    auto refusal = layoutRefusal(db, def);
    if (!refusal)
        return refusal.error();
    if (!refusal->isEmpty())
        return refusedWith(*refusal);
    if (auto st = insertRow(db, def); !st)
        return st.error();
    if (auto st = writeAudit(db, auditEntry(user, QStringLiteral("I"), def,
                                            QStringLiteral("CÓPIA DE ") + from));
        !st)
        return st.error();
    if (auto st = tx.commit(); !st)
        return st.error();
    return def;
}

// Runs its lookup, checks, delete and audit in one transaction. The audit row uses the definition
// read before the delete.
Status deleteLayout(Db& db, const QString& name, const QString& user)
{
    Transaction tx(db);
    if (!tx.started())
        return tx.started();
    // The row is locked so that an import starting now either counts before or waits.
    auto found = selectLayouts(db, QStringLiteral("WHERE nome = :n FOR UPDATE"),
                               {{QStringLiteral("n"), name}});
    if (!found)
        return found.error();
    if (found->isEmpty())
        return refusedWith(QStringLiteral("O layout %1 não existe.").arg(name));
    // Taken from the locked row, so the counter deletionRefusal reads cannot change under it.
    const LayoutDefinition def = found->first();
    auto refusal = deletionRefusal(db, def);
    if (!refusal)
        return refusal.error();
    if (!refusal->isEmpty())
        return refusedWith(*refusal);
    if (auto r = db.exec(QStringLiteral("DELETE FROM layoutsextrato WHERE codigo = :c"),
                         {{QStringLiteral("c"), def.layout.code}});
        !r)
        return r.error();
    if (auto st = writeAudit(db, auditEntry(user, QStringLiteral("E"), def,
                                            QStringLiteral("LAYOUT EXCLUÍDO")));
        !st)
        return st;
    return tx.commit();
}

// Layouts with code 0 or less, such as those built by layoutById, are not counted. The update runs
// in whatever transaction the caller holds.
Status recordLayoutUse(Db& db, const StatementLayout& layout)
{
    if (layout.code <= 0)
        return {};
    auto r = db.exec(QStringLiteral("UPDATE layoutsextrato SET importacoes = importacoes + 1 WHERE "
                                    "codigo = :c"),
                     {{QStringLiteral("c"), layout.code}});
    if (!r)
        return r.error();
    return {};
}

// Rows of the origin are taken in code order. A row applies on an exact source match, or on a
// prefix match when sourcePrefix is set: source "ABC SAUDE" matches a stored "ABC" with the prefix
// flag. MultiInsurer rows apply whatever the source.
Result<QList<LayoutDefinition>> layoutsFor(Db& db, LayoutOrigin origin, const QString& source,
                                           bool newLayout)
{
    auto all = selectLayouts(db, QStringLiteral("WHERE origem = :o ORDER BY codigo"),
                             {{QStringLiteral("o"), textOf(kOrigins, origin)}});
    if (!all)
        return all.error();
    QList<LayoutDefinition> out;
    for (const LayoutDefinition& d : *all) {
        const bool applies = origin == LayoutOrigin::MultiInsurer ||
                             (d.sourcePrefix ? source.startsWith(d.source) : source == d.source);
        if (applies)
            out << d;
    }
    // The default first: the earliest whose "old layout" answers the check box.
    for (qsizetype i = 0; i < out.size(); ++i) {
        // When newLayout is true, the first row with oldLayout false moves to the front, and the
        // rest keep code order. When none matches, the order stays unchanged.
        if (out[i].oldLayout == !newLayout) {
            out.move(i, 0);
            break;
        }
    }
    return out;
}

// Database failures come back as the Result's error. A layout that cannot be used comes back in
// choice.refusal, with choice.layout left unset.
Result<LayoutChoice> chooseLayout(Db& db, LayoutOrigin origin, const QString& source,
                                  const QString& name, bool newLayout, bool pme)
{
    auto layouts = layoutsFor(db, origin, source, newLayout);
    if (!layouts)
        return layouts.error();
    LayoutChoice choice;
    if (layouts->isEmpty()) {
        choice.refusal =
            origin == LayoutOrigin::Administrator
                ? QStringLiteral("Não há layout de extrato para a administradora %1; nada foi "
                                 "importado.")
                      .arg(source)
            : origin == LayoutOrigin::Insurer
                ? QStringLiteral("Não há layout de extrato para a seguradora %1; nada foi "
                                 "importado.")
                      .arg(source)
                : QStringLiteral("Não há layout de extrato para a planilha de várias "
                                 "seguradoras; nada foi importado.");
        return choice;
    }
    // A blank name means the default that layoutsFor placed first.
    if (name.trimmed().isEmpty()) {
        choice.layout = statementLayout(layouts->first(), pme);
        return choice;
    }
    for (const LayoutDefinition& d : *layouts) {
        // The requested name is trimmed and matched exactly, and only among the layouts that apply
        // to this origin and source.
        if (d.layout.name == name.trimmed()) {
            choice.layout = statementLayout(d, pme);
            return choice;
        }
    }
    choice.refusal = QStringLiteral("O layout %1 não se aplica a este extrato.").arg(name.trimmed());
    return choice;
}

// Exports in name order with the same maps that are written to the table, so the file carries
// neither codigo nor importacoes.
Result<QByteArray> layoutsJson(Db& db)
{
    auto layouts = listLayouts(db);
    if (!layouts)
        return layouts.error();
    QJsonArray list;
    for (const LayoutDefinition& d : *layouts)
        list.append(QJsonObject::fromVariantMap(layoutColumns(d)));
    QJsonObject doc;
    doc.insert(QStringLiteral("layoutsextrato"), list);
    return QJsonDocument(doc).toJson(QJsonDocument::Indented);
}

// Works in two phases. First every object is parsed and checked for duplicate names, before any
// transaction opens. Then, in one transaction, each layout is updated by name or inserted. Any
// refusal or error stops before commit, and the refusal message says nothing was imported.
Result<LayoutImportOutcome> importLayoutsJson(Db& db, const QByteArray& json, const QString& user,
                                              const QString& fileName)
{
    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(json, &parseError);
    const QJsonValue list = doc.object().value(QStringLiteral("layoutsextrato"));
    // A document that fails to parse, or whose top level is not an object, yields an empty object.
    // The list value is then not an array, so both cases end here.
    if (doc.isNull() || !list.isArray())
        return Error{QStringLiteral("O arquivo %1 não é uma lista de layouts de extrato.").arg(fileName),
                     parseError.errorString()};
    QList<LayoutDefinition> incoming;
    for (const QJsonValue& v : list.toArray()) {
        if (!v.isObject())
            return Error{QStringLiteral("O arquivo %1 não é uma lista de layouts de extrato.")
                             .arg(fileName),
                         {}};
        auto def = layoutFromColumns(v.toObject().toVariantMap());
        if (!def)
            return def.error();
        // Names are compared after layoutFromColumns has trimmed them, so "A" and " A" count as
        // the same layout.
        for (const LayoutDefinition& other : incoming) {
            if (other.layout.name == def->layout.name)
                return Error{QStringLiteral("O arquivo %1 traz duas vezes o layout %2.")
                                 .arg(fileName, def->layout.name),
                             {}};
        }
        incoming << *def;
    }

    LayoutImportOutcome out;
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    for (LayoutDefinition& def : incoming) {
        auto existing = findLayout(db, def.layout.name);
        if (!existing)
            return existing.error();
        // The file carries no codigo. Taking the existing row's code makes layoutRefusal skip that
        // row in its name check and makes updateRow target it.
        def.layout.code = existing->has_value() ? (*existing)->layout.code : 0;
        auto refusal = layoutRefusal(db, def);
        if (!refusal)
            return refusal.error();
        if (!refusal->isEmpty())
            return refusedWith(QStringLiteral("Layout %1: %2 Nada foi importado.")
                                   .arg(def.layout.name, *refusal));
        QString obs = QStringLiteral("IMPORTADO DE ") + fileName;
        // An updated layout's audit records its changed columns; a new one records the file it
        // came from.
        if (existing->has_value()) {
            obs = changedColumns(**existing, def);
            if (auto st = updateRow(db, def); !st)
                return st.error();
            ++out.changed;
        } else {
            if (auto st = insertRow(db, def); !st)
                return st.error();
            ++out.created;
        }
        if (auto st = writeAudit(db, auditEntry(user, existing->has_value() ? QStringLiteral("A")
                                                                             : QStringLiteral("I"),
                                                def, obs));
            !st)
            return st.error();
    }
    if (auto st = tx.commit(); !st)
        return st.error();
    return out;
}

} // namespace arvo
