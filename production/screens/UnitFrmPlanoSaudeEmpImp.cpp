/*
 * Import screen for PME proposal sheets (*.xlsx), built on ImportScreen. It adds an insurer combo
 * and a product combo to the base's field grid, fills both from database queries and warns when a
 * typed name is not in its list. ready lets the import start only when both combos hold listed
 * names. runImport hands the sheet, the two trimmed names, the user and the progress callback to
 * importPmeProposals.
 */
#include "production/screens/UnitFrmPlanoSaudeEmpImp.h"

#include "core/screens/MessageService.h"
#include "production/ProductionImports.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

using namespace arvo;

namespace {

const QString kCaption = QStringLiteral("Atenção");

// The box is made editable with NoInsert, so typing a name never adds it to the list. On a query
// error the box stays empty, and index -1 leaves no name preselected.
void fillNames(Db& db, QComboBox* box, const QString& sql)
{
    box->setEditable(true);
    box->setInsertPolicy(QComboBox::NoInsert);
    auto rows = db.select(sql);
    if (!rows) {
        showError(rows.error());
        return;
    }
    for (const Row& r : rows->rows)
        box->addItem(r.value(0).toString());
    box->setCurrentIndex(-1);
}

/// Whether `box` holds one of its own items; otherwise warns and takes the focus back.
bool listed(QComboBox* box, const QString& warning)
{
    const QString text = box->currentText().trimmed();
    // A blank box passes here, so leaving an empty combo gives no warning; ready rejects blanks
    // separately. MatchFixedString compares without case, so a typed 'abc' is accepted when 'ABC'
    // is listed.
    if (text.isEmpty() || box->findText(text, Qt::MatchFixedString) >= 0)
        return true;
    inform(warning, kCaption);
    box->setFocus();
    return false;
}

} // namespace

TFrmPlanoSaudeEmpImp::TFrmPlanoSaudeEmpImp(Db& db, const QString& currentUser,
                                           const QString& programFolder, QWidget* parent)
    : ImportScreen(QStringLiteral("Importar Propostas PME"), programFolder,
                   {QStringLiteral("*.xlsx")}, parent),
      m_db(db), m_user(currentUser)
{
    setObjectName(QStringLiteral("FrmPlanoSaudeEmpImp"));
    cbseguradora = new QComboBox;
    cbseguradora->setObjectName(QStringLiteral("cbseguradora"));
    cbproduto = new QComboBox;
    cbproduto->setObjectName(QStringLiteral("cbproduto"));
    fields()->addWidget(new QLabel(QStringLiteral("Seguradora")), 0, 0);
    fields()->addWidget(cbseguradora, 0, 1);
    fields()->addWidget(new QLabel(QStringLiteral("Produto")), 1, 0);
    fields()->addWidget(cbproduto, 1, 1);
    fillNames(db, cbseguradora, QStringLiteral("SELECT fantasia FROM clientes WHERE fantasia <> '' "
                                               "ORDER BY fantasia"));
    fillNames(db, cbproduto, QStringLiteral("SELECT nome FROM produtos WHERE ativo = 'S' ORDER BY nome"));
    // lineEdit() exists only because fillNames made the combos editable, so these connections must
    // come after it. editingFinished fires on Return or when the edit loses focus.
    connect(cbseguradora->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmPlanoSaudeEmpImp::cbseguradoraExit);
    connect(cbproduto->lineEdit(), &QLineEdit::editingFinished, this,
            &TFrmPlanoSaudeEmpImp::cbprodutoExit);
}

void TFrmPlanoSaudeEmpImp::cbseguradoraExit()
{
    listed(cbseguradora, QStringLiteral("Seguradora não Cadastrada!"));
}

void TFrmPlanoSaudeEmpImp::cbprodutoExit()
{
    listed(cbproduto, QStringLiteral("Produto não Cadastrado!"));
}

// The blank checks come first, so an empty box is refused with no message. Because &&
// short-circuits, an unlisted insurer warns and takes the focus before the product is checked at
// all.
bool TFrmPlanoSaudeEmpImp::ready()
{
    // Nothing happens until insurer, product and file are chosen.
    return !cbseguradora->currentText().trimmed().isEmpty() &&
           !cbproduto->currentText().trimmed().isEmpty() &&
           listed(cbseguradora, QStringLiteral("Seguradora não Cadastrada!")) &&
           listed(cbproduto, QStringLiteral("Produto não Cadastrado!"));
}

// The result of importPmeProposals is returned as it is, so its error or run goes straight back to
// the base screen.
Result<SheetImportRun> TFrmPlanoSaudeEmpImp::runImport(const Sheet& sheet, const Progress& progress)
{
    PmeProposalImportRequest req;
    req.insurer = cbseguradora->currentText().trimmed();
    req.product = cbproduto->currentText().trimmed();
    req.user = m_user;
    req.progress = progress;
    return importPmeProposals(m_db, sheet, req);
}
