#pragma once

#include "production/screens/ImportScreen.h"

/// Importar - Base Imperatriz: reads the base and reports its progress; writes nothing.
class TFrmBaseImperat : public ImportScreen
{
    Q_OBJECT
public:
    TFrmBaseImperat(const QString& programFolder, QWidget* parent = nullptr);

protected:
    arvo::Result<arvo::SheetImportRun> runImport(const arvo::Sheet& sheet,
                                            const arvo::Progress& progress) override;
};
