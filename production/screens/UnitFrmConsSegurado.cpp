/*
 * The insured look-up dialog. Leaving the search field runs searchInsured by the checked option,
 * stores the rows in m_rows and rebuilds the grid through fillGrid; clicking Geral lists every
 * insured without any text. In picker mode the event filter turns Enter on the grid into choosing
 * the current row's codigo and accepting the dialog. pick wraps that for callers.
 */
#include "production/screens/UnitFrmConsSegurado.h"

#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "production/InsuredSearch.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStandardItemModel>
#include <QTableView>
#include <QVBoxLayout>

using namespace arvo;

namespace {

// Each grid heading paired with the row field it shows; the array order is the column order.
struct GridColumn
{
    const char* heading;
    const char* field;
};

const GridColumn kColumns[] = {
    {"CNPJ/CPF", "cnpj_cpf"}, {"Nome do Segurado", "nome"}, {"Fone 01", "fone1"},
    {"Fone 02", "fone2"},     {"E-mail", "email"},          {"Endereço", "endereco"},
    {"Bairro", "bairro"},     {"CEP", "cep"},               {"Cidade", "cidade"},
    {"UF", "estado"},
};

} // namespace

TFrmConsSegurado::TFrmConsSegurado(Db& db, QWidget* parent) : QDialog(parent), m_db(db)
{
    setObjectName(QStringLiteral("FrmConsSegurado"));
    setWindowTitle(QStringLiteral("Consulta Segurado"));
    resize(900, 520);

    edpesquisa = new QLineEdit;
    edpesquisa->setObjectName(QStringLiteral("edpesquisa"));
    edpesquisa->setMaxLength(70);
    // Upper-cases while typing and puts the caret back, since setText moves it to the end.
    // textEdited fires only on user edits, so this setText does not call the handler again.
    connect(edpesquisa, &QLineEdit::textEdited, this, [this](const QString& text) {
        const QString upper = text.toUpper();
        if (upper != text) {
            const int pos = edpesquisa->cursorPosition();
            edpesquisa->setText(upper);
            edpesquisa->setCursorPosition(pos);
        }
    });
    // The search runs when editing finishes, on Enter or when the field loses focus.
    connect(edpesquisa, &QLineEdit::editingFinished, this, &TFrmConsSegurado::edpesquisaExit);

    rbnome = new QRadioButton(QStringLiteral("Nome"));
    rbnome->setObjectName(QStringLiteral("rbnome"));
    rbnome->setChecked(true);
    rbcnpj = new QRadioButton(QStringLiteral("CNPJ/CPF"));
    rbcnpj->setObjectName(QStringLiteral("rbcnpj"));
    rbgeral = new QRadioButton(QStringLiteral("Geral"));
    rbgeral->setObjectName(QStringLiteral("rbgeral"));
    // Connected to clicked rather than toggled, so clicking Geral again while it is checked
    // repeats the search.
    connect(rbgeral, &QRadioButton::clicked, this, &TFrmConsSegurado::rbgeralClick);
    auto* options = new QGroupBox(QStringLiteral("Opção"));
    auto* optionsLayout = new QHBoxLayout(options);
    optionsLayout->addWidget(rbnome);
    optionsLayout->addWidget(rbcnpj);
    optionsLayout->addWidget(rbgeral);

    btsair = new QPushButton(QStringLiteral("Sair"));
    btsair->setObjectName(QStringLiteral("btsair"));
    btsair->setAutoDefault(false);
    connect(btsair, &QPushButton::clicked, this, &QDialog::reject);

    m_model = new QStandardItemModel(this);
    DBGrid1 = new QTableView;
    DBGrid1->setObjectName(QStringLiteral("DBGrid1"));
    DBGrid1->setModel(m_model);
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    // The filter lets Enter reach DBGrid1KeyPress before the table handles it.
    DBGrid1->installEventFilter(this);

    auto* search = new QVBoxLayout;
    search->addWidget(new QLabel(QStringLiteral("Pesquisar")));
    search->addWidget(edpesquisa);
    auto* top = new QHBoxLayout;
    top->addLayout(search, 1);
    top->addWidget(options);
    top->addWidget(btsair, 0, Qt::AlignBottom);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(DBGrid1, 1);

    setTabOrder(edpesquisa, rbnome);
    setTabOrder(rbnome, rbcnpj);
    setTabOrder(rbcnpj, rbgeral);
    setTabOrder(rbgeral, DBGrid1);
    setTabOrder(DBGrid1, btsair);

    // Shows the empty grid with its headings.
    fillGrid(); // empty, with its headings
    FieldConventions::install(this);
}

