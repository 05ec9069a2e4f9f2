/*
 * Imports proposal and seller spreadsheets into the database, and counts matching rows of one more
 * sheet. importPmeProposals and importPlatform each work inside one Transaction and commit it only
 * when the run is not a dry run. PME proposals and platform sellers are written one row at a time
 * through writeRow, so a bad row is undone and recorded as skipped while the rest go on. Platform
 * proposals are gathered into chunks whose database look-ups are batched into single UNION ALL
 * queries. codeOf and LookupCache turn names into registry codes, and the cache queries each
 * distinct key once per run.
 */
#include "production/ProductionImports.h"

#include "core/InputHelpers.h"
#include "production/ProposalCommon.h"

#include <QHash>
#include <QSet>

namespace arvo {

namespace {

/// A money cell: 0 when empty; nothing when it holds text that is not an amount.
std::optional<double> amountCell(const Sheet& sheet, int r, int c)
{
    // An empty cell counts as zero rather than as an error. A numeric cell is taken as it is, and
    // only text goes through parsing.
    if (sheet.isEmpty(r, c))
        return 0.0;
    if (sheet.kind(r, c) == Sheet::Kind::Number)
        return sheet.number(r, c);
    // The currency sign and every space are stripped first, so "R$ 1 234,50" reaches moneyFromText
    // as "1234,50". Text left empty after stripping, such as "R$", is also zero.
    QString text = sheet.text(r, c).trimmed();
    text.remove(QStringLiteral("R$")).remove(QLatin1Char(' '));
    if (text.isEmpty())
        return 0.0;
    auto value = moneyFromText(text);
    if (!value)
        return std::nullopt;
    return *value;
}

/// A whole-number cell: 0 when empty; nothing when it is not a whole number.
std::optional<int> integerCell(const Sheet& sheet, int r, int c)
{
    if (sheet.isEmpty(r, c))
        return 0;
    bool ok = false;
    const double value = sheet.kind(r, c) == Sheet::Kind::Number
                             ? sheet.number(r, c)
                             : sheet.text(r, c).trimmed().toDouble(&ok);
    if (sheet.kind(r, c) == Sheet::Kind::Number)
        ok = true;
    if (!ok || value != double(qint64(value)) || value < 0 || value > 1e6)
        return std::nullopt;
    return int(value);
}

/// A CPF or CNPJ cell as `width` digits with leading zeros; empty when the cell holds no digits
/// or only zeros (a missing document, never one shared by every row without it).
QString documentCell(const Sheet& sheet, int r, int c, int width)
{
    // Example with width 11: "123.456.789-0" gives "1234567890", which is padded to "01234567890".
    // "000.000.000-00" has no non-zero digit and gives an empty string. Twelve or more digits also
    // give an empty string.
    const QString digits = digitsOnly(sheet.text(r, c));
    bool nonZero = false;
    for (QChar ch : digits)
        nonZero = nonZero || ch != QLatin1Char('0');
    if (!nonZero || digits.size() > width)
        return {};
    return digits.rightJustified(width, QLatin1Char('0'));
}

// Binds `value` as :v in `sql`. A NULL result, such as MIN(codigo) over no matching rows, becomes
// an empty optional, and a database error is passed on as it is.
Result<std::optional<int>> codeOf(Db& db, const QString& sql, const QString& value)
{
    auto v = db.scalar(sql, {{QStringLiteral("v"), value}});
    if (!v)
        return v.error();
    if (v->isNull())
        return std::optional<int>();
    return std::optional<int>(v->toInt());
}

// Puts a backslash before each backslash, percent sign and underscore, so "50%_A" becomes
// "50\%\_A". Backslashes are replaced first, so the escapes added for the other two characters are
// not doubled.
QString likeEscaped(const QString& text)
{
    return QString(text)
        .replace(QLatin1Char('\\'), QLatin1String("\\\\"))
        .replace(QLatin1Char('%'), QLatin1String("\\%"))
        .replace(QLatin1Char('_'), QLatin1String("\\_"));
}

/// Codes already looked up in this run, so a name repeated on many rows costs one query. A row
/// undone after it created a registry row drops the cache, since that row is gone too.
struct LookupCache
{
    // Keyed by a caller-chosen prefix plus the looked-up text. A miss (empty optional) is cached
    // as well, so an unknown name is queried only once.
    QHash<QString, std::optional<int>> codes;

