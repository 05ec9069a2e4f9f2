/*
 * Declares the PME sheet import screen: ready and runImport override ImportScreen, and the two
 * combo slots check typed names on leaving each combo.
 */
#pragma once

#include "production/screens/ImportScreen.h"

class QComboBox;

/// Importar Propostas PME: an administrator's sheet of PME proposals.
class TFrmPlanoSaudeEmpImp : public ImportScreen
{
    Q_OBJECT
public:
    TFrmPlanoSaudeEmpImp(arvo::Db& db, const QString& currentUser, const QString& programFolder,
                         QWidget* parent = nullptr);

public Q_SLOTS:
    void cbseguradoraExit();
    void cbprodutoExit();

protected:
    bool ready() override;
    arvo::Result<arvo::SheetImportRun> runImport(const arvo::Sheet& sheet,
                                            const arvo::Progress& progress) override;

private:
    arvo::Db& m_db;
    QString m_user;
    QComboBox* cbseguradora;
    QComboBox* cbproduto;
};