// chosenKey is set only by DBGrid1KeyPress, so Sair or closing the dialog gives nothing.
std::optional<qint64> TFrmConsSegurado::pick(Db& db, QWidget* parent)
{
    TFrmConsSegurado screen(db, parent);
    screen.setPicker(true);
    if (screen.exec() != QDialog::Accepted)
        return std::nullopt;
    return screen.chosenKey();
}

void TFrmConsSegurado::edpesquisaExit()
{
    // Blank text keeps the current list as it is.
    const QString text = edpesquisa->text().trimmed();
    if (text.isEmpty())
        return;
    // Nome is the fallback when neither of the other options is checked.
    const InsuredSearchBy by = rbcnpj->isChecked() ? InsuredSearchBy::CnpjCpf
                               : rbgeral->isChecked() ? InsuredSearchBy::Geral
                                                      : InsuredSearchBy::Nome;
    auto rows = searchInsured(m_db, by, text);
    // On failure the previous rows and grid stay.
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_rows = std::move(*rows);
    fillGrid();
}

void TFrmConsSegurado::rbgeralClick()
{
    auto rows = searchInsured(m_db, InsuredSearchBy::Geral, {});
    if (!rows) {
        showError(rows.error());
        return;
    }
    m_rows = std::move(*rows);
    // Signals are blocked so clearing the field triggers none of its handlers.
    edpesquisa->blockSignals(true);
    edpesquisa->clear();
    edpesquisa->blockSignals(false);
    fillGrid();
    // The focus moves to the grid so Enter can choose a row straight away.
    DBGrid1->setFocus(Qt::OtherFocusReason);
}

void TFrmConsSegurado::DBGrid1KeyPress()
{
    const QModelIndex current = DBGrid1->currentIndex();
    // Outside picker mode, or with no row to choose, Enter moves to the next field as it does in
    // the fields.
    if (!m_picker || m_rows.isEmpty() || !current.isValid()) {
        focusNextField(DBGrid1);
        return;
    }
    // Grid row n is m_rows[n], because fillGrid appends in m_rows order and nothing sorts the
    // grid.
    m_chosen = m_rows[current.row()]["codigo"].toLongLong();
    accept();
}

bool TFrmConsSegurado::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == DBGrid1 && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            DBGrid1KeyPress();
            // Consuming the event keeps the table from handling Enter as well.
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TFrmConsSegurado::fillGrid()
{
    // clear also drops the headings, so they are set again on every fill.
    m_model->clear();
    QStringList headings;
    for (const GridColumn& c : kColumns)
        headings << QString::fromUtf8(c.heading);
    m_model->setHorizontalHeaderLabels(headings);
    for (const Row& r : m_rows) {
        QList<QStandardItem*> items;
        for (const GridColumn& c : kColumns)
            items << new QStandardItem(r[QString::fromLatin1(c.field)].toString());
        m_model->appendRow(items);
    }
    // The first row is made current so that Enter picks it without the user moving first.
    if (!m_rows.isEmpty())
        DBGrid1->setCurrentIndex(m_model->index(0, 0));
    DBGrid1->resizeColumnsToContents();
    // The name column takes whatever width is left after the other columns fit their contents.
    DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
}