    template <typename Find>
    Result<std::optional<int>> get(const QString& key, Find find)
    {
        // A key that is already cached skips `find` entirely.
        if (auto it = codes.constFind(key); it != codes.constEnd())
            return *it;
        // Errors are returned without being cached, so a failed look-up is tried again on the next
        // call.
        auto found = find();
        if (!found)
            return found.error();
        codes.insert(key, *found);
        return *found;
    }
};

// MIN picks the lowest code when several suppliers share the nickname or trade name.
const QString kSellerByNickname =
    QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE apelido = :v");
const QString kProducerByTradeName =
    QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE fantasia = :v");

/// Runs `write` for one row between a savepoint and its release; a failure of the row undoes
/// it and skips the row with the message, a failure of the savepoint itself ends the run.
template <typename Write>
Status writeRow(Db& db, SheetImportRun& run, int row, const QString& key, Write write)
{
    // The savepoint wraps only this row, so undoing it leaves the rows written earlier in the
    // transaction intact.
    RowSavepoint scope(db);
    if (auto st = scope.begin(); !st)
        return st;
    // A failure returned by `write` is a row problem. Only the savepoint calls themselves can end
    // the whole run.
    Result<QString> written = write();
    if (!written) {
        if (auto st = scope.undo(); !st)
            return st;
        // The row is recorded with its key and the error text, and the loop moves on to the next
        // row.
        run.skip(row, key, written.error().message);
        return {};
    }
    if (auto st = scope.keep(); !st)
        return st;
    // The text returned by `write` becomes the row's outcome note.
    run.done(row, key, *written);
    return {};
}

Status finish(Transaction& tx, const SheetImportRun& run)
{
    // Returning without commit in a dry run means every write of the run is discarded.
    if (run.dryRun)
        return {}; // everything ran; the transaction rolls back
    return tx.commit();
}

} // namespace

// An exact 'IMPLANTADA' is preferred over a numbered form such as "05 - IMPLANTADA". Ties are
// broken by the lowest code. Example: with (4, "02-IMPLANTADA") and (9, "IMPLANTADA"), the exact
// match sorts first and 9 is returned.
Result<std::optional<int>> implantedStatus(Db& db)
{
    auto v = db.scalar(QStringLiteral(
        "SELECT codigo FROM statusprop WHERE nome = 'IMPLANTADA' OR nome REGEXP "
        "'^[0-9]{2} ?- ?IMPLANTADA$' ORDER BY nome = 'IMPLANTADA' DESC, codigo LIMIT 1"));
    if (!v)
        return v.error();
    if (v->isNull())
        return std::optional<int>();
    return std::optional<int>(v->toInt());
}

// The insurer, the default product and the implanted status are resolved before the transaction
// opens. Any one of them missing ends the import with no rows read.
Result<SheetImportRun> importPmeProposals(Db& db, const Sheet& sheet,
                                     const PmeProposalImportRequest& request)
{
    auto insurer = codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM clientes WHERE fantasia = :v"),
                          request.insurer.trimmed());
    if (!insurer)
        return insurer.error();
    if (!insurer->has_value())
        return Error{QStringLiteral("Seguradora não Cadastrada!"), request.insurer};
    // Only an active product ('S') is accepted as the chosen default. Product names read from
    // column 7 of the sheet are looked up without this filter.
    auto chosenProduct = codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM produtos WHERE nome = :v "
                                                   "AND ativo = 'S'"),
                                request.product.trimmed());
    if (!chosenProduct)
        return chosenProduct.error();
    if (!chosenProduct->has_value())
        return Error{QStringLiteral("Produto não Cadastrado!"), request.product};
    auto status = implantedStatus(db);
    if (!status)
        return status.error();
    if (!status->has_value())
        return Error{QStringLiteral("Cadastre o status IMPLANTADA (Cadastro ▸ Status da Proposta) "
                                    "antes de importar."),
                     {}};
    auto rates = db.selectOne(QStringLiteral("SELECT com1, com2, com3, com4, com5, com6 FROM "
                                             "com_prod_filial WHERE seguradora = :s AND tipo = '01' "
                                             "ORDER BY vendedor, filial, produto LIMIT 1"),
                              {{QStringLiteral("s"), **insurer}});
    if (!rates)
        return rates.error();

    SheetImportRun run;
    run.dryRun = request.dryRun;
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    const QDate today = QDate::currentDate();
    // Data starts at row 3 and ends before the first row with an empty column 1. Example: columns
    // 1 filled on rows 3 to 9 give last = 10, so 7 rows are read and progress runs from 0/7 to
    // 7/7.
    int last = 3;
    while (!sheet.text(last, 1).trimmed().isEmpty())
        ++last;
    for (int r = 3; r < last; ++r) {
        const QString number = sheet.text(r, 3).trimmed();
        reportProgress(request.progress, r - 3, last - 3,
                       QStringLiteral("Aguarde...Lendo Proposta: ") + number);
        // The proposal number in column 3 must be between 1 and 20 characters long.
        if (number.isEmpty() || number.size() > 20) {
            run.skip(r, number, number.isEmpty() ? QStringLiteral("sem número de proposta")
                                                 : QStringLiteral("número de proposta com mais de 20 caracteres"));
            continue;
        }
        const QString producerName = sheet.text(r, 1).trimmed();
        // The producer is looked up for every row, because it is what gets updated on a proposal
        // that is already present.
        auto producer = codeOf(db, kProducerByTradeName, producerName);
        if (!producer)
            return producer.error();
        auto existing = db.scalar(QStringLiteral("SELECT MIN(codigo) FROM seguros WHERE proposta = :p "
                                                 "AND seguradora = :s"),
                                  {{QStringLiteral("p"), number}, {QStringLiteral("s"), **insurer}});
        if (!existing)
            return existing.error();
        // A proposal already stored for this insurer is not inserted again. Only its producer is
        // rewritten, and only when the producer's trade name is registered.
        if (!existing->isNull()) {
            if (!producer->has_value()) {
                run.skip(r, number, QStringLiteral("proposta já cadastrada; produtor \"%1\" não "
                                                   "cadastrado").arg(producerName));
                continue;
            }
            auto st = writeRow(db, run, r, number, [&]() -> Result<QString> {
                auto done = db.exec(QStringLiteral("UPDATE seguros SET produtor = :r WHERE proposta = "
                                                   ":p AND seguradora = :s"),
                                    {{QStringLiteral("r"), **producer},
                                     {QStringLiteral("p"), number},
                                     {QStringLiteral("s"), **insurer}});
                if (!done)
                    return done.error();
                return QStringLiteral("proposta já cadastrada: produtor atualizado");
            });
            if (!st)
                return st.error();
            continue;
        }

        // Columns: 12 holds the production date, 10 the lives, 11 the amount, 7 the product name
        // and 5 the company name. Each problem skips the row before anything is written.
        const auto date = sheet.date(r, 12);
        const auto lives = integerCell(sheet, r, 10);
        const auto amount = amountCell(sheet, r, 11);
        const QString productName = sheet.text(r, 7).trimmed();
        const QString company = sheet.text(r, 5).trimmed();
        if (!date) {
            run.skip(r, number, QStringLiteral("data inválida na coluna 12: \"%1\"").arg(sheet.text(r, 12)));
            continue;
        }
        if (!lives) {
            run.skip(r, number, QStringLiteral("vidas inválidas na coluna 10: \"%1\"").arg(sheet.text(r, 10)));
            continue;
        }
        // Negative amounts are refused along with unreadable ones.
        if (!amount || *amount < 0) {
            run.skip(r, number, QStringLiteral("valor inválido na coluna 11: \"%1\"").arg(sheet.text(r, 11)));
            continue;
        }
        // A blank product cell falls back to the product chosen in the request.
        std::optional<int> product = *chosenProduct;
        if (!productName.isEmpty()) {
            auto named = codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM produtos WHERE nome = :v"),
                                productName);
            if (!named)
                return named.error();
            if (!named->has_value()) {
                run.skip(r, number, QStringLiteral("Produto não Cadastrado! (%1)").arg(productName));
                continue;
            }
            product = *named;
        }
        const QString sellerName = sheet.text(r, 2).trimmed();
        // A blank seller cell stores seller 0. A name that is given must be a registered nickname,
        // or the row is skipped.
        std::optional<int> seller = 0;
        if (!sellerName.isEmpty()) {
            auto found = codeOf(db, kSellerByNickname, sellerName);
            if (!found)
                return found.error();
            if (!found->has_value()) {
                run.skip(r, number, QStringLiteral("vendedor \"%1\" não cadastrado").arg(sellerName));
                continue;
            }
            seller = *found;
        }
        // Column 6 is read as a 14-digit CNPJ. An empty result means the company is created by
        // name, not looked up.
        const QString cnpj = documentCell(sheet, r, 6, 14);

        auto st = writeRow(db, run, r, number, [&]() -> Result<QString> {
            QString note;
            std::optional<int> companyCode;
            if (!cnpj.isEmpty()) {
                auto found = codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM seguros_clientes "
                                                       "WHERE cnpj_cpf = :v"),
                                    cnpj);
                if (!found)
                    return found.error();
                companyCode = *found;
            }
            // companyCode is still empty when the CNPJ is blank or not registered. The company is
            // then created, which needs a name in column 5.
            if (!companyCode) {
                if (company.isEmpty())
                    return Error{QStringLiteral("empresa sem nome na coluna 5"), {}};
                // Name, email (column 14) and phone (column 15, digits only) are cut to 70, 40 and
                // 11 characters. Every other field of the insured company is left empty.
                const Params cp = {{QStringLiteral("s_cnpj_cpf"), cnpj},
                                   {QStringLiteral("s_nome"), company.left(70)},
                                   {QStringLiteral("s_fantasia"), QString()},
                                   {QStringLiteral("s_endereco"), QString()},
                                   {QStringLiteral("s_bairro"), QString()},
                                   {QStringLiteral("s_cep"), QString()},
                                   {QStringLiteral("s_cidade"), QString()},
                                   {QStringLiteral("s_estado"), QString()},
                                   {QStringLiteral("s_email"), sheet.text(r, 14).trimmed().left(40)},
                                   {QStringLiteral("s_home"), QString()},
                                   {QStringLiteral("s_fone1"), digitsOnly(sheet.text(r, 15)).left(11)},
                                   {QStringLiteral("s_fone2"), QString()},
                                   {QStringLiteral("s_fone3"), QString()},
                                   {QStringLiteral("s_contato"), QString()}};
                // The name list gives the procedure's argument order, and `cp` supplies each
                // argument's value by name.
                if (auto made = db.call(QStringLiteral("sp_i_segurados"),
                                        {QStringLiteral("s_cnpj_cpf"), QStringLiteral("s_nome"),
                                         QStringLiteral("s_fantasia"), QStringLiteral("s_endereco"),
                                         QStringLiteral("s_bairro"), QStringLiteral("s_cep"),
                                         QStringLiteral("s_cidade"), QStringLiteral("s_estado"),
                                         QStringLiteral("s_email"), QStringLiteral("s_home"),
                                         QStringLiteral("s_fone1"), QStringLiteral("s_fone2"),
                                         QStringLiteral("s_fone3"), QStringLiteral("s_contato")},
                                        cp);
                    !made)
                    return made.error();
                // The new company's code is read back right after the procedure call, on the same
                // connection, and becomes s_segurado.
                auto id = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
                if (!id)
                    return id.error();
                companyCode = id->toInt();
                note = QStringLiteral("empresa cadastrada; ");
            }
            // Fixed values for every PME proposal: tipo "01", one holder, branch 1, no
            // administrator, and adhesion type "O". The amount fills the commissioned value, the
            // first instalment and the instalments alike.
            Params sp = {{QStringLiteral("s_tipo"), QStringLiteral("01")},
                         {QStringLiteral("s_operador"), request.user.left(20)},
                         {QStringLiteral("s_data_operacao"), today},
                         {QStringLiteral("s_produto"), *product},
                         {QStringLiteral("s_proposta"), number},
                         {QStringLiteral("s_producao"), *date},
                         {QStringLiteral("s_seguradora"), **insurer},
                         {QStringLiteral("s_vendedor"), *seller},
                         {QStringLiteral("s_status_prop"), **status},
                         {QStringLiteral("s_ntitular"), QStringLiteral("1")},
                         {QStringLiteral("s_tipoSPG"), QStringLiteral("1")},
                         {QStringLiteral("s_v18"), *lives},
                         {QStringLiteral("s_v23"), 0},
                         {QStringLiteral("s_vlrcomissionado"), *amount},
                         {QStringLiteral("s_segurado"), *companyCode},
                         {QStringLiteral("s_vencto1a"), proposal::kEmptyDate},
                         {QStringLiteral("s_valor1a"), *amount},
                         {QStringLiteral("s_vlrparcelas"), *amount},
                         {QStringLiteral("s_empresa"), 1},
                         {QStringLiteral("s_produtor"), producer->value_or(0)},
                         {QStringLiteral("s_adm_super"), 0},
                         {QStringLiteral("s_contrato"), QString()},
                         {QStringLiteral("s_contratoii"), QString()},
                         {QStringLiteral("s_efetivacao"), *date},
                         {QStringLiteral("s_acomodacao"), QString()},
                         {QStringLiteral("s_reembolso"), 0},
                         {QStringLiteral("s_tipoAdesao"), QStringLiteral("O")},
                         {QStringLiteral("s_administradora"), 0},
                         {QStringLiteral("s_pagarvital"), 0}};
            const QStringList rateNames = {QStringLiteral("s_com1"), QStringLiteral("s_com2"),
                                           QStringLiteral("s_com3"), QStringLiteral("s_com4"),
                                           QStringLiteral("s_com5"), QStringLiteral("s_com6")};
            for (int i = 0; i < rateNames.size(); ++i)
                sp.insert(rateNames[i], rates->has_value() ? (**rates).value(i).toDouble() : 0.0);
            const QStringList order{
                QStringLiteral("s_tipo"), QStringLiteral("s_operador"), QStringLiteral("s_data_operacao"),
                QStringLiteral("s_produto"), QStringLiteral("s_proposta"), QStringLiteral("s_producao"),
                QStringLiteral("s_seguradora"), QStringLiteral("s_vendedor"), QStringLiteral("s_status_prop"),
                QStringLiteral("s_ntitular"), QStringLiteral("s_tipoSPG"), QStringLiteral("s_v18"),
                QStringLiteral("s_v23"), QStringLiteral("s_vlrcomissionado"), QStringLiteral("s_segurado"),
                QStringLiteral("s_vencto1a"), QStringLiteral("s_valor1a"), QStringLiteral("s_vlrparcelas"),
                QStringLiteral("s_empresa"), QStringLiteral("s_produtor"), QStringLiteral("s_adm_super"),
                QStringLiteral("s_contrato"), QStringLiteral("s_contratoii"), QStringLiteral("s_efetivacao"),
                QStringLiteral("s_acomodacao"), QStringLiteral("s_reembolso"), QStringLiteral("s_tipoAdesao"),
                QStringLiteral("s_administradora")};
            const QStringList allNames = order + rateNames + QStringList{QStringLiteral("s_pagarvital")};
            if (auto made = db.call(QStringLiteral("sp_i_segurospme"), allNames, sp); !made)
                return made.error();
            // Prefixed with "empresa cadastrada; " when the company was created for this row.
            return note + QStringLiteral("proposta cadastrada");
        });
        if (!st)
            return st.error();
    }
    // The final progress step reports every row as read.
    reportProgress(request.progress, last - 3, last - 3, QStringLiteral("Dados Importados..."));
    if (auto st = finish(tx, run); !st)
        return st.error();
    return run;
}

