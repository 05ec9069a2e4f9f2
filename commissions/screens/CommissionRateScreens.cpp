/*
 * Three commission-rate dialogs built from the same helpers: combos with a blank first item, five
 * or six money edits, and a read-only grid whose rows are kept in m_rows in the same order as the
 * model, so a grid row index is also an index into m_rows. TFrmComSeguradoraCorretora keeps
 * insurer-and-type brokerage rates: it saves from the fields and deletes on a double click.
 * TFrmComPersonal filters its grid by whatever its five combos hold, generates, updates or deletes
 * personal rates for that filter, and its context menu can copy the selected row's rates onto
 * proposals. TFrmAlterarComissoes searches proposals and loads the selected row into the rate
 * edits for saving; F12 and F11 on its grid run batch fills. Each change is followed by a full
 * reload, which clears and refills the model.
 */
#include "commissions/screens/CommissionRateScreens.h"

#include "core/InputHelpers.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

using namespace arvo;

namespace {

// Caption of the informational messages in all three dialogs; deletion prompts pass their own
// captions.
const QString kAttention = QStringLiteral("Atenção");

// Auto-default is turned off so that focusing the button does not make it the dialog's default
// button.
QPushButton* button(const char* name, const QString& text)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    b->setAutoDefault(false);
    return b;
}

// The empty first item stands for "none", so index 0 clears a choice and an empty currentText()
// means nothing was picked. Editable combos also accept names that are not in the list.
QComboBox* combo(const char* name, const QStringList& items, bool editable)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(editable);
    c->addItem(QString());
    c->addItems(items);
    return c;
}

// Collects the first column of each row. A failed query gives an empty list, with no message.
QStringList names(Db& db, const QString& sql)
{
    QStringList out;
    if (auto rows = db.select(sql))
        for (const Row& r : *rows)
            out << r.value(0).toString();
    return out;
}

// The model is created with owner as its parent and handed back through the reference parameter;
// the grid itself is left unparented until a layout adopts it.
QTableView* grid(QStandardItemModel*& model, QObject* owner)
{
    auto* g = new QTableView;
    g->setObjectName(QStringLiteral("DBGrid1"));
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setSelectionMode(QAbstractItemView::SingleSelection);
    g->horizontalHeader()->setStretchLastSection(true);
    g->verticalHeader()->setDefaultSectionSize(20);
    model = new QStandardItemModel(owner);
    g->setModel(model);
    return g;
}

// Money cells are formatted with the report money mask and right-aligned; all other cells show the
// value's plain text.
QStandardItem* cell(const QVariant& v, bool money = false)
{
    auto* item = new QStandardItem(money ? report::formatValue(v, report::Mask::Money) : v.toString());
    if (money)
        item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return item;
}

/// The edits' values, 0 for an empty edit; the first unreadable one is an error.
template <size_t N>
Result<std::array<double, N>> rates(const std::array<QLineEdit*, N>& edits)
{
    // Zero-initialised, so skipped empty edits stay 0. With a readable first edit, an empty second
    // and an unreadable third, the error of the third is returned and no values are.
    std::array<double, N> out{};
    for (size_t i = 0; i < N; ++i) {
        if (edits[i]->text().trimmed().isEmpty())
            continue;
        auto v = moneyFromText(edits[i]->text());
        if (!v)
            return v.error();
        out[i] = *v;
    }
    return out;
}

// Lays out N labelled money edits named edcom1..edcomN, with labels in `row` and edits in `row +
// 1`. For example, N = 5 at column 0 fills columns 0–4.
template <size_t N>
void rateEdits(std::array<QLineEdit*, N>& edits, QGridLayout* layout, int row, int column)
{
    for (size_t i = 0; i < N; ++i) {
        auto* e = new QLineEdit;
        e->setObjectName(QStringLiteral("edcom%1").arg(i + 1));
        e->setAlignment(Qt::AlignRight);
        e->setMaximumWidth(70);
        makeMoneyField(e);
        edits[i] = e;
        layout->addWidget(new QLabel(QStringLiteral("Com. %1ª").arg(i + 1)), row, column + int(i));
        layout->addWidget(e, row + 1, column + int(i));
    }
}

