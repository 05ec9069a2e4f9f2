/*
 * An import screen for .xlsx files whose runImport only scans the sheet with progress and returns
 * an empty run.
 */
#include "production/screens/UnitFrmBaseImperat.h"

#include "production/ProductionImports.h"

using namespace arvo;

TFrmBaseImperat::TFrmBaseImperat(const QString& programFolder, QWidget* parent)
    : ImportScreen(QStringLiteral("Importar - Base Imperatriz"), programFolder,
                   {QStringLiteral("*.xlsx")}, parent)
{
    setObjectName(QStringLiteral("FrmBaseImperat"));
}

Result<SheetImportRun> TFrmBaseImperat::runImport(const Sheet& sheet, const Progress& progress)
{
    scanImperatrizBase(sheet, progress);
    // Always a success, since the scan returns nothing that could report a failure.
    return SheetImportRun{};
}
