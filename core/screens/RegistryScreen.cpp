/*
 * A generic record screen driven by a RegistryDecl. It has a Consulta tab with a search field,
 * option radio buttons and a grid, and a Cadastro tab with one field per declared RegistryField
 * plus action and navigation buttons. Searches fill m_rows through searchRegistry, and showRow
 * copies one row into m_shown and the fields. The buttons move between the Browse, New and Change
 * states through setState. btgravarClick converts each field's text by its kind, saves it, then
 * reruns the last search and shows the saved key. In picker mode, a grid double click or Enter
 * stores the row's codigo and accepts the dialog.
 */
#include "core/screens/RegistryScreen.h"

#include "core/InputHelpers.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/report/Report.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace arvo {

namespace {

// Caption of a search option's radio button; a value not listed yields an empty string.
QString optionCaption(SearchOption o)
{
    switch (o) {
    case SearchOption::Codigo: return QStringLiteral("Código");
    case SearchOption::Nome: return QStringLiteral("Nome");
    case SearchOption::Fantasia: return QStringLiteral("Fantasia");
    case SearchOption::CnpjCpf: return QStringLiteral("CNPJ/CPF");
    case SearchOption::Geral: return QStringLiteral("Geral");
    }
    return {};
}

// A distinct object name for each option's radio button; a value not listed yields an empty
// string.
QString optionObjectName(SearchOption o)
{
    switch (o) {
    case SearchOption::Codigo: return QStringLiteral("rbcodigo");
    case SearchOption::Nome: return QStringLiteral("rbnome");
    case SearchOption::Fantasia: return QStringLiteral("rbfantasia");
    case SearchOption::CnpjCpf: return QStringLiteral("rbcpf");
    case SearchOption::Geral: return QStringLiteral("rbgeral");
    }
    return {};
}

// A null value shows as empty text whatever the kind. Money and dates use the display formats, and
// other kinds use their plain string form.
QString shownValue(const QVariant& v, RegistryField::Kind kind)
{
    if (v.isNull())
        return {};
    switch (kind) {
    case RegistryField::Money: return moneyForDisplay(v.toDouble());
    case RegistryField::Date: return report::formatValue(v, report::Mask::Date);
    default: return v.toString();
    }
}

void keepUpperCase(QLineEdit* edit)
{
    keepTypedCase(edit, true);
}

// A field that only shows a value hands the focus on to its neighbour.
class PassFocusOn : public QObject
{
public:
    // Parented to the field, so the filter lives and dies with it.
    explicit PassFocusOn(QLineEdit* field) : QObject(field) { field->installEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::FocusIn) {
            const auto reason = static_cast<QFocusEvent*>(event)->reason();
            // Only focus that arrives by Tab, Backtab, mouse or another reason is passed on. Focus
            // from a popup, a shortcut or window activation stays on the field.
            if (reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason ||
                reason == Qt::MouseFocusReason || reason == Qt::OtherFocusReason) {
                auto* w = static_cast<QWidget*>(watched);
                // Deferred to the event loop so the move happens after Qt finishes the focus
                // change. If the field lost the focus in the meantime, nothing moves. Backtab
                // passes the focus backwards, so Shift+Tab does not bounce forward again.
                QTimer::singleShot(0, w, [w, back = reason == Qt::BacktabFocusReason]() {
                    if (w->hasFocus())
                        focusNextField(w, back);
                });
            }
        }
        // Never consumes the event; the field still receives its focus.
        return false;
    }
};

} // namespace

// Build order matters. buildDataTab creates m_gravar, which the F12 option reads below, and m_sair
// and the guard must exist before setState touches them. The screen opens on a Geral search
// showing its first row, or empty fields when nothing is found.
RegistryScreen::RegistryScreen(Db& db, QString currentUser, RegistryDecl decl, QWidget* parent)
    : QDialog(parent), m_db(db), m_user(std::move(currentUser)), m_decl(std::move(decl))
{
    setWindowTitle(m_decl.caption);
    auto* layout = new QVBoxLayout(this);
    m_tabs = new QTabWidget(this);
    layout->addWidget(m_tabs);
    buildSearchTab();
    buildDataTab();
    m_sair = new QPushButton(QStringLiteral("Sair"), this);
    m_sair->setObjectName(QStringLiteral("btsair"));
    m_sair->setAutoDefault(false);
    connect(m_sair, &QPushButton::clicked, this, &RegistryScreen::btsairClick);
    markExitButton(m_sair);
    layout->addWidget(m_sair, 0, Qt::AlignRight);
    m_guard = new DiscardGuard(this);

    FieldOptions keys;
    if (m_decl.dataKeys) {
        keys.upArrowGoesBack = true;
        keys.escapeCloses = true;
        keys.f12Button = m_gravar;
    }
    FieldConventions::install(this, keys);
    runSearch(SearchOption::Geral, {});
    showRow(m_rows.isEmpty() ? -1 : 0);
    setState(State::Browse);
}

