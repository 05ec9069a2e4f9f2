#pragma once

#include "core/Registry.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <optional>

class QComboBox;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QStandardItemModel;
class QTabWidget;
class QTableView;
class QWidget;

namespace arvo {
class DateField;
struct ClienteInput;
}

/// The clients and insurers registry (Cadastro ▸ Clientes/Seguradoras): a "Consulta" tab to
/// find clients and a "Cadastro" tab to show, add, change and delete them.
class TFrmClientes : public QDialog
{
    Q_OBJECT
public:
    enum class State { Browse, New, Change };

    TFrmClientes(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    State state() const { return m_state; }
    /// 1 after Novo, 0 after Alterar.
    int mode() const { return m_mode; }
    /// The key shown in "Código", or nothing.
    std::optional<qint64> currentKey() const;

    /// Picker mode: Enter on a row of the grid chooses that client and closes the screen.
    void setPicker(bool picker) { m_picker = picker; }
    std::optional<qint64> chosenKey() const { return m_chosen; }
    /// Opens the registry modally as a picker (F10 in a client field); the chosen key, or
    /// nothing when the user left without choosing.
    static std::optional<qint64> pick(arvo::Db& db, const QString& currentUser,
                                      QWidget* parent = nullptr);
    /// F10 in `field` opens the picker and writes the chosen code into the field.
    static void installPicker(QLineEdit* field, arvo::Db& db, const QString& currentUser);

public Q_SLOTS:
    void btnovoClick();
    void btgravarClick();
    void btalterarClick();
    void btexcluirClick();
    void btrelatorioClick();
    void btcancelarClick();
    void btprimeiroClick();
    void btanteriorClick();
    void btproximoClick();
    void btultimoClick();
    void edpesquisaExit();
    void rbOptionClick();
    void rbgeralClick();
    void DBGrid1DblClick();
    void mecgcExit();
    void EdCidadeEnter();
    void EdCidadeExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void buildSearchTab();
    void buildDataTab();
    void setState(State state);
    void runSearch(arvo::SearchOption option, const QString& text);
    void fillGrid();
    void showRow(int index);
    void showKey(qint64 key);
    void clearFields();
    void setDocument(const QString& digits);
    void unmaskDocument();
    QString documentText() const;
    /// Reads the data tab; false (after its message) when a typed value cannot be read.
    bool readInput(arvo::ClienteInput& input);

    arvo::Db& m_db;
    QString m_user;
    State m_state = State::Browse;
    int m_mode = 0;
    bool m_picker = false;
    std::optional<qint64> m_chosen;
    arvo::Rows m_rows;
    int m_current = -1;
    std::optional<arvo::Row> m_shown;
    arvo::SearchOption m_lastOption = arvo::SearchOption::Geral;
    QString m_lastText;

    QTabWidget* PageControl1;
    QWidget* tsconsulta;
    QWidget* tscadastro;
    QWidget* pndados;
    QLineEdit* edpesquisa;
    QRadioButton* rbcodigo;
    QRadioButton* rbnome;
    QRadioButton* rbfantasia;
    QRadioButton* rbcpf;
    QRadioButton* rbgeral;
    QPushButton* btsair;
    QTableView* DBGrid1;
    QStandardItemModel* m_model;

    QLineEdit* mecgc;
    QLineEdit* edie;
    QLineEdit* edtaxaPME;
    QLineEdit* edtaxaInd;
    QLineEdit* EdCodigo;
    QLineEdit* ednome;
    QLineEdit* EdContato;
    QLineEdit* EdFantasia;
    QLineEdit* EdEndereco;
    QLineEdit* EdBairro;
    QLineEdit* EdCidade;
    QComboBox* cbestado;
    QLineEdit* mecep;
    QLineEdit* mefone1;
    QLineEdit* mefone2;
    QLineEdit* mefone3;
    QComboBox* cbsexo;
    QLineEdit* medtnasc;
    arvo::DateField* m_dtnasc;
    QLineEdit* Edemail;
    QLineEdit* edhome;
    QPlainTextEdit* Memo1;

    QPushButton* btprimeiro;
    QPushButton* btanterior;
    QPushButton* btproximo;
    QPushButton* btultimo;
    QPushButton* btnovo;
    QPushButton* btgravar;
    QPushButton* btalterar;
    QPushButton* btexcluir;
    QPushButton* btrelatorio;
    QPushButton* btcancelar;
};
