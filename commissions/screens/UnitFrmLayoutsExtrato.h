#pragma once

#include "commissions/StatementLayouts.h"
#include "commissions/StatementPreview.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class QTableWidget;
class QTabWidget;

/// Movimentação ▸ Layouts de Extrato: the statement layouts the import reads, kept as rows.
/// Lists them; with level "5" of movimentacao creates, copies, changes and deletes them; and
/// previews what a layout makes of a sample file before any import.
class TFrmLayoutsExtrato : public QDialog
{
    Q_OBJECT
public:
    TFrmLayoutsExtrato(arvo::Db& db, const QString& currentUser, QWidget* parent = nullptr);

    /// The fields as typed.
    arvo::LayoutDefinition definition() const;
    /// Shows a layout in the fields.
    void showDefinition(const arvo::LayoutDefinition& definition);
    /// Selects the layout named `name` in the list; false when it is not there.
    bool selectLayout(const QString& name);
    /// The last preview shown.
    const arvo::StatementPreview& lastPreview() const { return m_preview; }

    /// How "Copiar" asks the new name, and "Procurar..." the sample file; dialogs unless
    /// replaced (tests). An empty answer does nothing.
    void setNameAsker(std::function<QString(const QString& from)> asker);
    void setFileChooser(std::function<QString()> chooser);

public Q_SLOTS:
    void btnovoClick();
    void btcopiarClick();
    void btalterarClick();
    void btgravarClick();
    void btcancelarClick();
    void btexcluirClick();
    void btsairClick();
    void btarquivoClick();
    void btvisualizarClick();

protected:
    void reject() override;

private:
    enum class Mode { Browse, New, Change };
    void buildFields(QWidget* page);
    void buildPreview(QWidget* page);
    void reload(const QString& select = {});
    void rowChosen();
    void setMode(Mode mode);

    arvo::Db& m_db;
    QString m_user;
    bool m_canChange = false;
    Mode m_mode = Mode::Browse;
    QList<arvo::LayoutDefinition> m_layouts;
    int m_code = 0;     ///< the row shown; 0 for a new one
    arvo::StatementPreview m_preview;
    std::function<QString(const QString&)> m_asker;
    std::function<QString()> m_chooser;

    QTableWidget* DBGrid1;
    QTabWidget* pcLayout;
    QWidget* m_fields;
    QLineEdit* ednome;
    QComboBox* cborigem;
    QLineEdit* edfonte;
    QCheckBox* chfonteinicio;
    QCheckBox* chantigo;
    QLineEdit* edhistorico;
    QSpinBox* edlinhainicial;
    QSpinBox* edcolchave;
    QSpinBox* edcolchavepme;
    QSpinBox* edcolparcela;
    QSpinBox* edcoldata;
    QCheckBox* chdatainteira;
    QLineEdit* edcolbase;
    QSpinBox* edcolpago;
    QSpinBox* edcolnome;
    QCheckBox* chchaveespaco;
    QLineEdit* edchaveprefixo;
    QSpinBox* edchaveinicio;
    QSpinBox* edchavetamanho;
    QCheckBox* chchavetrim;
    QLineEdit* edmarcador;
    QCheckBox* chsomentepagas;
    QCheckBox* chignorabasezero;
    QComboBox* cbagrupamento;
    QSpinBox* edtamanhogrupo;
    QComboBox* cbbusca;
    QCheckBox* chcreditoseguradora;
    QComboBox* cbmodo;
    QComboBox* cbchavereceber;
    QSpinBox* edparcmaxpme;
    QSpinBox* edparcmax;
    QCheckBox* chtaxapositiva;
    QComboBox* cbregra;

    QLineEdit* edarquivo;
    QCheckBox* chpme;
    QTableWidget* gridPlanilha;
    QTableWidget* gridLinhas;
    QLabel* lbrecusa;

    QPushButton* btnovo;
    QPushButton* btcopiar;
    QPushButton* btalterar;
    QPushButton* btgravar;
    QPushButton* btcancelar;
    QPushButton* btexcluir;
    QPushButton* btsair;
};
