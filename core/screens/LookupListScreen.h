#pragma once

// The look-up list screen (regions, products, professions ...): one name field; leaving it
// with a name not yet listed inserts it; F12 on a grid row toggles `ativo`; a double click
// deletes the row after the in-use check and the confirmation.

#include "core/screens/ScreenKit.h"
#include "core/Registry.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLineEdit;
class QStandardItemModel;
class QTableView;

namespace arvo {

struct LookupDecl
{
    RegistryTable table;
    QString caption;
    /// References that forbid a deletion: the refusal message, or nothing when free.
    InUseCheck inUse;
    QString nameLabel = QStringLiteral("Nome");     ///< label and grid heading of the name
    QString nameObject = QStringLiteral("ednome");
    int maxLength = 0;
    QStringList hints{};                            ///< lines above the grid
    QString inUseCaption = QStringLiteral("Velmor");
    MsgIcon inUseIcon = MsgIcon::Warning;
    QString confirmText = QStringLiteral("Deseja excluir o registro?");
    QString confirmCaption = QStringLiteral("Velmor");
    MsgButtons confirmButtons = MsgButtons::YesNo;
    /// The list's own rules for adding and deleting a row; saveRecord / deleteRecord when empty.
    std::function<Status(Db&, const QString& name, const QString& user)> insert{};
    std::function<Status(Db&, qint64 key, const QString& name, const QString& user)> remove{};
};

class LookupListScreen : public QDialog
{
    Q_OBJECT
public:
    LookupListScreen(Db& db, QString currentUser, LookupDecl decl, QWidget* parent = nullptr);
    ~LookupListScreen() override;

    const Rows& rows() const { return m_rows; }

    /// Picker mode (opened by F10 from a code field): Enter on a grid row chooses it and
    /// closes the list.
    void setPicker(bool picker) { m_picker = picker; }
    std::optional<qint64> chosenKey() const { return m_chosen; }
    /// Opens the list modally as a picker; the chosen key, or nothing.
    static std::optional<qint64> pick(Db& db, const QString& user, const LookupDecl& decl,
                                      QWidget* parent);

public Q_SLOTS:
    void ednomeExit();
    void DBGrid1DblClick();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refresh();
    void reportError(const Error& error);

    Db& m_db;
    QString m_user;
    LookupDecl m_decl;
    Rows m_rows;
    bool m_picker = false;
    std::optional<qint64> m_chosen;
    QLineEdit* m_name;
    QTableView* m_grid;
    QStandardItemModel* m_model;
};

} // namespace arvo
