#pragma once

#include "production/screens/ImportScreen.h"

/// Importar Apólices - PME: policy numbers, dates and the receivables of each policy.
class TFrmAtualizarApolices : public ImportScreen
{
    Q_OBJECT
public:
    TFrmAtualizarApolices(arvo::Db& db, const QString& currentUser, const QString& programFolder,
                          QWidget* parent = nullptr);

protected:
    arvo::Result<arvo::SheetImportRun> runImport(const arvo::Sheet& sheet,
                                            const arvo::Progress& progress) override;
    void finished(const arvo::SheetImportRun& run) override;

private:
    arvo::Db& m_db;
    QString m_user;
};
