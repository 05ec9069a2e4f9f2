#pragma once

#include "production/screens/ReportScreenKit.h"

namespace arvo {

/// The ABC ranking screens of producers or sellers: individual/adhesion and PME share their
/// fields and outputs (preview with the Pareto chart, or the spreadsheet).
class AbcRankingScreen : public ProductionReportScreen
{
    Q_OBJECT
public:
    AbcRankingRequest request() const;

protected:
    AbcRankingScreen(Db& db, bool pme, const QString& caption, QWidget* parent);

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    bool m_pme;
    Range m_periodo;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QRadioButton* rbRepasse;
    QRadioButton* rbProdutor;
    QComboBox* cbprodutor;
    QComboBox* cbvendedor;
    QComboBox* cbseguradora;
    QComboBox* cbstatus;
    QComboBox* cbsupervisor;
    QComboBox* cbadministradora;
    QCheckBox* chExcel;
};

} // namespace arvo
