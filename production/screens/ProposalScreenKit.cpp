/*
 * Shared building blocks for the proposal screens. Factories create named line edits, combos,
 * buttons and read-only grids. `buildHistoryPanel` and `buildConsultPanel` assemble whole tabs and
 * return their widgets in a struct for the screen to wire up. A long task is meant to call
 * startGauge, then report through the callback from gaugeProgress, then finish with stopGauge. The
 * remaining helpers fill the consultation grid from rows, reload and add history notes, and show
 * refusals and prompts through the shared message functions.
 */
#include "production/screens/ProposalScreenKit.h"

#include "core/DateValue.h"
#include "core/InputHelpers.h"
#include "core/screens/ScreenKit.h"

#include <QApplication>
#include <QColor>
#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTabWidget>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

namespace arvo::proposalscreen {

// Reacts only to `textEdited`, so programmatic `setText` calls are never recased. The cursor
// position is saved and restored because `setText` moves the cursor to the end.
void keepCase(QLineEdit* edit, bool upper)
{
    QObject::connect(edit, &QLineEdit::textEdited, edit, [edit, upper](const QString& text) {
        const QString cased = upper ? text.toUpper() : text.toLower();
        if (cased != text) {
            const int pos = edit->cursorPosition();
            edit->setText(cased);
            edit->setCursorPosition(pos);
        }
    });
}

// Focus is set on the next event-loop pass, after the current event has finished. Using `field` as
// the context object drops the call if the field is destroyed first.
void refocus(QWidget* field)
{
    QTimer::singleShot(0, field, [field]() { field->setFocus(); });
}

// A `maxLength` of zero or less keeps QLineEdit's default limit.
QLineEdit* lineEdit(const char* name, int maxLength, bool upper)
{
    auto* e = new QLineEdit;
    e->setObjectName(QString::fromLatin1(name));
    if (maxLength > 0)
        e->setMaxLength(maxLength);
    keepCase(e, upper);
    return e;
}

// Editable for typing, but NoInsert keeps typed text from being added as a new item. Typed text is
// kept in upper case.
QComboBox* nameCombo(const char* name)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    keepCase(c->lineEdit(), true);
    return c;
}

QComboBox* fixedCombo(const char* name, const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->addItems(items);
    return c;
}

// Auto-default is turned off so that pressing Enter in a dialog does not trigger this button.
QPushButton* button(const char* name, const QString& text, const QString& hint)
{
    auto* b = new QPushButton(text);
    b->setObjectName(QString::fromLatin1(name));
    if (!hint.isEmpty())
        b->setToolTip(hint);
    b->setAutoDefault(false);
    return b;
}

// Read-only grid that selects whole rows, one at a time. The headings are set on the model before
// the view is attached.
QTableView* grid(const char* name, QStandardItemModel* model, const QStringList& headings)
{
    auto* v = new QTableView;
    v->setObjectName(QString::fromLatin1(name));
    model->setHorizontalHeaderLabels(headings);
    v->setModel(model);
    v->setSelectionBehavior(QAbstractItemView::SelectRows);
    v->setSelectionMode(QAbstractItemView::SingleSelection);
    v->setEditTriggers(QAbstractItemView::NoEditTriggers);
    v->verticalHeader()->setVisible(false);
    v->horizontalHeader()->setStretchLastSection(true);
    return v;
}

QList<QStandardItem*> itemRow(const QStringList& texts)
{
    QList<QStandardItem*> items;
    for (const QString& t : texts)
        items << new QStandardItem(t);
    return items;
}

