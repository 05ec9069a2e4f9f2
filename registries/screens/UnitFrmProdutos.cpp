/*
 * A modal dialog for keeping products: an editable insurer box and a name field sit in a data
 * panel above a button row, two hint labels and a read-only grid. The screen switches between
 * browsing and editing through setBrowsing, which enables either the panel or the buttons and
 * tells the DiscardGuard whether typed data could be lost. m_rows, filled by refresh from
 * productRows, backs the grid: selectedKey and the click handler index it by the grid's current
 * row. Novo and Alterar set m_mode, which Gravar reads to save a new product or the selected one;
 * F11 and F12 on the grid set the commission and flip the active flag.
 */
#include "registries/screens/UnitFrmProdutos.h"

#include "core/Registry.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "registries/Products.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace arvo;

TFrmProdutos::TFrmProdutos(Db& db, const QString& currentUser, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(currentUser)
{
    setWindowTitle(QStringLiteral("Cadastro de Produtos"));
    resize(640, 480);
    // The guard is owned by the dialog as a child; setBrowsing and btsairClick reach it again
    // through DiscardGuard::of instead of a stored pointer.
    new DiscardGuard(this);
    // Default commission prompt, replaceable through setCommissionPrompt. Cancel gives nullopt,
    // while OK on an empty box gives an empty string, which still goes on to commissionFromText.
    m_prompt = [](QWidget* p) -> std::optional<QString> {
        bool ok = false;
        const QString text = QInputDialog::getText(p, QStringLiteral("Digite a Comissão"),
                                                   QStringLiteral("Alterar Comissão"),
                                                   QLineEdit::Normal, QString(), &ok);
        if (!ok)
            return std::nullopt;
        return text;
    };

    auto* layout = new QVBoxLayout(this);
    pndados = new QWidget;
    pndados->setObjectName(QStringLiteral("pndados"));
    auto* form = new QFormLayout(pndados);
    cbseguradora = new QComboBox;
    cbseguradora->setObjectName(QStringLiteral("cbseguradora"));
    // Editable with NoInsert, so whatever is typed stays only as currentText and is checked
    // against the database by cbseguradoraExit; picking from the list fills the same text.
    cbseguradora->setEditable(true);
    cbseguradora->setInsertPolicy(QComboBox::NoInsert);
    keepTypedCase(cbseguradora->lineEdit());
    form->addRow(QStringLiteral("Seguradora"), cbseguradora);
    ednome = new QLineEdit;
    ednome->setObjectName(QStringLiteral("ednome"));
    ednome->setMaxLength(40);
    keepTypedCase(ednome);
    form->addRow(QStringLiteral("Nome"), ednome);
    layout->addWidget(pndados);

    auto* buttons = new QHBoxLayout;
    // Makes a named button wired to a slot of this dialog and adds it to the row.
    auto button = [&](const char* name, const char* text, void (TFrmProdutos::*slot)()) {
        auto* b = new QPushButton(QString::fromUtf8(text));
        b->setObjectName(QString::fromLatin1(name));
        // With autoDefault off no button becomes the dialog's default just by taking focus, so
        // Enter in a field does not press one.
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    btnovo = button("btnovo", "Novo", &TFrmProdutos::btnovoClick);
    btgravar = button("btgravar", "Gravar", &TFrmProdutos::btgravarClick);
    btalterar = button("btalterar", "Alterar", &TFrmProdutos::btalterarClick);
    btexcluir = button("btexcluir", "Excluir", &TFrmProdutos::btexcluirClick);
    btrelatorio = button("btrelatorio", "Relatório", &TFrmProdutos::btrelatorioClick);
    btsair = button("btsair", "Sair", &TFrmProdutos::btsairClick);
    layout->addLayout(buttons);

    for (const char* hint : {"Pressione: F11 para adicionar comissão",
                             "Pressione: F12 para Ativar/Desativar"}) {
        auto* line = new QLabel(QString::fromUtf8(hint));
        line->setObjectName(QStringLiteral("lbhint"));
        layout->addWidget(line);
    }

    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new QStandardItemModel(this);
    DBGrid1->setModel(m_model);
    // The filter catches F11 and F12 on the grid before the view handles them; see eventFilter.
    DBGrid1->installEventFilter(this);
    connect(DBGrid1, &QTableView::clicked, this, &TFrmProdutos::DBGrid1CellClick);
    layout->addWidget(DBGrid1);

    // Focus leaving the insurer box is caught in eventFilter to run cbseguradoraExit.
    cbseguradora->installEventFilter(this);
    FieldConventions::install(this);

    // When the insurer names cannot be read the error is shown and the box stays empty, but the
    // dialog still opens.
    auto names = productInsurerNames(m_db);
    if (!names)
        showError(names.error());
    else
        cbseguradora->addItems(names.value());
    // Starts with no insurer chosen, so the first Novo sees an empty box.
    cbseguradora->setCurrentIndex(-1);
    refresh();
    // Opens browsing: the data panel and Gravar stay disabled until Novo or Alterar.
    setBrowsing(true);
}

std::optional<qint64> TFrmProdutos::selectedKey() const
{
    // The grid's row indexes m_rows directly because refresh appends one model row per entry in
    // the same order; no current index (-1) or a row beyond m_rows gives nothing.
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_rows.size())
        return std::nullopt;
    return m_rows[row]["codigo"].toLongLong();
}

void TFrmProdutos::setBrowsing(bool browsing)
{
    m_browsing = browsing;
    pndados->setEnabled(!browsing);
    for (QPushButton* b : {btnovo, btalterar, btexcluir, btrelatorio})
        b->setEnabled(browsing);
    btgravar->setEnabled(!browsing);
    // The exit button doubles as Cancel while editing; btsairClick reads m_browsing to tell the
    // two apart.
    btsair->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    // The guard learns whether an edit is under way, so it knows when typed data could be
    // discarded.
    DiscardGuard::of(this)->setEditing(!browsing);
}

void TFrmProdutos::clearFields()
{
    cbseguradora->setCurrentIndex(-1);
    // The edit text is cleared explicitly too, so no typed insurer name stays in the editable box.
    cbseguradora->setEditText(QString());
    ednome->clear();
}

void TFrmProdutos::refresh(std::optional<qint64> select)
{
    // On a failed read the error is shown and m_rows is emptied, so selectedKey and the click
    // handler find nothing rather than stale rows.
    auto rows = productRows(m_db);
    if (!rows) {
        showError(rows.error());
        m_rows = Rows{};
    } else {
        m_rows = std::move(rows.value());
    }
    // clear() also drops the header labels, so they are set again on every refresh.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Id"), QStringLiteral("Seguradora"),
                                        QStringLiteral("Nome"), QStringLiteral("Ativo")});
    int selected = -1;
    for (int i = 0; i < m_rows.size(); ++i) {
        const Row& r = m_rows[i];
        m_model->appendRow({new QStandardItem(r["codigo"].toString()),
                            new QStandardItem(r["seguradora_nome"].toString()),
                            new QStandardItem(r["nome"].toString()),
                            new QStandardItem(r["ativo"].toString())});
        // Example: after product 17 is saved, refresh(17) finds the row whose codigo is 17 and
        // makes it current, so F11 and F12 keep acting on that product.
        if (select && r["codigo"].toLongLong() == *select)
            selected = i;
    }
    // Column 2, the name, takes the spare width.
    DBGrid1->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    if (selected >= 0)
        DBGrid1->setCurrentIndex(m_model->index(selected, 0));
}