namespace {

/// A seller (tipo "F") found by CPF or, without one, by name; created when missing.
Result<int> sellerFor(Db& db, LookupCache& cache, const QString& cpf, const QString& name)
{
    // The prefix keeps a CPF key apart from a name key, so a name made only of digits cannot hit a
    // CPF entry.
    const QString key = cpf.isEmpty() ? QStringLiteral("seller-name:") + name
                                      : QStringLiteral("seller-cpf:") + cpf;
    // A row with a CPF is matched by CPF only. A row without one is matched by full name (nome),
    // not by nickname.
    auto found = cache.get(key, [&] {
        return cpf.isEmpty()
                   ? codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE nome = :v"), name)
                   : codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE cpf = :v"), cpf);
    });
    if (!found)
        return found.error();
    if (found->has_value())
        return **found;
    // A new seller is stored as tipo 'F' with funcao 'VENDEDOR'. The name is cut to 70 characters
    // for nome and 30 for apelido, and an empty CPF is stored as NULL.
    auto made = db.exec(QStringLiteral("INSERT INTO fornecedores (tipo, cpf, nome, funcao, apelido) "
                                       "VALUES ('F', :cpf, :nome, 'VENDEDOR', :apelido)"),
                        {{QStringLiteral("cpf"), cpf.isEmpty() ? QVariant() : QVariant(cpf)},
                         {QStringLiteral("nome"), name.left(70)},
                         {QStringLiteral("apelido"), name.left(30)}});
    if (!made)
        return made.error();
    auto id = db.scalar(QStringLiteral("SELECT LAST_INSERT_ID()"));
    if (!id)
        return id.error();
    // Replaces the cached miss with the new code, so later rows with the same key reuse this
    // seller.
    cache.codes.insert(key, id->toInt());
    return id->toInt();
}

/// A platform proposal row read and checked, waiting to be written with its chunk.
struct PlatformRow
{
    // Index returned by run.pending. flush uses it to mark the row done or skipped once its chunk
    // is written.
    qsizetype outcome = 0; ///< its place in the run's rows
    QString number;
    QString sellerName;
    QString cpf;
    QString insured;
    QString producerName;
    QString productName;
    QDate produced;
    QDate effective;
    int lives = 0;
    double amount = 0;
    QString note; ///< what its write did
    // Set by flush's failure callback, so that row is not also marked done.
    bool failed = false;
};

/// The row's values, or why it cannot be imported.
Result<PlatformRow> readPlatformRow(const Sheet& sheet, int r)
{
    // Columns: 4 holds the number, 2 the seller, 3 the CPF (11 digits), 5 the insured person (cut
    // to 70 characters), 1 the producer, 6 the product, 8 the production date, 16 the effective
    // date, 7 the lives and 12 the amount.
    PlatformRow row;
    row.number = sheet.text(r, 4).trimmed();
    row.sellerName = sheet.text(r, 2).trimmed();
    row.cpf = documentCell(sheet, r, 3, 11);
    row.insured = sheet.text(r, 5).trimmed().left(70);
    row.producerName = sheet.text(r, 1).trimmed();
    row.productName = sheet.text(r, 6).trimmed();
    const auto produced = sheet.date(r, 8);
    const auto effective = sheet.date(r, 16);
    const auto lives = integerCell(sheet, r, 7);
    const auto amount = amountCell(sheet, r, 12);
    if (row.number.isEmpty() || row.number.size() > 20)
        return Error{QStringLiteral("número de proposta vazio ou com mais de 20 caracteres"), {}};
    if (row.sellerName.isEmpty())
        return Error{QStringLiteral("sem nome de vendedor na coluna 2"), {}};
    if (row.insured.isEmpty())
        return Error{QStringLiteral("sem nome de segurado na coluna 5"), {}};
    if (!produced)
        return Error{QStringLiteral("data inválida na coluna 8: \"%1\"").arg(sheet.text(r, 8)), {}};
    // The effective date may be blank, but text that is not a date is refused.
    if (!sheet.isEmpty(r, 16) && !effective)
        return Error{QStringLiteral("data inválida na coluna 16: \"%1\"").arg(sheet.text(r, 16)), {}};
    if (!amount)
        return Error{QStringLiteral("valor inválido na coluna 12: \"%1\"").arg(sheet.text(r, 12)), {}};
    row.produced = *produced;
    // A blank effective date is stored as kEmptyDate. Unreadable lives become 0 and a negative
    // amount becomes 0.
    row.effective = effective.value_or(proposal::kEmptyDate);
    row.lives = lives.value_or(0);
    row.amount = *amount > 0 ? *amount : 0.0;
    return row;
}

/// What the database holds for a platform row.
struct PlatformLookup
{
    // Copied from the query column as it is, so a NULL from MIN means no insured person with that
    // name.
    QVariant insured; ///< the insured person's code; null when there is none
    int present = 0;  ///< proposals with the row's number and product
};

/// For each of `rows`, its insured person's code when `insured`, and how many proposals bear
/// its number and product when `products` is given: one query for them all, compared by the
/// server as a query per row would.
Result<QList<PlatformLookup>> lookUpPlatformRows(Db& db, const QList<const PlatformRow*>& rows,
                                                 bool insured, const QList<int>* products)
{
    // Each row becomes one SELECT whose first column is its index k. For example, "SELECT 0, (...)
    // UNION ALL SELECT 1, (...)". The results are matched back by that index and not by the order
    // the server returns them.
    QString sql;
    for (qsizetype k = 0; k < rows.size(); ++k) {
        sql += k == 0 ? QStringLiteral("SELECT ") : QStringLiteral(" UNION ALL SELECT ");
        sql += QString::number(k);
        // The insured person is matched on the exact name, with the lowest code winning.
        if (insured) {
            sql += QStringLiteral(", (SELECT MIN(codigo) FROM seguros_clientes WHERE nome = ");
            sql += db.quote(rows[k]->insured);
            sql += QLatin1Char(')');
        }
        if (products) {
            sql += QStringLiteral(", (SELECT COUNT(*) FROM seguros WHERE proposta = ");
            sql += db.quote(rows[k]->number);
            sql += QStringLiteral(" AND produto = ");
            sql += QString::number(products->at(k));
            sql += QLatin1Char(')');
        }
    }
    auto found = db.select(sql);
    if (!found)
        return found.error();
    QList<PlatformLookup> out(rows.size());
    for (const Row& r : found->rows) {
        // The index in column 0 picks the output slot. When `insured` is false, the count sits in
        // column 1 instead of column 2.
        PlatformLookup& one = out[r.value(0).toInt()];
        if (insured)
            one.insured = r.value(1);
        if (products)
            one.present = r.value(insured ? 2 : 1).toInt();
    }
    return out;
}

/// Two rows of a range the server took for one although their keys differ: the range is then
/// written again one row at a time.
Error rowsOfOneKey()
{
    return Error{QStringLiteral("Linhas do mesmo segurado ou da mesma proposta no mesmo bloco."), {}};
}

/// Writes platform rows [from, to): their sellers and insured persons when missing, then each
/// proposal not present yet through the insert procedure. The insured persons and the proposals
/// already there are looked up for the whole range at once; rows naming the same insured person
/// or proposal number are kept apart by importPlatform, and should two of a range still turn out
/// to be one for the server, the range fails and is written again row by row.
Status writePlatformRows(Db& db, LookupCache& cache, Statement& insert, QList<PlatformRow>& rows,
                         qsizetype from, qsizetype to, int status, const QString& user)
{
    QList<const PlatformRow*> range;
    QList<int> sellers;
    QList<int> products;
    for (qsizetype i = from; i < to; ++i) {
        const PlatformRow& row = rows[i];
        // Sellers and product codes are resolved before any look-up, so the batched queries
        // receive one product code per row.
        auto seller = sellerFor(db, cache, row.cpf, row.sellerName);
        if (!seller)
            return seller.error();
        auto product = cache.get(QStringLiteral("product:") + row.productName, [&] {
            return codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM produtos WHERE nome = :v"),
                          row.productName);
        });
        if (!product)
            return product.error();
        range << &row;
        sellers << *seller;
        // An unregistered product name becomes code 0, both in the count query and in the insert.
        products << product->value_or(0);
    }
    auto found = lookUpPlatformRows(db, range, true, &products);
    if (!found)
        return found.error();
    // The insured persons still missing, created together and then read back.
    QList<const PlatformRow*> missing;
    QList<qsizetype> missingAt;
    QString values;
    for (qsizetype k = 0; k < range.size(); ++k) {
        // Only rows with no insured person found are created. Each one goes into a single
        // multi-row INSERT as (cnpj_cpf, nome), with NULL for a missing CPF.
        if (!(*found)[k].insured.isNull())
            continue;
        values += values.isEmpty() ? QStringLiteral("(") : QStringLiteral(", (");
        values += range[k]->cpf.isNull() ? QStringLiteral("NULL") : db.quote(range[k]->cpf);
        values += QStringLiteral(", ");
        values += db.quote(range[k]->insured);
        values += QLatin1Char(')');
        missing << range[k];
        missingAt << k;
    }
    if (!missing.isEmpty()) {
        if (auto made = db.exec(QStringLiteral("INSERT INTO seguros_clientes (cnpj_cpf, nome) VALUES ") + values);
            !made)
            return made.error();
        // The new insured persons are read back by name with the same batched query, which fills
        // the codes for the insert below.
        auto made = lookUpPlatformRows(db, missing, true, nullptr);
        if (!made)
            return made.error();
        QSet<int> codes;
        for (qsizetype m = 0; m < missing.size(); ++m) {
            (*found)[missingAt[m]].insured = (*made)[m].insured;
            codes.insert((*made)[m].insured.toInt());
        }
        // Two created rows that read back the same code were taken by the server for one name.
        // Example: two missing rows both resolving to code 57 leave a set of size 1 against 2
        // rows, so the range fails.
        if (codes.size() != missing.size())
            return rowsOfOneKey();
    }
    QList<const PlatformRow*> inserted;
    QList<int> insertedProducts;
    for (qsizetype k = 0; k < range.size(); ++k) {
        PlatformRow& row = rows[from + k];
        // A proposal with the same number and product already present is not inserted again. Its
        // note still reports it as registered.
        if ((*found)[k].present > 0) {
            row.note = QStringLiteral("Cadastrada: ") + row.number;
            continue;
        }
        // An empty producer cell would match any supplier: store none.
        std::optional<int> producer;
        if (!row.producerName.isEmpty()) {
            // The producer is matched by trade name containing the cell text, with wildcards in
            // the text escaped. A producer that is not found is stored as 0.
            auto code = cache.get(QStringLiteral("producer:") + row.producerName, [&] {
                return codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE fantasia "
                                                 "LIKE CONCAT('%', :v, '%')"),
                              likeEscaped(row.producerName));
            });
            if (!code)
                return code.error();
            producer = *code;
        }
        // Fixed values for every platform proposal: insurer 3, tipo "02", and all commission rates
        // and the discount at 0. The operation date is the production date, not today.
        const Params sp = {{QStringLiteral("s_operador"), user.left(20)},
                           {QStringLiteral("s_data_operacao"), row.produced},
                           {QStringLiteral("s_produto"), products[k]},
                           {QStringLiteral("s_proposta"), row.number},
                           {QStringLiteral("s_producao"), row.produced},
                           {QStringLiteral("s_efetivacao"), row.effective},
                           {QStringLiteral("s_seguradora"), 3},
                           {QStringLiteral("s_vendedor"), sellers[k]},
                           {QStringLiteral("s_status_prop"), status},
                           {QStringLiteral("s_vlrcomissionado"), row.amount},
                           {QStringLiteral("s_segurado"), (*found)[k].insured.toInt()},
                           {QStringLiteral("s_com1"), 0}, {QStringLiteral("s_com2"), 0},
                           {QStringLiteral("s_com3"), 0}, {QStringLiteral("s_com4"), 0},
                           {QStringLiteral("s_com5"), 0}, {QStringLiteral("s_com6"), 0},
                           {QStringLiteral("s_desccom"), 0},
                           {QStringLiteral("s_produtor"), producer.value_or(0)},
                           {QStringLiteral("s_vidas"), row.lives},
                           {QStringLiteral("s_adm_super"), 0},
                           {QStringLiteral("s_tipo"), QStringLiteral("02")},
                           {QStringLiteral("s_contrato"), QString()},
                           {QStringLiteral("s_administradora"), 0}};
        if (auto made = insert.exec(sp); !made)
            return made.error();
        row.note = QStringLiteral("proposta cadastrada");
        inserted << &row;
        insertedProducts << products[k];
    }
    // After inserting, each new proposal must be counted exactly once. A count of 2 means two rows
    // of the range were one proposal for the server. A single insert cannot collide with itself,
    // so it is not checked.
    if (inserted.size() > 1) {
        auto again = lookUpPlatformRows(db, inserted, false, &insertedProducts);
        if (!again)
            return again.error();
        for (const PlatformLookup& one : *again) {
            if (one.present != 1)
                return rowsOfOneKey();
        }
    }
    return {};
}

