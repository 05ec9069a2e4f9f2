#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "core/screens/MessageService.h"
#include "core/screens/RegistryScreen.h"
#include "core/screens/UnitFrmParametros.h"
#include "core/screens/UnitFrmRastro.h"
#include "registries/screens/UnitFrmAdministradoras.h"
#include "registries/screens/UnitFrmCanalVendas.h"
#include "registries/screens/UnitFrmEmpresas.h"
#include "registries/screens/UnitFrmEntidades.h"
#include "registries/screens/UnitFrmOrigemVendas.h"
#include "registries/screens/UnitFrmProdutos.h"
#include "registries/screens/UnitFrmProfissoes.h"
#include "registries/screens/UnitFrmRegioes.h"
#include "registries/screens/UnitFrmStatusProp.h"

namespace {

// Until the producers/sellers screen is wired in, the parameters' F10 picks from a read-only
// listing of `fornecedores`.
std::optional<qint64> pickSellerFromListing(QWidget* parent)
{
    arvo::RegistryDecl d;
    d.table = {QStringLiteral("fornecedores"), QStringLiteral("nome"), QStringLiteral("FORNECEDOR")};
    d.caption = QStringLiteral("Cadastro de Produtores/Vendedores");
    d.selectMessage = QStringLiteral("Selecione um Fornecedor");
    for (const char* column : {"nome", "apelido", "fantasia"}) {
        arvo::RegistryField f;
        f.column = QString::fromLatin1(column);
        f.objectName = QStringLiteral("ed") + f.column;
        f.label = f.column;
        f.readOnly = true;
        d.fields.append(f);
    }
    d.grid = {{QStringLiteral("Código"), QStringLiteral("codigo")},
              {QStringLiteral("Nome"), QStringLiteral("nome")},
              {QStringLiteral("Apelido"), QStringLiteral("apelido")},
              {QStringLiteral("Fantasia"), QStringLiteral("fantasia")}};
    d.searchOptions = {arvo::SearchOption::Codigo, arvo::SearchOption::Nome,
                       arvo::SearchOption::Fantasia, arvo::SearchOption::Geral};
    const arvo::Error readOnly{QStringLiteral("Use Cadastro ▸ Produtores/Vendedores."), {}};
    d.save = [readOnly](arvo::Db&, std::optional<qint64>, const QVariantMap&,
                        const QString&) -> arvo::Result<qint64> { return readOnly; };
    d.remove = [readOnly](arvo::Db&, const arvo::Row&, const QString&) -> arvo::Status {
        return readOnly;
    };
    return arvo::RegistryScreen::pick(dm->db(), dm->currentUser(), d, parent);
}

template <typename Screen>
void registerPlain(const char* screenClass)
{
    registerScreen(QString::fromLatin1(screenClass), [](QWidget* parent) -> QDialog* {
        return new Screen(dm->db(), dm->currentUser(), parent);
    });
}

} // namespace

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerScreen(QStringLiteral("TFrmRastro"), [](QWidget* parent) -> QDialog* {
        return new TFrmRastro(dm->db(), dm->currentUser(), parent);
    });
    registerPlain<TFrmEmpresas>("TFrmEmpresas");
    registerPlain<TFrmAdministradoras>("TFrmAdministradoras");
    registerPlain<TFrmEntidades>("TFrmEntidades");
    registerPlain<TFrmProfissoes>("TFrmProfissoes");
    registerPlain<TFrmRegioes>("TFrmRegioes");
    registerPlain<TFrmStatusProp>("TFrmStatusProp");
    registerPlain<TFrmOrigemVendas>("TFrmOrigemVendas");
    registerPlain<TFrmCanalVendas>("TFrmCanalVendas");
    registerPlain<TFrmProdutos>("TFrmProdutos");
    registerScreen(QStringLiteral("TFrmParametros"), [](QWidget* parent) -> QDialog* {
        return new TFrmParametros(dm->db(), dm->currentUser(), pickSellerFromListing,
                                  []() {
                                      if (const auto reloaded = dm->parametros().refresh(); !reloaded)
                                          arvo::showError(reloaded.error());
                                  },
                                  parent);
    });
}