void TFrmProdutos::DBGrid1CellClick()
{
    // Copies the current row into the fields; the range check skips a row that m_rows no longer
    // holds.
    const int row = DBGrid1->currentIndex().row();
    if (row < 0 || row >= m_rows.size())
        return;
    ednome->setText(m_rows[row]["nome"].toString());
    cbseguradora->setEditText(m_rows[row]["seguradora_nome"].toString());
}

void TFrmProdutos::btnovoClick()
{
    // Mode 1 makes btgravarClick save with no key, that is a new product.
    m_mode = 1;
    clearFields();
    setBrowsing(false);
    cbseguradora->setFocus();
}

void TFrmProdutos::btalterarClick()
{
    // Needs a name in the field and a current row; in this class the name is filled only by a grid
    // click.
    if (ednome->text().isEmpty() || !selectedKey())
        return;
    m_mode = 0;
    setBrowsing(false);
    cbseguradora->setFocus();
}

bool TFrmProdutos::cbseguradoraExit()
{
    const QString text = cbseguradora->currentText();
    // An empty box, or any check while browsing, counts as accepted.
    if (text.isEmpty() || m_browsing)
        return true;
    // Two ways to fail: a query error in the outer result, and an empty inner optional when no
    // insurer has that name.
    auto found = insurerByName(m_db, text);
    if (!found) {
        showError(found.error());
        return false;
    }
    if (!found->has_value()) {
        messages().show(QStringLiteral("Seguradora não Cadastrada!"), QStringLiteral("Atenção"),
                        MsgIcon::Information, MsgButtons::Ok);
        // Focus is put back on the next turn of the event loop, because the focus change that
        // triggered this check is still in progress.
        QTimer::singleShot(0, cbseguradora, [c = cbseguradora]() { c->setFocus(); });
        return false;
    }
    return true;
}

