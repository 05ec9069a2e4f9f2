#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "core/screens/UnitFrmRastro.h"
#include "core/AppConfig.h"
#include "core/screens/RegistryScreen.h"
#include "production/screens/UnitFrmPlanoSaudeInd.h"
#include "production/screens/UnitFrmPlanoSaudeEmp.h"

#include <QApplication>

// Each screen of the menu table is registered here by its class name. A menu entry whose
// screen is not registered does nothing when chosen.
void registerScreens()
{
    registerScreen(QStringLiteral("TFrmRastro"), [](QWidget* parent) -> QDialog* {
        return new TFrmRastro(dm->db(), dm->currentUser(), parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeInd"), [](QWidget* parent) -> QDialog* {
        // F10 pickers over the look-up tables until their registry screens take over.
        auto picker = [](const char* table, const char* caption) {
            return [table, caption]() -> std::optional<qint64> {
                arvo::RegistryDecl decl;
                decl.table = {QString::fromLatin1(table), QStringLiteral("nome"), QString()};
                decl.caption = QString::fromUtf8(caption);
                decl.selectMessage = QStringLiteral("Selecione um Registro");
                decl.fields = {{QStringLiteral("nome"), QStringLiteral("ednome"),
                                QStringLiteral("Nome"), arvo::RegistryField::Text, 40, true,
                                QStringLiteral("Nome Deve Ser Preenchido")}};
                decl.grid = {{QStringLiteral("Código"), QStringLiteral("codigo")},
                             {QStringLiteral("Nome"), QStringLiteral("nome")}};
                return arvo::RegistryScreen::pick(dm->db(), dm->currentUser(), decl,
                                                  QApplication::activeWindow());
            };
        };
        PlanoSaudeIndHooks hooks;
        hooks.pickProfissao = picker("profissoes", "Profissões");
        hooks.pickEntidade = picker("entidades", "Entidades");
        hooks.reconnect = []() { (void)dm->reconnect(); };
        hooks.dossierFolder = arvo::AppConfig::load().proposalDocsFolder;
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeInd(dm->db(), dm->currentUser(), hooks, parent);
    });
    registerScreen(QStringLiteral("TFrmPlanoSaudeEmp"), [](QWidget* parent) -> QDialog* {
        PlanoSaudeEmpHooks hooks;
        hooks.pickProfissao = []() -> std::optional<qint64> {
            arvo::RegistryDecl decl;
            decl.table = {QStringLiteral("profissoes"), QStringLiteral("nome"), QString()};
            decl.caption = QStringLiteral("Profissões");
            decl.selectMessage = QStringLiteral("Selecione um Registro");
            decl.fields = {{QStringLiteral("nome"), QStringLiteral("ednome"), QStringLiteral("Nome"),
                            arvo::RegistryField::Text, 40, true,
                            QStringLiteral("Nome Deve Ser Preenchido")}};
            decl.grid = {{QStringLiteral("Código"), QStringLiteral("codigo")},
                         {QStringLiteral("Nome"), QStringLiteral("nome")}};
            return arvo::RegistryScreen::pick(dm->db(), dm->currentUser(), decl,
                                              QApplication::activeWindow());
        };
        hooks.reconnect = []() { (void)dm->reconnect(); };
        hooks.company = dm->currentCompany().toInt() > 0 ? dm->currentCompany().toInt() : 1;
        return new TFrmPlanoSaudeEmp(dm->db(), dm->currentUser(), hooks, parent);
    });
}
