#pragma once

// Widget helpers the individual and PME proposal screens build their tabs with.

#include "core/Progress.h"
#include "core/screens/MessageService.h"
#include "production/IndividualProposal.h"
#include "platform/db/Db.h"
#include "production/ProposalDependants.h"

#include <QDate>
#include <QList>
#include <QPair>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QComboBox;
class QDialog;
class QLabel;
class QLineEdit;
class QObject;
class QProgressBar;
class QPushButton;
class QRadioButton;
class QStandardItem;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace arvo::proposalscreen {

inline const QString kAttention = QStringLiteral("Atenção");
inline const QString kFillError = QStringLiteral("Erro de Preenchimento de Campo");

/// Keeps a field's text in one case while typing, caret in place.
void keepCase(QLineEdit* edit, bool upper);
/// Returns the focus to a field after the focus change in progress has finished.
void refocus(QWidget* field);

QLineEdit* lineEdit(const char* name, int maxLength = 0, bool upper = true);
QComboBox* nameCombo(const char* name);
QComboBox* fixedCombo(const char* name, const QStringList& items);
QPushButton* button(const char* name, const QString& text, const QString& hint = {});
QTableView* grid(const char* name, QStandardItemModel* model, const QStringList& headings);
QList<QStandardItem*> itemRow(const QStringList& texts);

QString dateText(const std::optional<QDate>& d);

/// The history tab: the holder's name, a note with its date and time, and the history grid.
struct HistoryPanel
{
    QWidget* tab = nullptr;
    QLabel* name = nullptr;
    QLineEdit* observacao = nullptr;
    QLineEdit* data = nullptr;
    QLineEdit* hora = nullptr;
    QPushButton* incluir = nullptr;
    QPushButton* sair = nullptr;
    QStandardItemModel* model = nullptr;
    QTableView* grid = nullptr;
};
/// `nameCaption` labels whose history it is; the model is owned by `modelOwner`.
HistoryPanel buildHistoryPanel(QObject* modelOwner, const QString& nameCaption);

/// The consultation tab: search options, the search text, the proposals grid and the progress
/// of the batch runs.
struct ConsultPanel
{
    QWidget* tab = nullptr;
    QList<QRadioButton*> options; ///< in the order given
    QLineEdit* pesquisa = nullptr;
    QPushButton* sair = nullptr;
    QStandardItemModel* model = nullptr;
    QTableView* grid = nullptr;
    QProgressBar* gauge = nullptr;
    QLabel* status = nullptr;
};
struct SearchOption
{
    const char* name;
    QString caption;
};
/// `checked` is the option selected at first; `effectiveHeading` names the grid's fifth
/// column; `keyHints` are shown under the grid.
ConsultPanel buildConsultPanel(QObject* modelOwner, const QList<SearchOption>& options, int checked,
                               const QString& effectiveHeading, const QStringList& keyHints = {});

/// Lays the screen out as its tabs, in the order given, with the data-entry keyboard
/// conventions; F12 presses `gravar`.
void layOutScreen(QDialog* screen, QTabWidget* tabs, const QList<QPair<QWidget*, QString>>& pages,
                  int width, int height, QPushButton* gravar);

/// Shows the tab holding the control named `name` and focuses it.
void focusControl(QWidget* screen, QTabWidget* tabs, const QString& name);
/// Without a loaded proposal (`code` 0) asks for one to be chosen; true when none is.
bool needsProposal(int code);
/// The user, date and company the rules stamp their writes with.
ProposalContext screenContext(const QString& user, int company);
/// The message a refusal shows; `invalidIcon` for unreadable values.
void showRefusalMessage(const ProposalRefusal& r, const QString& missingCaption, MsgIcon invalidIcon);

/// Refills each drop-down with its list, leaving no name chosen.
void fillCombos(const QList<QPair<QComboBox*, QStringList>>& fill);

/// Once `screen` is on view, tells what must be registered before a first proposal (when
/// anything is missing from `lists`).
void tellFirstSteps(QWidget* screen, const ProposalLists& lists);

/// Lists the consultation's proposals, each row keeping its code; `byStatus` draws each row in
/// its status colour.
void showProposals(QStandardItemModel* model, QTableView* grid, const Rows& rows, bool byStatus);

/// The screens' text prompt: the typed text, or nothing on Cancel.
using AskText = std::function<std::optional<QString>(const QString& title, const QString& prompt,
                                                     const QString& preset)>;
/// The default prompt, a QInputDialog over `parent`.
AskText inputDialogAsker(QWidget* parent);

/// A batch run's progress shown on the consultation tab's gauge: the screen is disabled while
/// it runs and the events drawn as it goes.
void startGauge(QWidget* screen, QProgressBar* gauge);
Progress gaugeProgress(QProgressBar* gauge, QLabel* status);
void stopGauge(QWidget* screen, QProgressBar* gauge, QLabel* status);

/// Lists the history of proposal `code` (none without one), the time as hh:mm.
void reloadHistory(Db& db, int code, QStandardItemModel* model, QTableView* grid);
/// Incluir: once the note's text, date and time are all typed, adds it to the loaded
/// proposal's history, lists the history again and clears the note.
void includeHistoryNote(Db& db, int code, const ProposalContext& ctx, const HistoryPanel& panel);

} // namespace arvo::proposalscreen