void TFrmProdutos::btgravarClick()
{
    // Gravar is disabled while browsing, but the slot can still be called directly; this check
    // keeps such a call from saving.
    if (m_browsing)
        return;
    const QString name = ednome->text().trimmed();
    const QString insurer = cbseguradora->currentText().trimmed();
    // A blank name or insurer skips the save without a message and the screen stays in editing.
    if (name.isEmpty() || insurer.isEmpty())
        return;
    std::optional<qint64> key;
    // Mode 0 (Alterar) saves onto the selected product and gives up without a current row; mode 1
    // leaves key empty for a new record.
    if (m_mode == 0) {
        key = selectedKey();
        if (!key)
            return;
    }
    auto saved = saveProduct(m_db, key, name, insurer, m_user);
    // An error with an empty detail is shown as an information notice with its message alone; one
    // with detail goes through showError.
    if (!saved) {
        // Nothing typed is lost: the screen stays in its state.
        if (saved.error().detail.isEmpty())
            messages().show(saved.error().message, QStringLiteral("Atenção"),
                            MsgIcon::Information, MsgButtons::Ok);
        else
            showError(saved.error());
        return;
    }
    // The saved product's key, returned by saveProduct, becomes the current row after the re-read.
    refresh(saved.value());
    clearFields();
    setBrowsing(true);
    btnovo->setFocus();
}

void TFrmProdutos::btexcluirClick()
{
    const auto key = selectedKey();
    if (!key)
        return;
    // selectedKey succeeded, so row is inside m_rows here.
    const int row = DBGrid1->currentIndex().row();
    const QString name = m_rows[row]["nome"].toString();
    // A product still in use, as productInUse reports, is refused before the confirmation is ever
    // asked.
    if (deletionRefused([](Db& db, qint64 k) { return productInUse(db, k); }, m_db, *key,
                        QStringLiteral("Operação Impossível"), MsgIcon::Information))
        return;
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), QStringLiteral("Velmor"),
                        MsgIcon::Question, MsgButtons::YesNo) != MsgAnswer::Yes)
        return;
    const Status deleted = deleteProduct(m_db, *key, name, m_user);
    if (!deleted)
        showError(deleted.error());
    // Even after a failed delete the grid is re-read and the fields cleared, so the screen shows
    // what the database holds.
    refresh();
    clearFields();
}

void TFrmProdutos::btrelatorioClick()
{
    // The products have no report.
}

void TFrmProdutos::btsairClick()
{
    if (m_browsing) {
        // While browsing the button reads Sair and closes the dialog with reject().
        reject();
        return;
    }
    // While editing it acts as Cancel; when the guard does not allow discarding, the edit and its
    // typed text stay.
    if (!DiscardGuard::of(this)->mayDiscard())
        return;
    clearFields();
    setBrowsing(true);
}

void TFrmProdutos::DBGrid1F11()
{
    const auto key = selectedKey();
    if (!key)
        return;
    // Goes through m_prompt, so a replaced prompt answers here; nothing returned means Cancel and
    // nothing is stored.
    const auto typed = m_prompt(this);
    if (!typed)
        return;
    // The text is parsed before storing; on a parse error the message is shown and the stored
    // commission stays as it was.
    auto commission = commissionFromText(*typed);
    if (!commission) {
        showError(commission.error());
        return;
    }
    const Status stored = setProductCommission(m_db, *key, commission.value());
    if (!stored)
        showError(stored.error());
    // Re-read after success or failure alike, keeping the same product current.
    refresh(key);
}

void TFrmProdutos::DBGrid1F12()
{
    const auto key = selectedKey();
    if (!key)
        return;
    // The active flag flips through the generic toggleActive on the products table, not a
    // product-specific call.
    const Status toggled = toggleActive(m_db, productsTable(), *key);
    if (!toggled)
        showError(toggled.error());
    refresh(key);
}

bool TFrmProdutos::eventFilter(QObject* watched, QEvent* event)
{
    // F11 and F12 are consumed by returning true, so the grid's own key handling never sees them;
    // other keys pass on.
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_F11) {
            DBGrid1F11();
            return true;
        }
        if (key == Qt::Key_F12) {
            DBGrid1F12();
            return true;
        }
    }
    if (watched == cbseguradora && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent*>(event)->reason();
        // Focus lost to another window or to a popup, such as the box's own drop-down list, is not
        // a field exit, so the insurer is checked only on moves inside the dialog.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            cbseguradoraExit();
    }
    // Every event, including the checked focus-out, still reaches the watched widget.
    return QDialog::eventFilter(watched, event);
}