/// The insert procedure of a platform proposal, prepared once for the run.
Result<Statement> preparePlatformInsert(Db& db)
{
    // Builds "CALL sp_i_seguros(:s_operador, :s_data_operacao, ..., :s_administradora)". The list
    // order is the procedure's argument order, and each Params name in writePlatformRows must
    // match one placeholder.
    const QStringList order = {
        QStringLiteral("s_operador"), QStringLiteral("s_data_operacao"), QStringLiteral("s_produto"),
        QStringLiteral("s_proposta"), QStringLiteral("s_producao"), QStringLiteral("s_efetivacao"),
        QStringLiteral("s_seguradora"), QStringLiteral("s_vendedor"), QStringLiteral("s_status_prop"),
        QStringLiteral("s_vlrcomissionado"), QStringLiteral("s_segurado"), QStringLiteral("s_com1"),
        QStringLiteral("s_com2"), QStringLiteral("s_com3"), QStringLiteral("s_com4"),
        QStringLiteral("s_com5"), QStringLiteral("s_com6"), QStringLiteral("s_desccom"),
        QStringLiteral("s_produtor"), QStringLiteral("s_vidas"), QStringLiteral("s_adm_super"),
        QStringLiteral("s_tipo"), QStringLiteral("s_contrato"), QStringLiteral("s_administradora")};
    return db.prepare(QStringLiteral("CALL sp_i_seguros(:") + order.join(QStringLiteral(", :")) +
                      QLatin1Char(')'));
}

