#pragma once

// Widget helpers the individual and PME proposal screens build their tabs with.

#include "production/ProposalDependants.h"

#include <QDate>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QObject;
class QPushButton;
class QStandardItem;
class QStandardItemModel;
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

/// Shows the history rows, the time as hh:mm.
void showHistory(QStandardItemModel* model, QTableView* grid, const QList<HistoryRow>& rows);
/// A note is only added once its text, date and time are all typed.
bool historyNoteTyped(const QLineEdit* note, const QLineEdit* date, const QLineEdit* time);
void clearHistoryNote(QLineEdit* note, QLineEdit* date, QLineEdit* time);

} // namespace arvo::proposalscreen