RegistryScreen::~RegistryScreen()
{
    // Hiding the window moves the focus out of the search field; that is no longer an exit.
    disconnect(m_search, nullptr, this, nullptr);
}

void RegistryScreen::buildSearchTab()
{
    m_searchTab = new QWidget;
    auto* v = new QVBoxLayout(m_searchTab);
    auto* top = new QHBoxLayout;
    top->addWidget(new QLabel(QStringLiteral("Pesquisar")));
    m_search = new QLineEdit;
    m_search->setObjectName(QStringLiteral("edpesquisa"));
    keepUpperCase(m_search);
    // editingFinished fires both on Enter and on leaving the field, so either one runs a search.
    connect(m_search, &QLineEdit::editingFinished, this, &RegistryScreen::edpesquisaExit);
    top->addWidget(m_search);
    auto* group = new QGroupBox(QStringLiteral("Opção"));
    auto* g = new QHBoxLayout(group);
    // Only the declared options get buttons, in declared order. m_options pairs each option with
    // its button so edpesquisaExit can find the checked one.
    for (SearchOption o : m_decl.searchOptions) {
        auto* rb = new QRadioButton(optionCaption(o));
        rb->setObjectName(optionObjectName(o));
        g->addWidget(rb);
        m_options.append({o, rb});
        // Only Geral reacts at once to a click; the other options take effect at the next
        // search-field exit.
        if (o == SearchOption::Geral)
            connect(rb, &QRadioButton::clicked, this, &RegistryScreen::rbgeralClick);
    }
    // Nome starts checked when it is declared. Otherwise no button is checked, and edpesquisaExit
    // still falls back to Nome.
    for (auto& [o, rb] : m_options)
        if (o == SearchOption::Nome)
            rb->setChecked(true);
    top->addWidget(group);
    v->addLayout(top);

    m_grid = new QTableView;
    m_grid->setObjectName(QStringLiteral("DBGrid1"));
    // fillGrid appends model rows in m_rows order, so a grid row number indexes m_rows directly.
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new QStandardItemModel(this);
    m_grid->setModel(m_model);
    // The filter turns Enter on the grid into the double-click action.
    m_grid->installEventFilter(this);
    connect(m_grid, &QTableView::doubleClicked, this, &RegistryScreen::DBGrid1DblClick);
    v->addWidget(m_grid);
    m_tabs->addTab(m_searchTab, QStringLiteral("Consulta"));
}

