#pragma once

// What the production report screens share: the date ranges, the name combos that refuse an
// unregistered name on leaving, "Visualizar"/"Sair", the chart view and the ways a finished
// report is shown or a workbook opened (tests replace those).

#include "platform/db/Db.h"
#include "platform/report/Report.h"
#include "production/AbcCurves.h"
#include "production/ProductionFilter.h"

#include <QDialog>

#include <functional>

QT_BEGIN_NAMESPACE
class QChart;
class QChartView;
QT_END_NAMESPACE
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class QGridLayout;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace arvo {

class DateField;

class ProductionReportScreen : public QDialog
{
    Q_OBJECT
public:
    /// Shows a finished report; the print preview unless replaced.
    std::function<void(const report::Report&)> showReport;
    /// Opens a written workbook; the desktop's spreadsheet program unless replaced.
    std::function<Status(const QString&)> openWorkbook;
    /// Where exports are written.
    QString exportFolder;
    /// The path of the last workbook written.
    QString lastExport() const { return m_lastExport; }
    /// The chart of the last run, or nullptr.
    QChartView* chartView() const { return m_chartView; }

protected:
    ProductionReportScreen(Db& db, const QString& caption, QWidget* parent);

    struct Range
    {
        QLineEdit* ini = nullptr;
        QLineEdit* fin = nullptr;
        DateField* start = nullptr;
        DateField* end = nullptr;
        DateRange typed() const;
    };
    /// me<name>ini and me<name>fin on the next row of the fields, labelled.
    Range addRange(const QString& label, const char* name);
    /// An editable combo listing the registry's names; with `validate` leaving it with a name
    /// that is not registered shows the registry's message and keeps the focus.
    QComboBox* addCombo(const QString& label, const char* name, NamedRegistry registry,
                        bool validate = true, bool pmeWording = false);
    QComboBox* addFixedCombo(const QString& label, const char* name, const QStringList& items);
    /// Two exclusive radio buttons in a titled group, the first checked.
    QPair<QRadioButton*, QRadioButton*> addChoice(const QString& title, const char* first,
                                                  const QString& firstText, const char* second,
                                                  const QString& secondText);
    QCheckBox* addCheck(const char* name, const QString& text, bool checked = false);
    /// The A and B cut-off fields of an ABC curve (80 and 95 unless changed).
    void addCutoffs();
    AbcCutoffs cutoffs() const;
    /// Adds the buttons and the chart view (when `chart`) below the fields and installs the field
    /// conventions. Call at the end of the constructor.
    void finishLayout(bool chart);

    /// Checks every range as leaving its fields does.
    bool rangesValid();
    /// Shows a refused run: a refused name or period as a notice, anything else as an error.
    void refuse(const Error& error);
    /// Shows the report and puts `chart` (may be nullptr) in the chart view.
    void present(const report::ReportDef& def, const Rows& rows, QChart* chart = nullptr);
    /// Writes a workbook with `write` into the export folder and opens it.
    bool exportWorkbook(const QString& baseName, const std::function<Status(const QString&)>& write);

    Db& m_db;
    QPushButton* btrelatorio = nullptr;
    QPushButton* BitBtn1 = nullptr;
    QGridLayout* m_fields = nullptr;
    int m_row = 0;
    QList<Range> m_ranges;
    QDoubleSpinBox* m_cutA = nullptr;
    QDoubleSpinBox* m_cutB = nullptr;
    QChartView* m_chartView = nullptr;
    QString m_lastExport;

protected Q_SLOTS:
    virtual void btrelatorioClick() = 0;
};

} // namespace arvo