// Each entry is a two-character code, a dash, then the name. These codes are the ones stored as
// tipo for personal rates.
const QStringList kPersonalTypes{
    QStringLiteral("01-PME"),           QStringLiteral("02-INDIVIDUAL"),
    QStringLiteral("03-AUTO"),          QStringLiteral("04-RE"),
    QStringLiteral("05-ADESÃO"),        QStringLiteral("06-CONSORCIO"),
    QStringLiteral("07-VIDAS INDIVIDUAL"), QStringLiteral("08-CARTÃO DE CRÉDITO"),
    QStringLiteral("09-EQUIPAMENTOS"),  QStringLiteral("17-VIDAS COLETIVO")};

// Matches on the first two characters and returns the text after "NN-". For example, "05" gives
// "ADESÃO". An unknown code gives an empty string.
QString personalTypeName(const QString& code)
{
    for (const QString& item : kPersonalTypes)
        if (item.left(2) == code)
            return item.mid(3);
    return {};
}

// Codes 01–05 name the same things as in kPersonalTypes, but 06–08 stand for other names, so the
// two lists cannot be swapped.
const QStringList kBrokerageTypes{QStringLiteral("01-PME"),   QStringLiteral("02-INDIVIDUAL"),
                                  QStringLiteral("03-AUTO"),  QStringLiteral("04-RE"),
                                  QStringLiteral("05-ADESÃO"), QStringLiteral("06-VIDAS"),
                                  QStringLiteral("07-CONSORCIO"),
                                  QStringLiteral("08-CARTAO DE CREDITO")};

} // namespace

// ---- Comissão de Seguradora/Corretora

TFrmComSeguradoraCorretora::TFrmComSeguradoraCorretora(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    // The combos are filled only here, so names registered later appear only in a newly opened
    // dialog.
    setWindowTitle(QStringLiteral("Comissão de Seguradora/Corretora"));
    cbseguradora = combo("cbseguradora", names(db, QStringLiteral("SELECT fantasia FROM clientes ORDER BY fantasia")), true);
    cbtipo = combo("cbtipo", kBrokerageTypes, false);
    chvitalicio = new QCheckBox(QStringLiteral("Vitalício"));
    chvitalicio->setObjectName(QStringLiteral("chvitalicio"));
    btgravar = button("btgravar", QStringLiteral("Gravar"));
    connect(btgravar, &QPushButton::clicked, this, &TFrmComSeguradoraCorretora::btgravarClick);

    auto* fields = new QGridLayout;
    fields->addWidget(new QLabel(QStringLiteral("Seguradora")), 0, 0, 1, 3);
    fields->addWidget(cbseguradora, 1, 0, 1, 3);
    fields->addWidget(new QLabel(QStringLiteral("Tipo")), 0, 3, 1, 2);
    fields->addWidget(cbtipo, 1, 3, 1, 2);
    // Rate labels go in row 2 and edits in row 3 (columns 0–4); the check box and button follow in
    // row 3.
    rateEdits(edcom, fields, 2, 0);
    fields->addWidget(chvitalicio, 3, 5);
    fields->addWidget(btgravar, 3, 6);
    fields->setColumnStretch(7, 1);

    DBGrid1 = grid(m_model, this);
    DBGrid1->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
    connect(DBGrid1, &QTableView::doubleClicked, this, &TFrmComSeguradoraCorretora::DBGrid1DblClick);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addWidget(DBGrid1, 1);
    FieldConventions::install(this);
    // Fills the grid before the dialog is shown.
    reload();
    resize(760, 520);
}

void TFrmComSeguradoraCorretora::reload()
{
    // The inner join drops rates whose insurer code has no clientes row. The ORDER BY fixes the
    // row order that m_rows and the model share.
    auto rows = m_db.select(QStringLiteral(
        "SELECT C.seguradora, C.tipo, C.com1, C.com2, C.com3, C.com4, C.com5, C.vitalicio, S.fantasia "
        "FROM com_segur_corretora C, clientes S WHERE C.seguradora = S.codigo ORDER BY S.fantasia, C.tipo"));
    // On failure the previous m_rows and grid are left as they were.
    if (!rows)
        return showError(rows.error());
    m_rows = std::move(rows.value());
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Seguradora"), QStringLiteral("Tipo"),
                                        QStringLiteral("1ª Com"), QStringLiteral("2ª Com"),
                                        QStringLiteral("3ª Com"), QStringLiteral("4ª Com"),
                                        QStringLiteral("5ª Com"), QStringLiteral("Vitalício")});
    // The stored code is turned into its name through kBrokerageTypes; a code not in the list
    // leaves the cell empty.
    for (const Row& r : m_rows) {
        QString type;
        for (const QString& item : kBrokerageTypes)
            if (item.left(2) == r["tipo"].toString())
                type = item.mid(3);
        QList<QStandardItem*> items{cell(r["fantasia"]), cell(type)};
        for (int i = 1; i <= 5; ++i)
            items << cell(r[QStringLiteral("com%1").arg(i)], true);
        items << cell(r["vitalicio"]);
        m_model->appendRow(items);
    }
    DBGrid1->resizeColumnToContents(0);
}

