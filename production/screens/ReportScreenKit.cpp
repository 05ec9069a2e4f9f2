/*
 * Builds the shared body of the production report dialogs: a grid of labelled fields filled row by
 * row, then the buttons and an optional chart view below it. A subclass calls the add helpers in
 * its constructor, each placing its widget on row m_row and advancing it, and then calls
 * finishLayout once. On Visualizar the subclass's btrelatorioClick checks rangesValid, then either
 * shows a report through present or writes a workbook through exportWorkbook. showReport and
 * openWorkbook are function members given defaults in the constructor so that they can be
 * replaced, and failures reach the user through showError or inform.
 */
#include "production/screens/ReportScreenKit.h"

#include "core/AppConfig.h"
#include "core/screens/FieldExit.h"
#include "core/screens/MessageService.h"
#include "core/screens/ScreenKit.h"
#include "platform/sheet/WorkbookWriter.h"

#include <QChart>
#include <QChartView>
#include <QCheckBox>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace arvo {

namespace {

const QString kAttention = QStringLiteral("Atenção");

// A date field with the shared date mask, narrow enough for a range row; the object name is the
// one the caller builds.
QLineEdit* dateEdit(const QString& name)
{
    auto* e = new QLineEdit;
    e->setObjectName(name);
    e->setInputMask(QString::fromLatin1(masks::kDate));
    e->setMaximumWidth(90);
    return e;
}

} // namespace

// The raw texts of both fields, unchecked; checking them is left to rangesValid.
DateRange ProductionReportScreen::Range::typed() const
{
    return {ini->text(), fin->text()};
}

ProductionReportScreen::ProductionReportScreen(Db& db, const QString& caption, QWidget* parent)
    : QDialog(parent), m_db(db)
{
    setWindowTitle(caption);
    setModal(true);
    // The default preview uses this dialog as its parent.
    showReport = [this](const report::Report& r) { r.preview(this); };
    openWorkbook = &openWithDesktop;
    // Beside the other exports of the program's folder.
    const QString programFolder = AppConfig::load().programFolder;
    // With no program folder configured, exports go under the temporary folder, so the path is
    // always "<folder>/relatorios".
    exportFolder = QDir(programFolder.isEmpty() ? QDir::tempPath() : programFolder)
                       .filePath(QStringLiteral("relatorios"));
    // The grid only joins the dialog in finishLayout; column 4 takes the spare width so columns 0
    // to 3 keep their natural size.
    m_fields = new QGridLayout;
    m_fields->setColumnStretch(4, 1);
}

// For name "producao" the fields are "meproducaoini" and "meproducaofin"; the end DateField is
// also given the start field. The range is kept in m_ranges so that rangesValid checks it, and the
// returned copy holds the same pointers.
ProductionReportScreen::Range ProductionReportScreen::addRange(const QString& label, const char* name)
{
    Range r;
    const QString n = QString::fromLatin1(name);
    r.ini = dateEdit(QStringLiteral("me") + n + QStringLiteral("ini"));
    r.fin = dateEdit(QStringLiteral("me") + n + QStringLiteral("fin"));
    r.start = new DateField(r.ini, false);
    r.end = new DateField(r.fin, false, r.ini);
    m_fields->addWidget(new QLabel(label), m_row, 0);
    m_fields->addWidget(r.ini, m_row, 1);
    m_fields->addWidget(new QLabel(QStringLiteral("à")), m_row, 2, Qt::AlignCenter);
    m_fields->addWidget(r.fin, m_row, 3);
    ++m_row;
    m_ranges << r;
    return r;
}