void RegistryScreen::buildDataTab()
{
    m_dataTab = new QWidget;
    auto* v = new QVBoxLayout(m_dataTab);
    m_panel = new QWidget;
    m_panel->setObjectName(QStringLiteral("pndados"));
    auto* form = new QFormLayout(m_panel);
    // m_fields gets one edit per declared field, in the same order. Index i therefore means the
    // same field in m_decl.fields and m_fields, which field(), showRow and btgravarClick all rely
    // on.
    for (const RegistryField& f : m_decl.fields) {
        QWidget* widget = nullptr;
        QLineEdit* edit = nullptr;
        if (!f.choices.isEmpty()) {
            // An editable drop-down: its line edit is the field the screen reads and fills.
            auto* combo = new QComboBox;
            combo->setObjectName(f.objectName);
            combo->setEditable(true);
            combo->setInsertPolicy(QComboBox::NoInsert);
            combo->addItems(f.choices);
            edit = combo->lineEdit();
            widget = combo;
        } else {
            edit = new QLineEdit;
            edit->setObjectName(f.objectName);
            widget = edit;
        }
        // The length limit and the mask go on the line edit, including the one inside a combo.
        if (f.maxLength > 0)
            edit->setMaxLength(f.maxLength);
        if (!f.inputMask.isEmpty())
            edit->setInputMask(f.inputMask);
        switch (f.kind) {
        case RegistryField::Money: makeMoneyField(edit); break;
        case RegistryField::Integer: makeNumeric(edit); break;
        case RegistryField::Date: new DateField(edit, false); break;
        case RegistryField::Text:
            // lower wins over upper when both are set, the same precedence btgravarClick uses when
            // saving.
            if (f.lower)
                keepTypedCase(edit, false);
            else if (f.upper)
                keepUpperCase(edit);
            break;
        }
        // A read-only field is skipped when saving, and it passes the focus on to the next field.
        if (f.readOnly) {
            edit->setReadOnly(true);
            new PassFocusOn(edit);
        }
        form->addRow(f.label, widget);
        m_fields.append(edit);
    }
    v->addWidget(m_panel);

    auto* buttons = new QHBoxLayout;
    // Every button has autoDefault off, so Enter in a field presses none of them.
    auto button = [&](const QString& name, const QString& text, auto slot) {
        auto* b = new QPushButton(text);
        b->setObjectName(name);
        b->setAutoDefault(false);
        connect(b, &QPushButton::clicked, this, slot);
        buttons->addWidget(b);
        return b;
    };
    m_novo = button(QStringLiteral("btnovo"), QStringLiteral("Novo"), &RegistryScreen::btnovoClick);
    m_gravar = button(QStringLiteral("btgravar"), QStringLiteral("Gravar"),
                      &RegistryScreen::btgravarClick);
    m_alterar = button(QStringLiteral("btalterar"), QStringLiteral("Alterar"),
                       &RegistryScreen::btalterarClick);
    m_excluir = button(QStringLiteral("btexcluir"), QStringLiteral("Excluir"),
                       &RegistryScreen::btexcluirClick);
    m_relatorio = button(QStringLiteral("btrelatorio"), QStringLiteral("Relatório"),
                         &RegistryScreen::btrelatorioClick);
    // Navigation buttons are kept in m_navigation so setState can enable or disable them together.
    const struct { const char* name; const char* text; const char* hint; void (RegistryScreen::*slot)(); } nav[] = {
        {"btprimeiro", "|<", "Primeiro Registro", &RegistryScreen::btprimeiroClick},
        {"btanterior", "<", "Registro Anterior", &RegistryScreen::btanteriorClick},
        {"btproximo", ">", "Próximo Registro", &RegistryScreen::btproximoClick},
        {"btultimo", ">|", "Último Registro", &RegistryScreen::btultimoClick},
    };
    for (const auto& n : nav) {
        QPushButton* b = button(QString::fromLatin1(n.name), QString::fromLatin1(n.text), n.slot);
        b->setToolTip(QString::fromUtf8(n.hint));
        m_navigation.append(b);
    }
    v->addLayout(buttons);
    // The hint line appears only with dataKeys, matching the F12 and Escape options the
    // constructor installs.
    if (m_decl.dataKeys)
        v->addWidget(keyHintLine({QStringLiteral("F12 gravar"), QStringLiteral("ESC sair")}));
    m_tabs->addTab(m_dataTab, QStringLiteral("Cadastro"));
}

// Linear search by column name; returns null when no declared field has that column.
QLineEdit* RegistryScreen::field(const QString& column) const
{
    for (int i = 0; i < m_decl.fields.size(); ++i)
        if (m_decl.fields[i].column == column)
            return m_fields[i];
    return nullptr;
}

// The key is the shown row's codigo column. There is none while no row is shown, for example after
// an empty search.
std::optional<qint64> RegistryScreen::currentKey() const
{
    if (!m_shown)
        return std::nullopt;
    return m_shown->value(QStringLiteral("codigo")).toLongLong();
}

// In Browse, the panel and Gravar are off and the action and navigation buttons are on, with the
// exit button labelled Sair. The editing states invert this and relabel the button Cancelar. The
// guard follows the same editing flag.
void RegistryScreen::setState(State state)
{
    m_state = state;
    const bool browsing = state == State::Browse;
    m_panel->setEnabled(!browsing);
    for (QPushButton* b : {m_novo, m_alterar, m_excluir, m_relatorio})
        b->setEnabled(browsing);
    for (QPushButton* b : m_navigation)
        b->setEnabled(browsing);
    m_gravar->setEnabled(!browsing);
    m_sair->setText(browsing ? QStringLiteral("Sair") : QStringLiteral("Cancelar"));
    m_guard->setEditing(!browsing);
    emit stateChanged(state);
}

