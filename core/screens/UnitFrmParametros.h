#pragma once

#include "core/Parameters.h"
#include "platform/db/Db.h"

#include <QDialog>

#include <functional>
#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;

/// The office-wide settings (Cadastro ▸ Parâmetros): default cash and bank accounts, the
/// production-charge percentages and the commission settings of the auto line. F5 saves; F10
/// picks a manager from the producers/sellers registry; closing without F5 discards.
class TFrmParametros : public QDialog
{
    Q_OBJECT
public:
    /// Opens the producers/sellers registry as a picker over `parent`; the chosen code.
    using SellerPicker = std::function<std::optional<qint64>(QWidget* parent)>;

    /// `afterSave` runs after a save (the program reloads its shared parametros query).
    TFrmParametros(arvo::Db& db, const QString& currentUser, SellerPicker pickSeller,
                   std::function<void()> afterSave = {}, QWidget* parent = nullptr);

    /// The nine fields as typed.
    arvo::ParameterForm form() const;

public Q_SLOTS:
    /// F5: converts the fields and stores them. False when a field refused or the save failed.
    bool gravar();
    /// F10: the chosen seller goes into "Gerente Setor Auto" when "Gerente Geral Auto" already
    /// has text, else into "Gerente Geral Auto".
    void consultarGerente();
    bool cbcontacaixaExit();
    bool cbcontabancoExit();
    bool edGerGeralAutExit();
    bool edGerSetorAutExit();
    bool edcomGAExit();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool accountExit(QComboBox* combo);
    /// Looks the manager code up and shows the seller's name beside it.
    bool managerExit(QLineEdit* field, QLabel* name, bool quiet = false);

    arvo::Db& m_db;
    QString m_user;
    SellerPicker m_pickSeller;
    std::function<void()> m_afterSave;
    arvo::Parameters m_loaded;
    QList<arvo::AccountChoice> m_accounts;

    QLineEdit* edvlrsetorpme;
    QLineEdit* edtxadm;
    QLineEdit* edEncargosPME;
    QLineEdit* edEncargosInd;
    QComboBox* cbcontacaixa;
    QComboBox* cbcontabanco;
    QLineEdit* edGerGeralAut;
    QLabel* lbGerGeralAut;
    QLineEdit* edcomGA;
    QLineEdit* edGerSetorAut;
    QLabel* lbGerSetorAut;
};
