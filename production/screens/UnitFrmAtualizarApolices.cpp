/*
 * The PME policy import screen: ImportScreen supplies the choice of an .xls or .xlsx file and the
 * progress display, then calls runImport, which passes the sheet to importPolicies with the
 * current user's name. finished only shows a closing notice.
 */
#include "production/screens/UnitFrmAtualizarApolices.h"

#include "core/screens/MessageService.h"
#include "production/PolicyUpdate.h"

using namespace arvo;

TFrmAtualizarApolices::TFrmAtualizarApolices(Db& db, const QString& currentUser,
                                             const QString& programFolder, QWidget* parent)
    : ImportScreen(QStringLiteral("Importar Apólices - PME"), programFolder,
                   {QStringLiteral("*.xls"), QStringLiteral("*.xlsx")}, parent),
      m_db(db), m_user(currentUser)
{
    setObjectName(QStringLiteral("FrmAtualizarApolices"));
}

Result<SheetImportRun> TFrmAtualizarApolices::runImport(const Sheet& sheet, const Progress& progress)
{
    return importPolicies(m_db, sheet, {m_user, false, progress});
}

void TFrmAtualizarApolices::finished(const SheetImportRun& run)
{
    Q_UNUSED(run);
    // The run's contents are not shown, only that the import ended.
    inform(QStringLiteral("Importação Finalizada!!!"), QStringLiteral("Atenção"));
}
