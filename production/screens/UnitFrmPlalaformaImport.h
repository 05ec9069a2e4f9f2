/*
 * Declares the platform import screen: the two import hooks it overrides, the database and user it
 * passes on, and its two type radio buttons.
 */
#pragma once

#include "production/screens/ImportScreen.h"

class QRadioButton;

/// Importar - Dados Plataforma: proposals or sellers of the platform's export.
class TFrmPlalaformaImport : public ImportScreen
{
    Q_OBJECT
public:
    TFrmPlalaformaImport(arvo::Db& db, const QString& currentUser, const QString& platformFolder,
                         QWidget* parent = nullptr);

protected:
    arvo::Result<arvo::SheetImportRun> runImport(const arvo::Sheet& sheet,
                                            const arvo::Progress& progress) override;
    void finished(const arvo::SheetImportRun& run) override;

private:
    // A reference: the Db given to the constructor must outlive the screen.
    arvo::Db& m_db;
    QString m_user;
    QRadioButton* rbPropostas;
    QRadioButton* rbVendedores;
};