void RegistryScreen::reportError(const Error& error)
{
    showError(error);
}

// The option and text are remembered so that refreshes after a save or delete rerun the same
// search. A failed search shows its error and leaves the grid empty.
void RegistryScreen::runSearch(SearchOption option, const QString& text)
{
    m_lastOption = option;
    m_lastText = text;
    auto rows = searchRegistry(m_db, m_decl.table, option, text);
    if (!rows) {
        reportError(rows.error());
        m_rows = Rows{};
    } else {
        m_rows = std::move(rows.value());
    }
    fillGrid();
}

void RegistryScreen::fillGrid()
{
    // clear() also drops the headings, so they are set again from the declaration.
    m_model->clear();
    QStringList headings;
    for (const GridColumn& c : m_decl.grid)
        headings << c.heading;
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items;
        for (const GridColumn& c : m_decl.grid)
            items << new QStandardItem(r[c.column].toString());
        m_model->appendRow(items);
    }
    // Columns as wide as their texts, within reason, so documents and phones read whole.
    m_grid->resizeColumnsToContents();
    // Worked: a column fitted at 400 pixels is cut to 260, and one fitted at 120 stays at 120.
    for (int c = 0; c < m_model->columnCount(); ++c)
        m_grid->setColumnWidth(c, std::min(m_grid->columnWidth(c), 260));
}

void RegistryScreen::clearFields()
{
    for (QLineEdit* e : m_fields)
        e->clear();
}

// Any index outside m_rows, including -1, clears m_shown and the fields. recordShown is emitted in
// both cases.
void RegistryScreen::showRow(int index)
{
    if (index < 0 || index >= m_rows.size()) {
        m_current = -1;
        m_shown.reset();
        clearFields();
        emit recordShown();
        return;
    }
    m_current = index;
    m_shown = m_rows[index];
    for (int i = 0; i < m_decl.fields.size(); ++i)
        m_fields[i]->setText(shownValue(m_shown->value(m_decl.fields[i].column), m_decl.fields[i].kind));
    m_grid->selectRow(index);
    emit recordShown();
}

// Reruns the last search and looks for key in the codigo column; when several rows match, the last
// one is kept.
void RegistryScreen::refreshAndShow(qint64 key)
{
    runSearch(m_lastOption, m_lastText);
    int found = -1;
    for (int i = 0; i < m_rows.size(); ++i)
        if (m_rows[i][QStringLiteral("codigo")].toLongLong() == key)
            found = i;
    if (found < 0) {
        // The saved row falls outside the last search: show it alone.
        runSearch(SearchOption::Codigo, QString::number(key));
        found = m_rows.isEmpty() ? -1 : 0;
    }
    showRow(found);
}

void RegistryScreen::btnovoClick()
{
    // Mode 1 marks a new record, so btgravarClick passes no key to the save.
    m_mode = 1;
    clearFields();
    setState(State::New);
    m_tabs->setCurrentWidget(m_dataTab);
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();
}

void RegistryScreen::btalterarClick()
{
    // With no row shown, the screen shows selectMessage and returns to the search tab instead of
    // editing.
    if (!m_shown) {
        messages().show(m_decl.selectMessage, QStringLiteral("Atenção"), MsgIcon::Information,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_searchTab);
        return;
    }
    // Mode 0 makes btgravarClick save under currentKey().
    m_mode = 0;
    setState(State::Change);
    m_tabs->setCurrentWidget(m_dataTab);
    if (!m_fields.isEmpty())
        m_fields.first()->setFocus();
}