QString dateText(const std::optional<QDate>& d)
{
    return d ? d->toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

// The widgets are created without parents and are reparented onto `p.tab` through the layouts. The
// model is owned by `modelOwner`, not by the view. The time field's mask accepts four digits shown
// as HH:MM.
HistoryPanel buildHistoryPanel(QObject* modelOwner, const QString& nameCaption)
{
    HistoryPanel p;
    p.tab = new QWidget;
    p.name = new QLabel;
    p.name->setObjectName(QStringLiteral("lbnomeH"));
    p.observacao = lineEdit("edobservacao", 50);
    p.data = lineEdit("medataobs");
    p.hora = lineEdit("mehoraobs");
    p.hora->setInputMask(QStringLiteral("99:99;_"));
    p.incluir = button("btincluir", QStringLiteral("Incluir"));
    p.sair = button("btsairH", QStringLiteral("Sair"));

    auto* fields = new QHBoxLayout;
    fields->addWidget(new QLabel(QStringLiteral("Observação")));
    fields->addWidget(p.observacao, 3);
    fields->addWidget(new QLabel(QStringLiteral("Data")));
    fields->addWidget(p.data);
    fields->addWidget(new QLabel(QStringLiteral("Hora")));
    fields->addWidget(p.hora);
    fields->addWidget(p.incluir);

    p.model = new QStandardItemModel(modelOwner);
    p.grid = grid("DBGrid3", p.model,
                  {QStringLiteral("Data"), QStringLiteral("Hora"), QStringLiteral("Histórico"),
                   QStringLiteral("Operador(a)"), QStringLiteral("Operação")});
    auto* header = new QHBoxLayout;
    header->addWidget(new QLabel(nameCaption));
    header->addWidget(p.name, 1);
    auto* bottom = new QHBoxLayout;
    bottom->addStretch();
    bottom->addWidget(p.sair);
    auto* v = new QVBoxLayout(p.tab);
    v->addLayout(header);
    v->addLayout(fields);
    v->addWidget(p.grid, 1);
    v->addLayout(bottom);
    return p;
}

// One radio button per option, in order; only the option at index `checked` starts selected, and
// an out-of-range index leaves none selected. The gauge stays hidden until startGauge, and the key
// hints column is added only when hints are given.
ConsultPanel buildConsultPanel(QObject* modelOwner, const QList<SearchOption>& options, int checked,
                               const QString& effectiveHeading, const QStringList& keyHints)
{
    ConsultPanel p;
    p.tab = new QWidget;
    auto* group = new QGroupBox(QStringLiteral("Opção"));
    group->setObjectName(QStringLiteral("rgopcao"));
    auto* gl = new QHBoxLayout(group);
    for (int i = 0; i < options.size(); ++i) {
        auto* rb = new QRadioButton(options[i].caption);
        rb->setObjectName(QString::fromLatin1(options[i].name));
        rb->setChecked(i == checked);
        gl->addWidget(rb);
        p.options << rb;
    }
    p.pesquisa = lineEdit("edpesquisa", 70);
    p.sair = button("btsairC", QStringLiteral("Sair"));
    auto* search = new QHBoxLayout;
    search->addWidget(group, 2);
    search->addWidget(new QLabel(QStringLiteral("Pesquisar")));
    search->addWidget(p.pesquisa, 1);

    p.model = new QStandardItemModel(modelOwner);
    p.grid = grid("DBGrid1", p.model,
                  {QStringLiteral("Nome Segurado"), QStringLiteral("Proposta"),
                   QStringLiteral("Contrato"), QStringLiteral("Produção"), effectiveHeading,
                   QStringLiteral("Vendedor(a)"), QStringLiteral("Seguradora"),
                   QStringLiteral("Produto"), QStringLiteral("Operador(a)"),
                   QStringLiteral("Operação")});

    p.gauge = new QProgressBar;
    p.gauge->setObjectName(QStringLiteral("Gauge1"));
    p.gauge->setVisible(false);
    p.status = new QLabel;
    p.status->setObjectName(QStringLiteral("lbstatus"));
    auto* bottom = new QHBoxLayout;
    if (!keyHints.isEmpty()) {
        auto* keys = new QVBoxLayout;
        for (const QString& hint : keyHints)
            keys->addWidget(new QLabel(hint));
        bottom->addLayout(keys);
    }
    bottom->addWidget(p.status);
    bottom->addWidget(p.gauge, 1);
    bottom->addStretch();
    bottom->addWidget(p.sair);

    auto* v = new QVBoxLayout(p.tab);
    v->addLayout(search);
    v->addWidget(p.grid, 1);
    v->addLayout(bottom);
    return p;
}

// Returns nullopt when the dialog is cancelled. An accepted empty entry comes back as an empty
// string, not as nullopt.
AskText inputDialogAsker(QWidget* parent)
{
    return [parent](const QString& title, const QString& prompt,
                    const QString& preset) -> std::optional<QString> {
        bool ok = false;
        const QString text =
            QInputDialog::getText(parent, title, prompt, QLineEdit::Normal, preset, &ok);
        return ok ? std::optional<QString>(text) : std::nullopt;
    };
}

// Disables the whole screen while the work runs, so its controls cannot be used until stopGauge.
void startGauge(QWidget* screen, QProgressBar* gauge)
{
    gauge->setVisible(true);
    gauge->setValue(0);
    screen->setEnabled(false);
}

// The maximum is kept at least 1, so a total of 0 never gives an empty range. `processEvents`
// without user input lets the bar and label repaint while the screen stays disabled.
Progress gaugeProgress(QProgressBar* gauge, QLabel* status)
{
    return [gauge, status](qint64 done, qint64 total, const QString& text) {
        gauge->setMaximum(int(std::max<qint64>(total, 1)));
        gauge->setValue(int(done));
        status->setText(text);
        QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    };
}

void stopGauge(QWidget* screen, QProgressBar* gauge, QLabel* status)
{
    screen->setEnabled(true);
    gauge->setVisible(false);
    status->clear();
}

// Shows nothing when there is no first-steps text. The message is deferred so it appears after the
// screen is shown.
void tellFirstSteps(QWidget* screen, const ProposalLists& lists)
{
    const QString text = firstStepsText(lists);
    if (text.isEmpty())
        return;
    QTimer::singleShot(0, screen, [text] { inform(text, kAttention, MsgIcon::Information); });
}

// Adds the pages in the order given. The DiscardGuard is parented to the screen and lives as long
// as it. The field conventions map F12 to `gravar`, make the up arrow move back and make Escape
// close the screen.
void layOutScreen(QDialog* screen, QTabWidget* tabs, const QList<QPair<QWidget*, QString>>& pages,
                  int width, int height, QPushButton* gravar)
{
    for (const auto& page : pages)
        tabs->addTab(page.first, page.second);
    auto* layout = new QVBoxLayout(screen);
    layout->addWidget(tabs);
    screen->resize(width, height);
    new DiscardGuard(screen);

    FieldOptions options;
    options.upArrowGoesBack = true;
    options.escapeCloses = true;
    options.f12Button = gravar;
    FieldConventions::install(screen, options);
}

// Switches to the tab containing the named control before focusing it. Nothing happens if no child
// has that name.
void focusControl(QWidget* screen, QTabWidget* tabs, const QString& name)
{
    if (auto* w = screen->findChild<QWidget*>(name)) {
        for (int i = 0; i < tabs->count(); ++i) {
            if (tabs->widget(i)->isAncestorOf(w))
                tabs->setCurrentIndex(i);
        }
        w->setFocus();
    }
}

// Returns true, meaning "stop", when no record is selected; any code of 0 or below counts as
// unselected and shows the prompt.
bool needsProposal(int code)
{
    if (code > 0)
        return false;
    messages().show(QStringLiteral("Selecione um Registro"), kAttention, MsgIcon::Information,
                    MsgButtons::Ok);
    return true;
}

ProposalContext screenContext(const QString& user, int company)
{
    ProposalContext c;
    c.user = user;
    c.today = screenToday();
    c.company = company;
    return c;
}

// Missing fields use the given caption with an error icon; invalid values use the caller's icon;
// unregistered and duplicate entries use an information message.
void showRefusalMessage(const ProposalRefusal& r, const QString& missingCaption, MsgIcon invalidIcon)
{
    switch (r.kind) {
    case ProposalRefusal::Missing:
        messages().show(r.message, missingCaption, MsgIcon::Error, MsgButtons::Ok);
        break;
    case ProposalRefusal::Invalid:
        messages().show(r.message, kAttention, invalidIcon, MsgButtons::Ok);
        break;
    case ProposalRefusal::Unregistered:
    case ProposalRefusal::Duplicate:
        messages().show(r.message, kAttention, MsgIcon::Information, MsgButtons::Ok);
        break;
    }
}

// The edit text is cleared after filling, so an editable combo starts blank instead of showing its
// first item.
void fillCombos(const QList<QPair<QComboBox*, QStringList>>& fill)
{
    for (const auto& f : fill) {
        f.first->clear();
        f.first->addItems(f.second);
        f.first->setEditText(QString());
    }
}

namespace {

/// The colour a consultation row is drawn in, by its status code; invalid for the default.
QColor statusColour(int status)
{
    switch (status) {
    case 1: return QColor(0x80, 0x00, 0x00);
    case 2: return QColor(0xFF, 0x80, 0x40);
    case 3: return QColor(0x80, 0x80, 0x00);
    case 4: return QColor(0x80, 0xFF, 0x80);
    case 5: return QColor(0x80, 0x80, 0xFF);
    case 6: return QColor(0x00, 0x00, 0xFF);
    case 7:
    case 8: return QColor(0xFF, 0x00, 0x00);
    default: return {};
    }
}

} // namespace

// The proposal code is stored in the first cell's UserRole so a selected row can be mapped back to
// its record. Colouring by status applies only when `byStatus` is set, and the first row is made
// current when there is one.
void showProposals(QStandardItemModel* model, QTableView* grid, const Rows& rows, bool byStatus)
{
    model->removeRows(0, model->rowCount());
    for (const Row& r : rows) {
        auto items = itemRow({r["nomesegurado"].toString(), r["proposta"].toString(),
                              r["contrato"].toString(), dateText(readDate(r["producao"])),
                              dateText(readDate(r["efetivacao"])), r["apelido"].toString(),
                              r["fantasia"].toString(), r["nome"].toString(),
                              r["operador"].toString(), dateText(readDate(r["data_operacao"]))});
        items.first()->setData(r["codigo"].toInt(), Qt::UserRole);
        const QColor colour = byStatus ? statusColour(r["status_prop"].toInt()) : QColor();
        if (colour.isValid()) {
            for (QStandardItem* i : items)
                i->setForeground(colour);
        }
        model->appendRow(items);
    }
    grid->resizeColumnsToContents();
    if (model->rowCount() > 0)
        grid->setCurrentIndex(model->index(0, 0));
}

// A code of 0 or below only clears the grid. Four-digit times are shown with a colon, e.g. "1430"
// becomes "14:30"; other lengths are shown as stored.
void reloadHistory(Db& db, int code, QStandardItemModel* model, QTableView* grid)
{
    model->removeRows(0, model->rowCount());
    if (code <= 0)
        return;
    auto rows = listHistory(db, code);
    if (!rows) {
        showError(rows.error());
        return;
    }
    for (const HistoryRow& h : *rows) {
        const QString hora = h.hora.size() == 4 ? h.hora.left(2) + QLatin1Char(':') + h.hora.mid(2)
                                                : h.hora;
        model->appendRow(itemRow({dateText(h.data), hora, h.historico, h.operador,
                                  dateText(h.operacao)}));
    }
    grid->resizeColumnsToContents();
}

// Returns silently while the note, date or time is empty, and only then checks that a proposal is
// selected. After a successful save the grid is reloaded and the inputs are cleared for the next
// note.
void includeHistoryNote(Db& db, int code, const ProposalContext& ctx, const HistoryPanel& panel)
{
    if (panel.observacao->text().trimmed().isEmpty() || isEmptyDateText(panel.data->text()) ||
        digitsOnly(panel.hora->text()).isEmpty())
        return;
    if (needsProposal(code))
        return;
    auto added = addHistoryNote(db, code, panel.observacao->text(), panel.data->text(),
                                panel.hora->text(), ctx);
    if (!added) {
        messages().show(added.error().message, kAttention, MsgIcon::Error, MsgButtons::Ok);
        return;
    }
    reloadHistory(db, code, panel.model, panel.grid);
    panel.observacao->clear();
    panel.data->clear();
    panel.hora->clear();
    panel.observacao->setFocus();
}

} // namespace arvo::proposalscreen
