#pragma once

#include "production/screens/ReportScreenKit.h"

/// "Relatório - Seguros Auto/RE": listing or per-insurer summary of the auto, RE or consortium
/// proposals.
class TFrmSegurosAutoRel : public arvo::ProductionReportScreen
{
    Q_OBJECT
public:
    TFrmSegurosAutoRel(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    arvo::AutoRequest request() const;

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    Range m_producao;
    Range m_efetivacao;
    QComboBox* cbseguradora;
    QComboBox* cbfilial;
    QComboBox* cbvendedor;
    QComboBox* cbstatus;
    QRadioButton* rbAUTO;
    QRadioButton* rbRE;
    QRadioButton* rbConsorcio;
    QRadioButton* rbanalitico;
    QRadioButton* rbsintetico;
};