void RegistryScreen::btgravarClick()
{
    // Does nothing while browsing.
    if (m_state == State::Browse)
        return;
    QVariantMap values;
    for (int i = 0; i < m_decl.fields.size(); ++i) {
        const RegistryField& f = m_decl.fields[i];
        // Read-only fields are left out of values entirely, so the save receives none of their
        // columns.
        if (f.readOnly)
            continue;
        QLineEdit* edit = m_fields[i];
        QString text = edit->text();
        // Digits take precedence over case, and lower over upper. For example, a digits field
        // holding "12.345-6" is saved as "123456".
        if (f.digits)
            text = digitsOnly(text);
        else if (f.kind == RegistryField::Text && f.lower)
            text = text.toLower();
        else if (f.kind == RegistryField::Text && f.upper)
            text = text.toUpper();
        // Dates are judged empty by isEmptyDateText, and every other kind by its trimmed text.
        const bool empty = f.kind == RegistryField::Date ? isEmptyDateText(text)
                                                         : text.trimmed().isEmpty();
        // The first required empty field in declared order stops the save and takes the focus. An
        // empty optional field is saved as 0.0 for money, as a null date or null integer, or as
        // empty text.
        if (empty && !f.requiredMessage.isEmpty()) {
            messages().show(f.requiredMessage, QStringLiteral("Erro de Preenchimento de Campo"),
                            MsgIcon::Error, MsgButtons::Ok);
            edit->setFocus();
            return;
        }
        QVariant value;
        switch (f.kind) {
        case RegistryField::Text:
            value = text;
            break;
        case RegistryField::Money: {
            if (empty) {
                value = 0.0;
                break;
            }
            // An amount that does not parse shows the parser's own message and keeps the focus on
            // the field.
            const auto money = moneyFromText(text);
            if (!money) {
                messages().show(money.error().message, QStringLiteral("Atenção"), MsgIcon::Error,
                                MsgButtons::Ok);
                edit->setFocus();
                return;
            }
            value = money.value();
            break;
        }
        case RegistryField::Date: {
            if (empty) {
                value = QVariant(QMetaType(QMetaType::QDate));
                break;
            }
            // A text that does not match day/month/year, or names a day past the month's end,
            // gives an invalid date.
            const QDate d = QDate::fromString(text, QStringLiteral("dd/MM/yyyy"));
            if (!d.isValid()) {
                messages().show(QStringLiteral("Data Inválida!"), QStringLiteral("Atenção"),
                                MsgIcon::Error, MsgButtons::Ok);
                edit->setFocus();
                return;
            }
            value = d;
            break;
        }
        case RegistryField::Integer:
            value = empty ? QVariant(QMetaType(QMetaType::LongLong)) : QVariant(text.toLongLong());
            break;
        }
        values[f.column] = value;
    }
    // A new record passes no key; a change passes the shown row's codigo.
    const std::optional<qint64> key = m_mode == 1 ? std::nullopt : currentKey();
    // The declaration's save takes precedence over saveRecord. Either way, the value returned is
    // the saved row's key, which is used to show that row again.
    auto saved = m_decl.save ? m_decl.save(m_db, key, values, m_user)
                             : saveRecord(m_db, m_decl.table, key, values, m_user);
    if (!saved) {
        // The screen stays in its state so nothing typed is lost.
        reportError(saved.error());
        return;
    }
    // Reloads and shows the stored row before returning to Browse, so the fields display the saved
    // values.
    refreshAndShow(saved.value());
    setState(State::Browse);
}

void RegistryScreen::btexcluirClick()
{
    // Like alterar, but it also puts the focus on the search field.
    if (!m_shown) {
        messages().show(m_decl.selectMessage, QStringLiteral("Atenção"), MsgIcon::Information,
                        MsgButtons::Ok);
        m_tabs->setCurrentWidget(m_searchTab);
        m_search->setFocus();
        return;
    }
    const qint64 key = *currentKey();
    // A refusal is shown with the caption Atenção and ends here. The confirmation then uses the
    // declaration's caption and buttons, so with YesNoDefaultNo, pressing Enter does not delete.
    if (deletionRefused(m_decl.inUse, m_db, key, QStringLiteral("Atenção"), m_decl.inUseIcon))
        return;
    if (messages().show(QStringLiteral("Deseja excluir o registro?"), m_decl.deleteCaption,
                        MsgIcon::Question, m_decl.deleteButtons) != MsgAnswer::Yes)
        return;
    // A declared remove gets the whole shown row; deleteRecord gets the key and the value of the
    // table's name column.
    const Status deleted =
        m_decl.remove ? m_decl.remove(m_db, *m_shown, m_user)
                      : deleteRecord(m_db, m_decl.table, key,
                                     m_shown->value(m_decl.table.nameColumn).toString(), m_user);
    // A failed delete shows its error, and the list is still reloaded.
    if (!deleted)
        reportError(deleted.error());
    // Worked: deleting the last of five rows (index 4) leaves four, so min(4, 3) shows the new
    // last row. With emptyAfterDelete the fields are cleared instead.
    const int at = m_current;
    runSearch(m_lastOption, m_lastText);
    showRow(m_decl.emptyAfterDelete ? -1 : std::min(at, int(m_rows.size()) - 1));
}