// Insurer, type and first rate are required. The insurer goes out as the typed name, and the type
// as its two-character code, e.g. "04" for "04-RE".
void TFrmComSeguradoraCorretora::btgravarClick()
{
    if (cbseguradora->currentText().trimmed().isEmpty() || cbtipo->currentText().isEmpty()
        || edcom[0]->text().trimmed().isEmpty()) {
        inform(QStringLiteral("Preencha: Seguradora, Tipo e 1ª Comissão!"), kAttention);
        cbseguradora->setFocus();
        return;
    }
    BrokerageRate rate;
    rate.seguradora = cbseguradora->currentText().trimmed();
    rate.tipo = cbtipo->currentText().left(2);
    rate.vitalicio = chvitalicio->isChecked();
    auto first = moneyFromText(edcom[0]->text());
    if (!first)
        return showError(first.error());
    rate.com1 = *first;
    // Rates 2–5 are optional: edcom[1] maps to com25[0], and so on up to edcom[4] → com25[3].
    // Empty edits leave BrokerageRate's own value in place.
    for (int i = 1; i < 5; ++i) {
        if (edcom[size_t(i)]->text().trimmed().isEmpty())
            continue;
        auto v = moneyFromText(edcom[size_t(i)]->text());
        if (!v)
            return showError(v.error());
        rate.com25[size_t(i - 1)] = *v;
    }
    // A save refusal is shown as a plain message with the "Atenção" caption rather than as an
    // error.
    if (auto st = saveBrokerageRate(m_db, rate); !st)
        return inform(st.error().message, kAttention);
    reload();
    // The rates and type are cleared, while the insurer and the Vitalício box are kept for the
    // next entry.
    for (QLineEdit* e : edcom)
        e->clear();
    cbtipo->setCurrentIndex(0);
    cbseguradora->setFocus();
}