// The first entry is blank and is selected at the end; if registryNames fails, its error is shown
// and the combo lists only that blank.
QComboBox* ProductionReportScreen::addCombo(const QString& label, const char* name,
                                            NamedRegistry registry, bool validate, bool pmeWording)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->setEditable(true);
    c->setInsertPolicy(QComboBox::NoInsert);
    c->setMinimumWidth(260);
    c->addItem(QString());
    if (auto names = registryNames(m_db, registry))
        c->addItems(*names);
    else
        showError(names.error());
    c->setCurrentIndex(0);
    m_fields->addWidget(new QLabel(label), m_row, 0);
    m_fields->addWidget(c, m_row, 1, 1, 4);
    ++m_row;
    // Leaving with blank text is accepted; a failed lookup shows the error and lets the focus go,
    // while a name without a code shows the registry's message and takes the focus back.
    if (validate) {
        onFieldExit(c, [this, c, registry, pmeWording] {
            const QString typed = c->currentText();
            if (typed.trimmed().isEmpty())
                return;
            auto code = codeByName(m_db, registry, typed);
            if (!code) {
                showError(code.error());
                return;
            }
            // The outer result fails only on a database error; an empty inner value means the name
            // is not registered.
            if (!code->has_value()) {
                inform(notRegisteredMessage(registry, pmeWording), kAttention);
                refocusLater(c);
            }
        });
    }
    return c;
}

// Not editable and not checked on leaving; the leading blank entry is the one selected at first.
QComboBox* ProductionReportScreen::addFixedCombo(const QString& label, const char* name,
                                                 const QStringList& items)
{
    auto* c = new QComboBox;
    c->setObjectName(QString::fromLatin1(name));
    c->addItem(QString());
    c->addItems(items);
    m_fields->addWidget(new QLabel(label), m_row, 0);
    m_fields->addWidget(c, m_row, 1, 1, 4);
    ++m_row;
    return c;
}

// Sharing the group box as parent makes the two buttons exclusive; the box spans all five columns
// of the row.
QPair<QRadioButton*, QRadioButton*> ProductionReportScreen::addChoice(
    const QString& title, const char* first, const QString& firstText, const char* second,
    const QString& secondText)
{
    auto* box = new QGroupBox(title);
    auto* a = new QRadioButton(firstText);
    a->setObjectName(QString::fromLatin1(first));
    auto* b = new QRadioButton(secondText);
    b->setObjectName(QString::fromLatin1(second));
    a->setChecked(true);
    auto* l = new QHBoxLayout(box);
    l->addWidget(a);
    l->addWidget(b);
    l->addStretch();
    m_fields->addWidget(box, m_row, 0, 1, 5);
    ++m_row;
    return {a, b};
}

// Placed from column 1 with nothing in column 0, so the box lines up with the fields rather than
// with their labels.
QCheckBox* ProductionReportScreen::addCheck(const char* name, const QString& text, bool checked)
{
    auto* c = new QCheckBox(text);
    c->setObjectName(QString::fromLatin1(name));
    c->setChecked(checked);
    m_fields->addWidget(c, m_row, 1, 1, 4);
    ++m_row;
    return c;
}

// Both fields take whole percentages from 1 to 100.
void ProductionReportScreen::addCutoffs()
{
    auto spin = [](const char* name, double value) {
        auto* s = new QDoubleSpinBox;
        s->setObjectName(QString::fromLatin1(name));
        s->setRange(1, 100);
        s->setDecimals(0);
        s->setSuffix(QStringLiteral(" %"));
        s->setValue(value);
        return s;
    };
    m_cutA = spin("edcortea", 80);
    m_cutB = spin("edcorteb", 95);
    auto* row = new QHBoxLayout;
    row->addWidget(new QLabel(QStringLiteral("Classe A até")));
    row->addWidget(m_cutA);
    row->addWidget(new QLabel(QStringLiteral("Classe B até")));
    row->addWidget(m_cutB);
    row->addStretch();
    m_fields->addLayout(row, m_row, 0, 1, 5);
    ++m_row;
}

// Without addCutoffs the AbcCutoffs defaults are returned. B is never below A: typing A 90 and B
// 85 gives a = 90 and b = 90.
AbcCutoffs ProductionReportScreen::cutoffs() const
{
    AbcCutoffs c;
    if (m_cutA && m_cutB) {
        c.a = m_cutA->value();
        c.b = std::max(m_cutA->value(), m_cutB->value());
    }
    return c;
}

