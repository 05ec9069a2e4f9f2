/*
 * Imports a platform spreadsheet (*.xlsx files from the given folder) as either proposals or
 * sellers. The constructor adds a Tipo box with two radio buttons to the base screen's field grid,
 * with Propostas checked. runImport reads that choice into a PlatformImportRequest and passes it
 * to importPlatform. finished writes the import's per-row outcomes to the base screen's memo.
 */
#include "production/screens/UnitFrmPlalaformaImport.h"

#include "core/screens/MessageService.h"
#include "production/ProductionImports.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QRadioButton>

using namespace arvo;

// m_db is held by reference, so the Db must outlive this screen.
TFrmPlalaformaImport::TFrmPlalaformaImport(Db& db, const QString& currentUser,
                                           const QString& platformFolder, QWidget* parent)
    : ImportScreen(QStringLiteral("Importar - Dados Plataforma"), platformFolder,
                   {QStringLiteral("*.xlsx")}, parent),
      m_db(db), m_user(currentUser)
{
    setObjectName(QStringLiteral("FrmPlalaformaImport"));
    auto* tipo = new QGroupBox(QStringLiteral("Tipo"));
    auto* row = new QHBoxLayout(tipo);
    rbPropostas = new QRadioButton(QStringLiteral("Propostas"));
    rbPropostas->setObjectName(QStringLiteral("rbPropostas"));
    // Propostas starts checked, so runImport takes the proposals path unless the user picks
    // Vendedores.
    rbPropostas->setChecked(true);
    rbVendedores = new QRadioButton(QStringLiteral("Vendedores"));
    rbVendedores->setObjectName(QStringLiteral("rbVendedores"));
    row->addWidget(rbPropostas);
    row->addWidget(rbVendedores);
    row->addStretch();
    // The Tipo box sits at row 0, column 0 of the base screen's field grid and spans two columns.
    fields()->addWidget(tipo, 0, 0, 1, 2);
}

Result<SheetImportRun> TFrmPlalaformaImport::runImport(const Sheet& sheet, const Progress& progress)
{
    PlatformImportRequest req;
    req.user = m_user;
    req.progress = progress;
    // Only the proposals import asks whether to clear the base. The question defaults to No, and
    // cleanBase is true only when the answer is Yes.
    if (rbVendedores->isChecked()) {
        req.kind = PlatformImportRequest::Sellers;
    } else {
        req.kind = PlatformImportRequest::Proposals;
        req.cleanBase = messages().show(QStringLiteral("Deseja Limpar a Base?"), QStringLiteral("Atenção"),
                                        MsgIcon::Question, MsgButtons::YesNoDefaultNo) ==
                        MsgAnswer::Yes;
    }
    return importPlatform(m_db, sheet, req);
}

void TFrmPlalaformaImport::finished(const SheetImportRun& run)
{
    for (const ImportRowOutcome& r : run.rows) {
        // Of the rows that succeeded, only those whose reason starts with "Cadastrada: " are
        // echoed. Every failed row is written as "Erro: <key> - <reason>".
        if (r.done && r.reason.startsWith(QLatin1String("Cadastrada: ")))
            memo()->appendPlainText(r.reason);
        else if (!r.done)
            memo()->appendPlainText(QStringLiteral("Erro: %1 - %2").arg(r.key, r.reason));
    }
}