// A seller sheet row: CPF in column 1, name in column 2 and producer in column 3. The seller is
// found or created through sellerFor.
Result<QString> platformSeller(Db& db, LookupCache& cache, const Sheet& sheet, int r)
{
    const QString cpf = documentCell(sheet, r, 1, 11);
    const QString name = sheet.text(r, 2).trimmed();
    const QString producerName = sheet.text(r, 3).trimmed();
    if (name.isEmpty())
        return Error{QStringLiteral("sem nome de vendedor na coluna 2"), {}};
    auto seller = sellerFor(db, cache, cpf, name);
    if (!seller)
        return seller.error();
    if (producerName.isEmpty())
        return QStringLiteral("vendedor conferido");
    const QString key = QStringLiteral("producer-nick:") + producerName;
    // The producer is matched by nickname containing the cell text. This differs from the proposal
    // import, which matches on trade name.
    auto producer = cache.get(key, [&] {
        return codeOf(db, QStringLiteral("SELECT MIN(codigo) FROM fornecedores WHERE apelido LIKE "
                                         "CONCAT('%', :v, '%')"),
                      likeEscaped(producerName));
    });
    if (!producer)
        return producer.error();
    if (producer->has_value())
        return QStringLiteral("vendedor conferido");
    // A found marker is cached before the insert, so later rows naming the same producer text in
    // this run do not create it again.
    cache.codes.insert(key, 0);
    // A new producer is stored as tipo 'J', with the cell text cut to 70, 30 and 50 characters for
    // name, nickname and trade name.
    auto made = db.exec(QStringLiteral("INSERT INTO fornecedores (tipo, nome, apelido, fantasia, funcao) "
                                       "VALUES ('J', :n, :a, :f, 'VENDEDOR')"),
                        {{QStringLiteral("n"), producerName.left(70)},
                         {QStringLiteral("a"), producerName.left(30)},
                         {QStringLiteral("f"), producerName.left(50)}});
    if (!made)
        return made.error();
    return QStringLiteral("produtor cadastrado");
}

} // namespace