void RegistryScreen::btrelatorioClick()
{
    // Does nothing unless the declaration asks for a listing report.
    if (!m_decl.listingReport)
        return;
    report::ReportDef def;
    def.title = m_decl.caption;
    // One report column per grid column, each 45 wide and placed every 47: x is 0, 47, 94 and so
    // on.
    double x = 0;
    for (const GridColumn& c : m_decl.grid) {
        def.columns.append(report::Column{c.heading, c.column, x, 45, report::Mask::Text,
                                          report::Align::Left, {}});
        x += 47;
    }
    // The report lists the current m_rows, that is, the result of the last search.
    report::Report(def, m_rows).preview(this);
}

void RegistryScreen::btsairClick()
{
    // In Browse the button closes the dialog; while editing it acts as Cancelar.
    if (m_state == State::Browse) {
        reject();
        return;
    }
    // Abandons the edit and shows the current record again.
    if (!m_guard->mayDiscard())
        return;
    // Showing m_current again refills the fields from m_rows, undoing what was typed. After Novo,
    // this brings back the row shown before it.
    setState(State::Browse);
    showRow(m_current);
}

// Anterior stops at row 0, and with nothing shown it goes to the first row. Proximo stops at the
// last row. On an empty list, Proximo and Ultimo pass -1 and clear the fields.
void RegistryScreen::btprimeiroClick() { showRow(m_rows.isEmpty() ? -1 : 0); }
void RegistryScreen::btanteriorClick() { showRow(std::max(0, m_current - 1)); }
void RegistryScreen::btproximoClick() { showRow(std::min(int(m_rows.size()) - 1, m_current + 1)); }
void RegistryScreen::btultimoClick() { showRow(int(m_rows.size()) - 1); }

void RegistryScreen::edpesquisaExit()
{
    // An empty search text leaves the grid as it is; only the Geral button reloads everything.
    if (m_search->text().isEmpty())
        return;
    // Nome is used when no option is checked.
    SearchOption option = SearchOption::Nome;
    for (auto& [o, rb] : m_options)
        if (rb->isChecked())
            option = o;
    runSearch(option, m_search->text());
    showRow(m_rows.isEmpty() ? -1 : 0);
}

void RegistryScreen::rbgeralClick()
{
    runSearch(SearchOption::Geral, {});
    showRow(m_rows.isEmpty() ? -1 : 0);
}

void RegistryScreen::DBGrid1DblClick()
{
    // The row is -1 when the grid has no current index. The action is ignored while editing, so a
    // double click cannot overwrite fields being typed.
    const int row = m_grid->currentIndex().row();
    if (row < 0 || m_state != State::Browse)
        return;
    if (m_picker) {
        // In picker mode the row's codigo is stored and the dialog accepted, and pick() returns
        // it.
        m_chosen = m_rows[row][QStringLiteral("codigo")].toLongLong();
        accept();
        return;
    }
    showRow(row);
    m_tabs->setCurrentWidget(m_dataTab);
}

bool RegistryScreen::eventFilter(QObject* watched, QEvent* event)
{
    // Enter on the grid acts as a double click and is consumed, so it goes no further.
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

// Opens a picker copy of the screen on the search tab. It returns the chosen codigo, or nothing
// when the dialog closes any other way.
std::optional<qint64> RegistryScreen::pick(Db& db, const QString& user, const RegistryDecl& decl,
                                           QWidget* parent)
{
    RegistryScreen screen(db, user, decl, parent);
    screen.setPicker(true);
    screen.m_tabs->setCurrentWidget(screen.m_searchTab);
    if (screen.exec() != QDialog::Accepted)
        return std::nullopt;
    return screen.chosenKey();
}

} // namespace arvo
