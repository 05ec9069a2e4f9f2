#pragma once

#include "production/screens/ReportScreenKit.h"

/// "Relatório - Produção Geral": production per line of business against the month's goals
/// ("Geral"), or the sellers' ABC curve built in `curvaabc` ("Curva ABC").
class TFrmProducaoGeralRel : public arvo::ProductionReportScreen
{
    Q_OBJECT
public:
    /// `bandText` is the main window's bottom band: the branch of a user outside the head office.
    TFrmProducaoGeralRel(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr,
                         const QString& bandText = {});

    arvo::GeneralRequest request() const;
    arvo::GeneralAbcRequest abcRequest() const;

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    void fillBranch(const QString& user, const QString& bandText);

    Range m_periodo;
    QRadioButton* rb1;
    QRadioButton* rb2;
    QComboBox* cbvendedor;
    QComboBox* cbseguradora;
    QComboBox* cbfilial;
    QComboBox* cbcanalvenda;
    QComboBox* cborigemvenda;
    QRadioButton* rbgeral;
    QRadioButton* rbABC;
    QCheckBox* chValor;
    QCheckBox* chQtdVidas;
    QString m_abcTitle;
};