Result<SheetImportRun> importPlatform(Db& db, const Sheet& sheet, const PlatformImportRequest& request)
{
    SheetImportRun run;
    run.dryRun = request.dryRun;
    std::optional<int> status;
    // Only the proposal import needs the implanted status. The seller import runs without one.
    if (request.kind == PlatformImportRequest::Proposals) {
        auto found = implantedStatus(db);
        if (!found)
            return found.error();
        if (!found->has_value())
            return Error{QStringLiteral("Cadastre o status IMPLANTADA (Cadastro ▸ Status da Proposta) "
                                        "antes de importar."),
                         {}};
        status = *found;
    }
    Transaction tx(db);
    if (!tx.started())
        return tx.started().error();
    // The deletions run inside the transaction, so a dry run or a failure later in the run rolls
    // them back as well.
    if (request.kind == PlatformImportRequest::Proposals && request.cleanBase) {
        // Every proposal goes, with its holders and dependants, so no link is left behind; the
        // placeholder proposal 0 that manual ledger rows point to stays.
        for (const char* table : {"seguros_idterceiros", "seguros_idclientes"}) {
            if (auto st = db.exec(QStringLiteral("DELETE FROM ") + QLatin1String(table) +
                                  QStringLiteral(" WHERE seguro <> 0"));
                !st)
                return st.error();
        }
        if (auto st = db.exec(QStringLiteral("DELETE FROM seguros WHERE codigo <> 0")); !st)
            return st.error();
    }
    // Both sheets start at row 2.
    int r = 2;
    // A seller sheet ends at the first empty column 1. A proposal sheet ends at the first row
    // whose column 7 is empty or not a positive whole number.
    auto more = [&](int row) {
        if (request.kind == PlatformImportRequest::Sellers)
            return !sheet.text(row, 1).trimmed().isEmpty();
        const auto lives = integerCell(sheet, row, 7);
        return !sheet.isEmpty(row, 7) && lives && *lives > 0;
    };
    int last = r;
    while (more(last))
        ++last;
    LookupCache cache;
    if (request.kind == PlatformImportRequest::Sellers) {
        for (; r < last; ++r) {
            const QString cpf = sheet.text(r, 1).trimmed();
            reportProgress(request.progress, r - 2, last - 2,
                           QStringLiteral("%1 - Lendo CPF: %2 - %3")
                               .arg(QString::number(r), cpf, sheet.text(r, 2).trimmed()));
            // The raw text of column 1 is the row's key in the run, and the row is written under
            // its own savepoint.
            if (auto st = writeRow(db, run, r, cpf, [&] { return platformSeller(db, cache, sheet, r); });
                !st)
                return st.error();
            // The row was undone with whatever it created.
            if (!run.rows.last().done)
                cache.codes.clear();
        }
    } else {
        // Prepared once, the statement is reused for every proposal of every chunk.
        auto insert = preparePlatformInsert(db);
        if (!insert)
            return insert.error();
        // Rows are written a chunk at a time. A chunk ends before a row naming the insured person
        // or the proposal number of an earlier row of the chunk, so that row's look-ups see what
        // the earlier one wrote.
        QList<PlatformRow> rows;
        QSet<QString> insuredKeys;
        QSet<QString> numberKeys;
        // Writes the pending rows through writeChunk, with the write and failure callbacks below.
        // Every row not flagged as failed is then marked done with its note, and the chunk's key
        // sets are emptied.
        auto flush = [&]() -> Status {
            auto write = [&](qsizetype from, qsizetype to) {
                Status st = writePlatformRows(db, cache, *insert, rows, from, to, *status, request.user);
                if (!st)
                    cache.codes.clear(); // undone with whatever the rows created
                return st;
            };
            auto failed = [&](qsizetype i, const Error& error) {
                rows[i].failed = true;
                run.markSkipped(rows[i].outcome, error.message);
            };
            // flush is also called at the end when nothing is pending, and then only clears state.
            if (!rows.isEmpty()) {
                if (auto st = writeChunk(db, 0, rows.size(), write, failed); !st)
                    return st;
            }
            for (const PlatformRow& row : rows) {
                if (!row.failed)
                    run.markDone(row.outcome, row.note);
            }
            rows.clear();
            insuredKeys.clear();
            numberKeys.clear();
            return {};
        };
        for (; r < last; ++r) {
            reportProgress(request.progress, r - 2, last - 2, QString::number(r));
            // The status in column 14 must be exactly "IMPLANTADA". Other rows leave no trace in
            // the run.
            if (sheet.text(r, 14).trimmed() != QLatin1String("IMPLANTADA"))
                continue; // not imported and not listed
            auto row = readPlatformRow(sheet, r);
            if (!row) {
                // A row that cannot be read is skipped at once and never joins a chunk.
                run.skip(r, sheet.text(r, 4).trimmed(), row.error().message);
                continue;
            }
            const QString insuredKey = looseKey(row->insured);
            const QString numberKey = looseKey(row->number);
            // The chunk is written first when it is full or when this row's loose insured or
            // number key is already in it. The row then starts a new chunk with its keys added
            // below.
            if (rows.size() == kImportChunkRows || insuredKeys.contains(insuredKey) ||
                numberKeys.contains(numberKey)) {
                if (auto st = flush(); !st)
                    return st.error();
            }
            insuredKeys.insert(insuredKey);
            numberKeys.insert(numberKey);
            // The row is registered as pending so it keeps its place in the run until flush
            // settles it.
            row->outcome = run.pending(r, row->number);
            rows.append(*row);
        }
        if (auto st = flush(); !st)
            return st.error();
    }
    reportProgress(request.progress, last - 2, last - 2, QStringLiteral("Dados Importados..."));
    if (auto st = finish(tx, run); !st)
        return st.error();
    return run;
}

// Rows run from row 2 to the first empty column 1. A row is counted when column 55 is filled and
// column 15 holds the exact compared text. Nothing is written to the database.
int scanImperatrizBase(const Sheet& sheet, const Progress& progress)
{
    int count = 0;
    int last = 2;
    while (!sheet.text(last, 1).trimmed().isEmpty())
        ++last;
    for (int r = 2; r < last; ++r) {
        if (!sheet.text(r, 55).trimmed().isEmpty() &&
            sheet.text(r, 15).trimmed() == QLatin1String("BRADESCO")) {
            ++count;
            // Progress is reported only on counted rows, so it can jump over rows that do not
            // match.
            reportProgress(progress, r - 2, last - 2,
                           QStringLiteral("Aguarde...Lendo Linha: ") + QString::number(r));
        }
    }
    reportProgress(progress, last - 2, last - 2, QStringLiteral("Dados Importados..."));
    return count;
}

} // namespace arvo