// With autoDefault off, a focused button does not become the default that Enter would press.
void ProductionReportScreen::finishLayout(bool chart)
{
    btrelatorio = new QPushButton(QStringLiteral("Visualizar"));
    btrelatorio->setObjectName(QStringLiteral("btrelatorio"));
    btrelatorio->setAutoDefault(false);
    connect(btrelatorio, &QPushButton::clicked, this, &ProductionReportScreen::btrelatorioClick);
    BitBtn1 = new QPushButton(QStringLiteral("Sair"));
    BitBtn1->setObjectName(QStringLiteral("BitBtn1"));
    BitBtn1->setAutoDefault(false);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::reject);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(btrelatorio);
    buttons->addWidget(BitBtn1);
    // This sets the dialog's top layout, which a dialog can have only once, so finishLayout must
    // run a single time, after every field has been added.
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(m_fields);
    if (chart) {
        m_chartView = new QChartView;
        m_chartView->setObjectName(QStringLiteral("grafico"));
        m_chartView->setRenderHint(QPainter::Antialiasing);
        m_chartView->setMinimumHeight(260);
        // The view stays hidden until present gives it a chart, and its stretch of 1 lets it take
        // the extra height.
        m_chartView->setVisible(false);
        layout->addWidget(m_chartView, 1);
    } else {
        layout->addStretch();
    }
    layout->addLayout(buttons);
    FieldConventions::install(this);
}

// Checks the ranges in the order they were added, start before end, and stops at the first
// failure.
bool ProductionReportScreen::rangesValid()
{
    for (const Range& r : std::as_const(m_ranges)) {
        if (!r.start->check() || !r.end->check())
            return false;
    }
    return true;
}

// A message ending in '!' is shown as a notice titled "Atenção"; any other message is shown as an
// error.
void ProductionReportScreen::refuse(const Error& error)
{
    if (error.message.endsWith(QLatin1Char('!')))
        inform(error.message, kAttention);
    else
        showError(error);
}

// Takes ownership of chart. The previous chart is deleted only after the view has been switched
// away from it, and with no chart an empty QChart stands in while the view is hidden. A screen
// without a chart view deletes the chart, since nothing would show it.
void ProductionReportScreen::present(const report::ReportDef& def, const Rows& rows, QChart* chart)
{
    if (m_chartView) {
        QChart* old = m_chartView->chart();
        if (chart) {
            m_chartView->setChart(chart);
            m_chartView->setVisible(true);
        } else {
            m_chartView->setChart(new QChart);
            m_chartView->setVisible(false);
        }
        delete old;
    } else {
        delete chart;
    }
    showReport(report::Report(def, rows));
}

bool ProductionReportScreen::exportWorkbook(const QString& baseName,
                                            const std::function<Status(const QString&)>& write)
{
    // mkpath also creates missing parent folders and succeeds when the folder already exists.
    if (!QDir().mkpath(exportFolder)) {
        showError(Error{QStringLiteral("Não foi possível criar a pasta %1.").arg(exportFolder), {}});
        return false;
    }
    // A title holds dates with slashes: they cannot stand in a file name.
    QString name = baseName;
    // Each listed character becomes '-', so a title "A/B" gives "A-B".
    for (QChar& c : name) {
        if (QStringLiteral("/\\:*?\"<>|").contains(c))
            c = QLatin1Char('-');
    }
    // The yyyyMMdd-hhmmss stamp keeps two exports of the same title made a second or more apart
    // from overwriting each other.
    const QString path = QDir(exportFolder).filePath(
        name + QLatin1Char(' ') +
        QDateTime::currentDateTime().toString(QStringLiteral("yyyyMMdd-hhmmss")) +
        QStringLiteral(".xlsx"));
    // A failed write returns false and leaves m_lastExport as it was.
    if (auto st = write(path); !st) {
        showError(st.error());
        return false;
    }
    // The path is recorded before opening it, and failing to open only shows the error: the result
    // is still true because the workbook exists.
    m_lastExport = path;
    if (auto st = openWorkbook(path); !st)
        showError(st.error());
    return true;
}

} // namespace arvo
