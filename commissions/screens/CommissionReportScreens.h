#pragma once

#include "production/screens/ReportScreenKit.h"

class QComboBox;
class QRadioButton;

/// "Gerar Comissão Call Center": pays the branch's call-centre sellers for the month's goals,
/// credits their ledgers and previews the ranking.
class TFrmComCallCenter : public arvo::ProductionReportScreen
{
    Q_OBJECT
public:
    TFrmComCallCenter(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    QString m_user;
    Range m_producao;
    QComboBox* cbfilial;
};

/// "Comissão Geral": the period's proposals with the seller's and brokerage's shares.
class TFrmComGeral : public arvo::ProductionReportScreen
{
    Q_OBJECT
public:
    TFrmComGeral(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    Range m_producao;
    QComboBox* cbseguradora;
    QComboBox* cbvendedor;
};

/// "Relatório de Comissão Auto/RE/Consórcio/Vidas": one line's proposals with the split of each
/// commission; refreshes com1 of the listed proposals from the schedule after asking.
class TFrmComissaoAutoRE : public arvo::ProductionReportScreen
{
    Q_OBJECT
public:
    TFrmComissaoAutoRE(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

protected Q_SLOTS:
    void btrelatorioClick() override;

private:
    Range m_producao;
    QComboBox* cbseguradora;
    QRadioButton* rbAuto;
    QRadioButton* rbRE;
    QRadioButton* rbConsorcio;
    QRadioButton* rbVidas;
};
