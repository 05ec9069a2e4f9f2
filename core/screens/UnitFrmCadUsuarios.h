/*
 * Declares the user registry dialog, which works on the database connection it is given and on the
 * name of the signed-in user passed at construction. Besides the button slots, it exposes its
 * state, its mode, the key of the shown user and each permission field by column, so other code
 * can read and drive it.
 */
#pragma once

#include "platform/db/Db.h"

#include <QDialog>
#include <QList>
#include <QMap>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStandardItemModel;
class QTableView;

/// The user registry (Cadastro ▸ Usuários): users, their passwords and permission levels.
class TFrmCadUsuarios : public QDialog
{
    Q_OBJECT
public:
    // New and Change both enable the form; only m_mode tells Gravar whether to pass a key.
    enum class State { Browse, New, Change };

    TFrmCadUsuarios(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    State state() const { return m_state; }
    /// 1 after Novo, 0 after Alterar.
    int mode() const { return m_mode; }
    /// The key of the user shown.
    std::optional<qint64> currentKey() const;
    /// The permission field of `column` (edcadastro ... edAuto).
    QLineEdit* levelField(const QString& column) const { return m_levels.value(column); }

public Q_SLOTS:
    void btprimeiroClick();
    void btanteriorClick();
    void btproximoClick();
    void btultimoClick();
    void btnovoClick();
    void btgravarClick();
    void btalterarClick();
    void btexcluirClick();
    void btcancelarClick();
    void DBGrid1CellClick();
    void cbfilialExit();

private:
    void reloadUsers();
    void showUser(int index);
    void showKey(qint64 key);
    void setState(State state);
    void clearSeven();
    void levelExit(const QString& column);
    void levelEnter(const QString& column);

    arvo::Db& m_db;
    QString m_user;
    State m_state = State::Browse;
    int m_mode = 0;
    arvo::Rows m_rows;
    // Index into m_rows of the user shown, which is also the grid row; -1 when the form is blank.
    int m_current = -1;

    QLineEdit* ednome;
    QLineEdit* edsenha;
    QComboBox* cbfilial;
    QMap<QString, QLineEdit*> m_levels;
    QCheckBox* chMatriz;
    QList<QLabel*> m_legend;
    QList<QGroupBox*> m_groups;
    QPushButton* btprimeiro;
    QPushButton* btanterior;
    QPushButton* btproximo;
    QPushButton* btultimo;
    QPushButton* btnovo;
    QPushButton* btgravar;
    QPushButton* btalterar;
    QPushButton* btexcluir;
    QPushButton* btcancelar;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;
};