void TFrmComSeguradoraCorretora::DBGrid1DblClick(const QModelIndex& index)
{
    // Guards against an index beyond m_rows, e.g. if the model and m_rows ever differ in size.
    if (!index.isValid() || index.row() >= m_rows.size())
        return;
    if (!ask(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmor")))
        return;
    // Held by value, so the key survives the reload that replaces m_rows.
    const Row row = m_rows[index.row()];
    if (auto st = deleteBrokerageRate(m_db, row["seguradora"].toInt(), row["tipo"].toString(), m_user); !st)
        showError(st.error());
    // Reloads even when the deletion failed, so the grid shows what the table holds.
    reload();
    cbseguradora->setFocus();
}

// ---- Comissionamento Personalizado

TFrmComPersonal::TFrmComPersonal(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Comissionamento Personalizado"));
    cbseguradora = combo("cbseguradora", names(db, QStringLiteral("SELECT fantasia FROM clientes ORDER BY fantasia")), true);
    // Only fornecedores of tipo 'J' are offered as "Repasse".
    cbvendedor = combo("cbvendedor", names(db, QStringLiteral("SELECT apelido FROM fornecedores WHERE tipo = 'J' ORDER BY apelido")), true);
    cbproduto = combo("cbproduto", names(db, QStringLiteral("SELECT nome FROM produtos ORDER BY nome")), true);
    cbtipoprod = combo("cbtipoprod", kPersonalTypes, false);
    cbadministradora = combo("cbadministradora", names(db, QStringLiteral("SELECT nome FROM adma WHERE ativo = 'S' ORDER BY nome")), true);
    btnovo = button("btnovo", QStringLiteral("Gerar Comissões"));
    btgravar = button("btgravar", QStringLiteral("Atualizar"));
    btexcluir = button("btexcluir", QStringLiteral("Excluir Comissionamento"));
    btcancelar = button("btcancelar", QStringLiteral("Sair"));
    connect(btnovo, &QPushButton::clicked, this, &TFrmComPersonal::btnovoClick);
    connect(btgravar, &QPushButton::clicked, this, &TFrmComPersonal::btgravarClick);
    connect(btexcluir, &QPushButton::clicked, this, &TFrmComPersonal::btexcluirClick);
    connect(btcancelar, &QPushButton::clicked, this, &QDialog::reject);
    Gauge1 = new QProgressBar;
    Gauge1->setObjectName(QStringLiteral("Gauge1"));
    Gauge1->setVisible(false);

    auto* fields = new QGridLayout;
    int col = 0;
    // Every combo reloads the grid when activated, so the grid always shows the filter formed by
    // input() from the current combo texts.
    for (auto [label, w] : {std::pair{QStringLiteral("Seguradora"), cbseguradora},
                            std::pair{QStringLiteral("Repasse"), cbvendedor},
                            std::pair{QStringLiteral("Produto"), cbproduto},
                            std::pair{QStringLiteral("Tipo"), cbtipoprod},
                            std::pair{QStringLiteral("Adminstr."), cbadministradora}}) {
        fields->addWidget(new QLabel(label), 0, col);
        fields->addWidget(w, 1, col);
        w->setMinimumWidth(120);
        connect(w, &QComboBox::activated, this, &TFrmComPersonal::reload);
        ++col;
    }
    auto* rateRow = new QGridLayout;
    rateEdits(edcom, rateRow, 0, 0);
    rateRow->setColumnStretch(6, 1);
    auto* buttons = new QHBoxLayout;
    for (QPushButton* b : {btnovo, btgravar, btexcluir})
        buttons->addWidget(b);
    buttons->addStretch();
    buttons->addWidget(btcancelar);

    DBGrid1 = grid(m_model, this);
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // The menu is created once and reused; the lambda opens it at the click point mapped from the
    // grid's viewport.
    auto* menu = new QMenu(this);
    connect(menu->addAction(QStringLiteral("Atualizar Comissões dos Seguros")), &QAction::triggered,
            this, &TFrmComPersonal::AtualizarComissoesClick);
    connect(menu->addAction(QStringLiteral("Reconectar ao BD")), &QAction::triggered, this,
            &TFrmComPersonal::ReconectarClick);
    connect(DBGrid1, &QWidget::customContextMenuRequested, this,
            [this, menu](const QPoint& p) { menu->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(rateRow);
    layout->addLayout(buttons);
    layout->addWidget(Gauge1);
    layout->addWidget(DBGrid1, 1);
    FieldConventions::install(this);
    // A Cancel returns nullopt. OK returns the text, which may be empty; AtualizarComissoesClick
    // calls this only when it is set.
    askBaseDate = [this]() -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(this, QStringLiteral("Digite a Data Base"),
                                                   QStringLiteral("Data Base"), QLineEdit::Normal,
                                                   QString(), &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
    // First fill, with every combo blank.
    fillGrid();
    resize(980, 600);
}

// tipoItem is passed whole (e.g. "01-PME") while the other texts are trimmed;
// AtualizarComissoesClick takes only the code through left(2).
PersonalRateInput TFrmComPersonal::input() const
{
    PersonalRateInput in;
    in.seguradora = cbseguradora->currentText().trimmed();
    in.vendedor = cbvendedor->currentText().trimmed();
    in.produto = cbproduto->currentText().trimmed();
    in.tipoItem = cbtipoprod->currentText();
    in.administradora = cbadministradora->currentText().trimmed();
    return in;
}

void TFrmComPersonal::reload()
{
    fillGrid();
}

// Six rate columns here, against five in the brokerage grid. On failure the message is shown and
// the previous rows stay.
void TFrmComPersonal::fillGrid()
{
    auto rows = loadPersonalRates(m_db, input());
    if (!rows)
        return inform(rows.error().message, kAttention);
    m_rows = std::move(rows.value());
    m_model->clear();
    QStringList headings{QStringLiteral("Seguradora"), QStringLiteral("Administradora"),
                         QStringLiteral("Vendedor"), QStringLiteral("Tipo"), QStringLiteral("Produto")};
    for (int i = 1; i <= 6; ++i)
        headings << QStringLiteral("%1ª Com.").arg(i);
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items{cell(r["fantasia"]), cell(r["nomeadma"]), cell(r["apelido"]),
                                    cell(personalTypeName(r["tipo"].toString())), cell(r["nomeproduto"])};
        for (int i = 1; i <= 6; ++i)
            items << cell(r[QStringLiteral("com%1").arg(i)], true);
        m_model->appendRow(items);
    }
}

// A product type is required, then a confirmation. Empty rate edits count as 0.
void TFrmComPersonal::btnovoClick()
{
    if (cbtipoprod->currentText().isEmpty()) {
        inform(QStringLiteral("Escolha o Tipo do Produto!!!"), kAttention);
        cbtipoprod->setFocus();
        return;
    }
    if (!ask(QStringLiteral("Confirma Procedimento?"), QStringLiteral("Gerar Comissões")))
        return;
    PersonalRateInput in = input();
    auto com = rates(edcom);
    if (!com)
        return showError(com.error());
    in.com = *com;
    Gauge1->setValue(0);
    Gauge1->setVisible(true);
    // The maximum is reset from each callback's total. processEvents excludes user input so the
    // bar repaints while clicks and keys wait until generation ends.
    auto n = generatePersonalRates(m_db, in, m_user, [this](qint64 done, qint64 total, const QString&) {
        Gauge1->setMaximum(int(total));
        Gauge1->setValue(int(done));
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    });
    // Hidden before the result is checked, so a failure does not leave the bar showing.
    Gauge1->setVisible(false);
    if (!n)
        return inform(n.error().message, kAttention);
    inform(QStringLiteral("Processamento Finalizado"), kAttention);
    fillGrid();
}

void TFrmComPersonal::btgravarClick()
{
    // Without a first rate the click silently does nothing.
    if (edcom[0]->text().trimmed().isEmpty())
        return;
    PersonalRateInput in = input();
    auto com = rates(edcom);
    if (!com)
        return showError(com.error());
    in.com = *com;
    if (auto n = updatePersonalRates(m_db, in); !n)
        return inform(n.error().message, kAttention);
    fillGrid();
}

void TFrmComPersonal::btexcluirClick()
{
    // An insurer is required. The remaining combos narrow or widen what input() passes to
    // deletePersonalRates.
    if (cbseguradora->currentText().trimmed().isEmpty()) {
        inform(QStringLiteral("Escolha a Seguradora!!!"), kAttention);
        cbseguradora->setFocus();
        return;
    }
    if (!ask(QStringLiteral("Confima Operação?"), QStringLiteral("Excluir o Comissionamento")))
        return;
    if (auto n = deletePersonalRates(m_db, input(), m_user); !n)
        return inform(n.error().message, kAttention);
    fillGrid();
    btnovo->setFocus();
}

// Needs a product type and a selected row; then it asks for a base date, which may be left empty.
void TFrmComPersonal::AtualizarComissoesClick()
{
    if (cbtipoprod->currentText().isEmpty())
        return inform(QStringLiteral("Escolha o Tipo do Produto!!!"), kAttention);
    const int at = DBGrid1->currentIndex().row();
    if (at < 0 || at >= m_rows.size())
        return inform(QStringLiteral("Selecione o comissionamento a copiar!"), kAttention);
    const Row& row = m_rows[at];
    const std::optional<QString> typed = askBaseDate ? askBaseDate() : std::nullopt;
    if (!typed)
        return;
    // An empty date leaves `base` a null QDate. Text that does not parse as dd/MM/yyyy is refused
    // before anything is counted.
    QDate base;
    if (!isEmptyDateText(*typed)) {
        base = QDate::fromString(typed->trimmed(), QStringLiteral("dd/MM/yyyy"));
        if (!base.isValid())
            return inform(QStringLiteral("Data Inválida!"), kAttention);
    }
    // The codes come from the selected row, but the type comes from the combo, not from the row's
    // own tipo.
    RateCopy copy;
    copy.seguradora = row["seguradora"].toInt();
    copy.produtor = row["vendedor"].toInt();
    copy.adma = row["adma"].toInt();
    copy.tipo = cbtipoprod->currentText().left(2);
    copy.baseDate = base;
    // Grid fields com1..com6 go to copy.com[0..5].
    for (int i = 0; i < 6; ++i)
        copy.com[size_t(i)] = row[QStringLiteral("com%1").arg(i + 1)].toDouble();
    copy.description = row["fantasia"].toString() + QStringLiteral(" - ") + cbtipoprod->currentText()
        + QStringLiteral(" - ") + row["nomeadma"].toString();
    // The affected proposals are counted first so the confirmation can show the number; copying
    // runs only after a yes.
    auto n = countRateCopy(m_db, copy);
    if (!n)
        return inform(n.error().message, kAttention);
    if (!ask(QStringLiteral("%1 proposta(s) terão as comissões alteradas. Confirma?").arg(*n)))
        return;
    auto done = copyRatesToProposals(m_db, copy, m_user);
    if (!done)
        return showError(done.error());
    inform(QStringLiteral("Processamento Finalizado"), kAttention);
}

void TFrmComPersonal::ReconectarClick()
{
    // A new connection first: the old one is given up only once the new one works.
    auto again = Db::connect(m_db.settings(), m_db.connectionName() + QStringLiteral("-r"));
    if (!again)
        return showError(again.error());
    m_db.close();
    m_db = std::move(*again);
}

// ---- Alterar Comissões

TFrmAlterarComissoes::TFrmAlterarComissoes(Db& db, const QString&, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setWindowTitle(QStringLiteral("Alterar Comissões"));
    auto* box = new QGroupBox(QStringLiteral("Opção"));
    auto* boxLayout = new QHBoxLayout(box);
    rbProposta = new QRadioButton(QStringLiteral("Proposta"));
    rbnome = new QRadioButton(QStringLiteral("Nome"));
    rbVendedor = new QRadioButton(QStringLiteral("Vendedor"));
    rbProposta->setObjectName(QStringLiteral("rbProposta"));
    rbnome->setObjectName(QStringLiteral("rbnome"));
    rbVendedor->setObjectName(QStringLiteral("rbVendedor"));
    // "Nome" is the default search kind.
    rbnome->setChecked(true);
    edpesquisa = new QLineEdit;
    edpesquisa->setObjectName(QStringLiteral("edpesquisa"));
    for (QRadioButton* r : {rbProposta, rbnome, rbVendedor}) {
        boxLayout->addWidget(r);
        // Switching the search kind clears the text, so a value typed for one kind is not searched
        // as another.
        connect(r, &QRadioButton::clicked, this, [this] {
            edpesquisa->clear();
            edpesquisa->setFocus();
        });
    }
    // The search runs when editing finishes, i.e. on Enter or when focus leaves the field.
    connect(edpesquisa, &QLineEdit::editingFinished, this, &TFrmAlterarComissoes::search);

    auto* top = new QGridLayout;
    top->addWidget(box, 0, 0, 2, 1);
    top->addWidget(new QLabel(QStringLiteral("Pesquisar")), 0, 1);
    top->addWidget(edpesquisa, 1, 1);
    top->setColumnStretch(1, 1);

    auto* rateRow = new QGridLayout;
    rateEdits(edcom, rateRow, 0, 0);
    eddesccom = new QLineEdit;
    eddesccom->setObjectName(QStringLiteral("eddesccom"));
    eddesccom->setAlignment(Qt::AlignRight);
    eddesccom->setMaximumWidth(70);
    makeMoneyField(eddesccom);
    rateRow->addWidget(new QLabel(QStringLiteral("Desc. Com")), 0, 6);
    rateRow->addWidget(eddesccom, 1, 6);
    btgravar = button("btgravar", QStringLiteral("Atualizar"));
    BitBtn1 = button("BitBtn1", QStringLiteral("Sair"));
    connect(btgravar, &QPushButton::clicked, this, &TFrmAlterarComissoes::btgravarClick);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    rateRow->addWidget(btgravar, 1, 7);
    rateRow->addWidget(BitBtn1, 1, 8);
    rateRow->setColumnStretch(9, 1);

    DBGrid1 = grid(m_model, this);
    // Lets eventFilter catch F12 and F11 on the grid.
    DBGrid1->installEventFilter(this);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);
    layout->addLayout(rateRow);
    layout->addWidget(keyHintLine({QStringLiteral("F12 - Comissões PME"), QStringLiteral("F11 - Desconto de Comissões")}));
    FieldConventions::install(this);
    resize(1100, 600);
}

void TFrmAlterarComissoes::search()
{
    // An empty search text does nothing and keeps the current grid.
    if (edpesquisa->text().trimmed().isEmpty())
        return;
    // Proposta and Vendedor are checked first; any other state falls back to Nome.
    const RateSearch by = rbProposta->isChecked()   ? RateSearch::Proposta
                              : rbVendedor->isChecked() ? RateSearch::Vendedor
                                                        : RateSearch::Nome;
    auto rows = searchProposalRates(m_db, by, edpesquisa->text());
    if (!rows)
        return showError(rows.error());
    m_rows = std::move(rows.value());
    m_model->clear();
    QStringList headings{QStringLiteral("Nome Segurado"), QStringLiteral("Proposta"),
                         QStringLiteral("Vendedor(a)"), QStringLiteral("Seguradora"),
                         QStringLiteral("Produto"), QStringLiteral("Prêmio Liq.")};
    for (int i = 1; i <= 6; ++i)
        headings << QStringLiteral("Com. %1ª").arg(i);
    headings << QStringLiteral("Desc. Com.");
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items{cell(r["nomesegurado"]), cell(r["proposta"]), cell(r["apelido"]),
                                    cell(r["fantasia"]), cell(r["nome"]), cell(r["vlrcomissionado"], true)};
        for (int i = 1; i <= 6; ++i)
            items << cell(r[QStringLiteral("com%1").arg(i)], true);
        items << cell(r["desccom"], true);
        m_model->appendRow(items);
    }
    // The model is set once, so the selection model stays the same; UniqueConnection keeps
    // repeated searches from adding duplicate connections.
    connect(DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFrmAlterarComissoes::showCurrent, Qt::UniqueConnection);
    // Selecting the first row triggers showCurrent, which fills the edits.
    if (!m_rows.isEmpty())
        DBGrid1->selectRow(0);
}

void TFrmAlterarComissoes::showCurrent()
{
    const int at = DBGrid1->currentIndex().row();
    if (at < 0 || at >= m_rows.size())
        return;
    // Values at or below zero, or non-numeric ones, show as "0,00". For example, 2.5 shows through
    // plainTwoDecimals.
    auto shown = [](const QVariant& v) {
        return v.toDouble() > 0 ? plainTwoDecimals(v.toDouble()) : QStringLiteral("0,00");
    };
    for (int i = 0; i < 6; ++i)
        edcom[size_t(i)]->setText(shown(m_rows[at][QStringLiteral("com%1").arg(i + 1)]));
    eddesccom->setText(shown(m_rows[at]["desccom"]));
}

// Needs a selected row. Empty rate edits save as 0, and an empty discount saves as 0.0.
void TFrmAlterarComissoes::btgravarClick()
{
    const int at = DBGrid1->currentIndex().row();
    if (at < 0 || at >= m_rows.size())
        return;
    auto com = rates(edcom);
    if (!com)
        return showError(com.error());
    auto desc = eddesccom->text().trimmed().isEmpty() ? Result<double>(0.0) : moneyFromText(eddesccom->text());
    if (!desc)
        return showError(desc.error());
    if (auto st = updateProposalRates(m_db, m_rows[at]["codigo"].toInt(), *com, *desc); !st)
        return showError(st.error());
    // search() replaces m_rows, so the row is picked again by index, clamped to the new size. For
    // example, `at` = 4 with 3 rows gives 2, and no rows gives -1.
    search();
    DBGrid1->selectRow(std::min(at, int(m_rows.size()) - 1));
}

void TFrmAlterarComissoes::fillDefaults()
{
    // Runs only after a yes. The batch covers whatever fillDefaultPmeRates selects, not just the
    // rows shown.
    if (!ask(QStringLiteral("Atualizar Comissões?")))
        return;
    if (auto n = fillDefaultPmeRates(m_db); !n)
        return showError(n.error());
    inform(QStringLiteral("FIM DE PROCESSAMENTO"), kAttention);
}

void TFrmAlterarComissoes::fillDiscounts()
{
    // Same pattern for the discount batch; the grid is not refreshed afterwards.
    if (!ask(QStringLiteral("Atualizar Desconto de Comissões?")))
        return;
    if (auto n = fillCommissionDiscounts(m_db); !n)
        return showError(n.error());
    inform(QStringLiteral("FIM DE PROCESSAMENTO"), kAttention);
}

bool TFrmAlterarComissoes::eventFilter(QObject* watched, QEvent* event)
{
    // Only F12 and F11 pressed on the grid are consumed. Every other event, and keys on other
    // widgets, go to the base filter.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F12) {
            fillDefaults();
            return true;
        }
        if (key == Qt::Key_F11) {
            fillDiscounts();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}
