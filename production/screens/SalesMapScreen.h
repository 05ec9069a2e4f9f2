#pragma once

#include "production/screens/ReportScreenKit.h"

namespace arvo {

/// The sales-map screens: the individual/adhesion map and the PME map share their fields (the
/// PME one has no "Cadastro" range) and their three outputs.
class SalesMapScreen : public ProductionReportScreen
{
    Q_OBJECT
public:
    SalesMapRequest request() const;

protected:
    SalesMapScreen(Db& db, bool pme, const QString& caption, QWidget* parent);

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    bool m_pme;
    Range m_cadastro;
    Range m_producao;
    Range m_efetivacao;
    QComboBox* cbseguradora;
    QComboBox* cbproduto;
    QComboBox* cbvendedor;
    QComboBox* cbprodutor;
    QComboBox* cbsupervisor;
    QComboBox* cbstatus;
    QComboBox* cbadministradora;
    QRadioButton* rbanalitico;
    QRadioButton* rbsintetico;
    QCheckBox* chexcel;
};

} // namespace arvo
