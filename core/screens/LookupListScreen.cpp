/*
 * A dialog over the lookup table that LookupDecl describes. It has a name field that adds an entry
 * when left with a name not yet registered, and a grid of code, name and ativo. Double-clicking a
 * row deletes it after the in-use check and a confirmation. F12 toggles ativo, and in picker mode
 * Return chooses the current row. Every change calls refresh, which reloads m_rows and rebuilds
 * the model, so grid row numbers index m_rows directly.
 */
#include "core/screens/LookupListScreen.h"

#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

namespace arvo {

LookupListScreen::LookupListScreen(Db& db, QString currentUser, LookupDecl decl, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(std::move(currentUser)), m_decl(std::move(decl))
{
    setWindowTitle(m_decl.caption);
    resize(440, 460);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(m_decl.nameLabel));
    m_name = new QLineEdit;
    m_name->setObjectName(m_decl.nameObject);
    if (m_decl.maxLength > 0)
        m_name->setMaxLength(m_decl.maxLength);
    // Upper-cases the text as it is typed and keeps the cursor in place. setText does not emit
    // textEdited, so this does not loop.
    connect(m_name, &QLineEdit::textEdited, m_name, [this](const QString& text) {
        const int pos = m_name->cursorPosition();
        m_name->setText(text.toUpper());
        m_name->setCursorPosition(pos);
    });
    // editingFinished fires on Return or when the field loses the focus.
    connect(m_name, &QLineEdit::editingFinished, this, &LookupListScreen::ednomeExit);
    layout->addWidget(m_name);
    for (const QString& hint : m_decl.hints) {
        auto* line = new QLabel(hint);
        line->setObjectName(QStringLiteral("lbhint"));
        layout->addWidget(line);
    }
    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    m_grid->setToolTip(QStringLiteral("Dê um duplo clique para Excluir o Registro"));
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_model = new QStandardItemModel(this);
    m_grid->setModel(m_model);
    // Lets eventFilter see the grid's Return and F12 keys.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &LookupListScreen::DBGrid1DblClick);
    layout->addWidget(m_grid);
    FieldConventions::install(this);
    refresh();
}

LookupListScreen::~LookupListScreen()
{
    // Hiding the window moves the focus out of the name field; that is no longer an exit.
    disconnect(m_name, nullptr, this, nullptr);
}

void LookupListScreen::reportError(const Error& error)
{
    showError(error);
}

void LookupListScreen::refresh()
{
    auto rows = searchRegistry(m_db, m_decl.table, SearchOption::Geral, {});
    // On failure the grid is emptied, and the row checks then refuse every index.
    if (!rows) {
        reportError(rows.error());
        m_rows = Rows{};
    } else {
        m_rows = std::move(rows.value());
    }
    // clear() also drops the header labels, so they are set again on each refresh.
    m_model->clear();
    m_model->setHorizontalHeaderLabels({QStringLiteral("Código"), m_decl.nameLabel,
                                        QStringLiteral("Ativo")});
    for (const Row& r : m_rows)
        m_model->appendRow({new QStandardItem(r["codigo"].toString()),
                            new QStandardItem(r[m_decl.table.nameColumn].toString()),
                            new QStandardItem(r["ativo"].toString())});
    m_grid->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}

void LookupListScreen::ednomeExit()
{
    const QString name = m_name->text().trimmed().toUpper();
    if (name.isEmpty())
        return;
    auto exists = nameExists(m_db, m_decl.table, name);
    if (!exists) {
        reportError(exists.error());
        return;
    }
    // A name already listed is left as typed.
    if (exists.value())
        return;
    // A declared insert replaces the generic save. The generic save stores the row with ativo "S".
    if (m_decl.insert) {
        const Status inserted = m_decl.insert(m_db, name, m_user);
        if (!inserted) {
            reportError(inserted.error());
            return;
        }
    } else {
        auto saved = saveRecord(m_db, m_decl.table, std::nullopt,
                                {{m_decl.table.nameColumn, name}, {"ativo", "S"}}, m_user);
        if (!saved) {
            reportError(saved.error());
            return;
        }
    }
    m_name->clear();
    refresh();
    m_name->setFocus();
}

void LookupListScreen::DBGrid1DblClick()
{
    const int row = m_grid->currentIndex().row();
    // The row is -1 when the grid has no current index.
    if (row < 0 || row >= m_rows.size())
        return;
    const qint64 key = m_rows[row]["codigo"].toLongLong();
    if (deletionRefused(m_decl.inUse, m_db, key, m_decl.inUseCaption, m_decl.inUseIcon))
        return;
    if (messages().show(m_decl.confirmText, m_decl.confirmCaption, MsgIcon::Question,
                        m_decl.confirmButtons) != MsgAnswer::Yes)
        return;
    // The name is read before refresh replaces m_rows and goes with the key to the deletion.
    const QString name = m_rows[row][m_decl.table.nameColumn].toString();
    const Status deleted = m_decl.remove ? m_decl.remove(m_db, key, name, m_user)
                                         : deleteRecord(m_db, m_decl.table, key, name, m_user);
    if (!deleted)
        reportError(deleted.error());
    // Refreshes even after a failure, so the grid shows what the table holds.
    refresh();
}

bool LookupListScreen::eventFilter(QObject* watched, QEvent* event)
{
    if (m_picker && watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            const int row = m_grid->currentIndex().row();
            if (row >= 0 && row < m_rows.size()) {
                m_chosen = m_rows[row]["codigo"].toLongLong();
                accept();
            }
            // Return is consumed even without a valid row, so it never reaches the dialog.
            return true;
        }
    }
    if (watched == m_grid && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_F12) {
        const int row = m_grid->currentIndex().row();
        if (row >= 0 && row < m_rows.size()) {
            const Status toggled = toggleActive(m_db, m_decl.table, m_rows[row]["codigo"].toLongLong());
            if (!toggled)
                reportError(toggled.error());
            refresh();
            // refresh rebuilds the model, so the same row index is selected again.
            m_grid->selectRow(row);
        }
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace arvo

namespace arvo {

// The dialog runs modally on the stack. Focus starts on the grid so that Return picks the current
// row, and any ending other than accept returns nothing.
std::optional<qint64> LookupListScreen::pick(Db& db, const QString& user, const LookupDecl& decl,
                                             QWidget* parent)
{
    LookupListScreen screen(db, user, decl, parent);
    screen.setPicker(true);
    screen.m_grid->setFocus();
    if (screen.exec() != QDialog::Accepted)
        return std::nullopt;
    return screen.chosenKey();
}

} // namespace arvo
