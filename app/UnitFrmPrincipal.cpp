/*
 * Main window. It builds a central logo and band, the status-bar panels and a menu from the menu
 * command table, then logs the user in once it is first shown. Each menu action dispatches through
 * runCommand to a screen, a reconnect, a process kill or closing. A screen command passes its
 * access check before the registry builds the dialog, which runs modally and is destroyed on
 * return. The m_quitting flag lets closeEvent skip its confirmation after a failed login or an
 * unsupported date format.
 */
#include "app/UnitFrmPrincipal.h"

#include "app/ScreenRegistry.h"
#include "app/Unitdm.h"
#include "core/StartupChecks.h"
#include "core/screens/MessageService.h"
#include "core/screens/UnitFrmBemVindo.h"
#include "platform/process/Processes.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDateTime>
#include <QLabel>
#include <QMenuBar>
#include <QPainter>
#include <QSet>
#include <QStatusBar>
#include <QTimer>
#include <QVBoxLayout>

#include <memory>

// Set by the constructor; the destructor resets it only while it still points at that window.
TFrmPrincipal* FrmPrincipal = nullptr;

namespace {

const QString kCaption = QStringLiteral("Atenção");

// Indexes into m_panels in the order buildStatusBar adds them, so the initial texts listed there
// must keep this order.
enum Panel { PanelDate, PanelTime, PanelLabel, PanelUser, PanelSupport, PanelVersion, PanelCompany };

/// The office's logo, drawn so the program needs no picture file.
QPixmap drawLogo()
{
    // All coordinates are for this fixed 420 by 220 canvas: the circles and stem fill the top, and
    // the text rows start at y 135 and 185.
    QPixmap logo(420, 220);
    logo.fill(Qt::transparent);
    QPainter p(&logo);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor green(0x2e, 0x7d, 0x32);
    const QColor light(0x81, 0xc7, 0x84);
    p.setPen(Qt::NoPen);
    p.setBrush(light);
    p.drawEllipse(QRectF(150, 10, 120, 110));
    p.setBrush(green);
    p.drawEllipse(QRectF(175, 35, 70, 65));
    p.drawRect(QRectF(202, 95, 16, 40));
    QFont title(QStringLiteral("Arial"), 30, QFont::Bold);
    p.setFont(title);
    p.setPen(green);
    p.drawText(QRectF(0, 135, 420, 50), Qt::AlignCenter, QStringLiteral("Velmor Corretora"));
    QFont sub(QStringLiteral("Arial"), 12);
    p.setFont(sub);
    p.setPen(QColor(0x55, 0x55, 0x55));
    p.drawText(QRectF(0, 185, 420, 30), Qt::AlignCenter,
               QStringLiteral("Planos de Saúde e Seguros"));
    return logo;
}

/// `text` with an Alt-letter: the first word-initial letter not yet taken in its menu, else
/// the first free letter.
QString withAltKey(const QString& text, QSet<QChar>& taken)
{
    // Two passes: first only word-initial letters, then any letter. For example, with 'c' taken,
    // "Cadastro de Clientes" skips the C at 0, takes d at 9, and becomes "Cadastro &de Clientes".
    for (const bool wordStartsOnly : {true, false}) {
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i).toLower();
            const bool wordStart = i == 0 || !text.at(i - 1).isLetter();
            // Only ASCII a to z qualify, compared in lower case, so accented letters are never
            // chosen; when every candidate is taken, the text comes back with no ampersand.
            if (c < QLatin1Char('a') || c > QLatin1Char('z') || (wordStartsOnly && !wordStart) ||
                taken.contains(c))
                continue;
            taken.insert(c);
            return text.left(i) + QLatin1Char('&') + text.mid(i);
        }
    }
    return text;
}

} // namespace

TFrmPrincipal::TFrmPrincipal(Tdm& dataModule, const QString& supportLine, QWidget* parent,
                             const QString& shortDateFormat)
    : QMainWindow(parent), m_dm(dataModule)
{
    FrmPrincipal = this;
    setObjectName(QStringLiteral("FrmPrincipal"));
    setWindowTitle(QStringLiteral("Velmor Corretora - Sistema Integrado de Gestão"));
    buildClientArea();
    buildStatusBar(supportLine);
    buildMenu();
    // FormCreate runs last because its timer writes into the panels that buildStatusBar creates.
    FormCreate(shortDateFormat);
}

TFrmPrincipal::~TFrmPrincipal()
{
    if (FrmPrincipal == this)
        FrmPrincipal = nullptr;
}

void TFrmPrincipal::FormCreate(const QString& shortDateFormat)
{
    // Every date text of the program is written and read as dd/mm/yyyy.
    if (!arvo::isSupportedDateFormat(shortDateFormat)) {
        arvo::inform(arvo::invalidDateFormatText(), kCaption, arvo::MsgIcon::Error);
        // An unsupported format marks the window terminated and quitting: showEvent then skips the
        // login, closeEvent closes without asking, and no clock is started.
        m_terminated = true;
        m_quitting = true;
        return;
    }
    m_timer = new QTimer(this);
    connect(m_timer, &QTimer::timeout, this, &TFrmPrincipal::Timer1Timer);
    // A 100 ms tick keeps the seconds at most that far behind; the direct call fills the panels
    // before the first tick.
    m_timer->start(100);
    Timer1Timer();
}

void TFrmPrincipal::buildClientArea()
{
    auto* central = new QWidget(this);
    central->setAutoFillBackground(true);
    QPalette palette = central->palette();
    palette.setColor(QPalette::Window, Qt::white);
    central->setPalette(palette);
    auto* layout = new QVBoxLayout(central);
    auto* logo = new QLabel(central);
    logo->setObjectName(QStringLiteral("Image1"));
    logo->setPixmap(drawLogo());
    logo->setAlignment(Qt::AlignCenter);
    // The band starts with a placeholder that applyLogin clears; the production report factory
    // reads this band's text as the branch.
    m_band = new QLabel(QStringLiteral("Velmor Arvo"), central);
    m_band->setObjectName(QStringLiteral("Panel1"));
    m_band->setAlignment(Qt::AlignCenter);
    m_band->setFont(QFont(QStringLiteral("Arial"), 16, QFont::Bold));
    m_band->setMinimumHeight(40);
    layout->addStretch(1);
    layout->addWidget(logo);
    layout->addWidget(m_band);
    layout->addStretch(1);
    setCentralWidget(central);
}

void TFrmPrincipal::buildStatusBar(const QString& supportLine)
{
    // Seven entries, one per Panel value; only the support panel gets stretch 1 and so takes the
    // spare width.
    const QStringList initial{QString(), QString(), QStringLiteral("Usuário:"), QString(),
                              supportLine, QString(), QString()};
    for (int i = 0; i < initial.size(); ++i) {
        auto* panel = new QLabel(initial[i], this);
        panel->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        panel->setContentsMargins(4, 0, 4, 0);
        m_panels << panel;
        statusBar()->addWidget(panel, i == PanelSupport ? 1 : 0);
    }
    m_panels[PanelDate]->setMinimumWidth(110);
    m_panels[PanelTime]->setMinimumWidth(90);
    m_panels[PanelUser]->setMinimumWidth(120);
    statusBar()->setSizeGripEnabled(false);
}

void TFrmPrincipal::buildMenu()
{
    QHash<QString, QMenu*> menus;
    QList<QMenu*> order;
    QHash<QObject*, QSet<QChar>> altKeys; // per menu, the menu bar under nullptr
    for (const arvo::MenuCommand& command : arvo::menuCommands()) {
        if (!command.inMenu)
            continue;
        QMenu* menu = nullptr;
        QString key;
        // Every path element except the last names a menu level, keyed by the joined prefix such
        // as "/A/B", so commands sharing a prefix share one submenu, created the first time it is
        // seen.
        for (qsizetype i = 0; i + 1 < command.path.size(); ++i) {
            key += QStringLiteral("/") + command.path[i];
            QMenu*& entry = menus[key];
            if (!entry) {
                const QString title = withAltKey(command.path[i], altKeys[menu]);
                // A level with no parent menu goes on the menu bar; order records creation order
                // for the hiding pass below.
                entry = menu ? menu->addMenu(title) : menuBar()->addMenu(title);
                order << entry;
            }
            menu = entry;
        }
        QAction* action = nullptr;
        if (command.kind == arvo::CommandKind::Separator) {
            action = menu->addSeparator();
        } else {
            // Hidden commands get no Alt-key, so they do not use up letters that visible entries
            // could take.
            const QString text =
                command.visible ? withAltKey(command.command, altKeys[menu]) : command.command;
            action = menu ? menu->addAction(text) : menuBar()->addAction(text);
            // Actions are kept by display name for actionFor; a duplicate display name keeps the
            // later action.
            m_actions.insert(command.displayName(), action);
            const arvo::MenuCommand* target = &command;
            connect(action, &QAction::triggered, this, [this, target] { runCommand(*target); });
        }
        action->setVisible(command.visible);
        action->setEnabled(command.enabled);
    }
    // A submenu whose entries are all hidden is hidden itself.
    for (QMenu* menu : order) {
        bool anyVisible = false;
        for (QAction* a : menu->actions())
            anyVisible = anyVisible || (a->isVisible() && !a->isSeparator());
        if (!anyVisible)
            menu->menuAction()->setVisible(false);
    }
}

QAction* TFrmPrincipal::actionFor(const QString& displayName) const
{
    return m_actions.value(displayName);
}

void TFrmPrincipal::Timer1Timer()
{
    const QDateTime now = QDateTime::currentDateTime();
    // The date follows the system locale's short format; the time is always 24-hour hh:mm:ss.
    m_panels[PanelDate]->setText(QStringLiteral("Data: ") +
                                 QLocale::system().toString(now.date(), QLocale::ShortFormat));
    m_panels[PanelTime]->setText(QStringLiteral("Hora: ") +
                                 now.time().toString(QStringLiteral("hh:mm:ss")));
}

void TFrmPrincipal::showEvent(QShowEvent* event)
{
    QMainWindow::showEvent(event);
    // A session that already exists needs no login.
    if (m_shown || m_terminated || !m_currentUser.isEmpty())
        return;
    // m_shown limits the login to the first show.
    m_shown = true;
    // Log in once the window is on screen, from the running message loop.
    QTimer::singleShot(0, this, [this] {
        if (!FormShow())
            quitWithoutAsking();
    });
}

bool TFrmPrincipal::FormShow()
{
    TFrmBemVindo login(m_dm.db(), this);
    // Any result other than Accepted, including closing the dialog, counts as a failed login.
    if (login.exec() != QDialog::Accepted)
        return false;
    applyLogin(login.userName(), login.companyCode());
    // A failed reload of the parameters is reported but does not undo the login.
    if (auto st = m_dm.parametros().refresh(); !st)
        arvo::inform(st.error().text(), QStringLiteral("Erro"), arvo::MsgIcon::Error);
    showVersion();
    return true;
}

void TFrmPrincipal::applyLogin(const QString& user, const QString& company)
{
    m_currentUser = user;
    m_currentCompany = company;
    // The data module gets the same session, so factories that read dm->currentUser() see the new
    // user.
    m_dm.setSession(user, company);
    m_band->clear();
    m_panels[PanelUser]->setText(user);
    m_panels[PanelCompany]->setText(company);
}

void TFrmPrincipal::showVersion()
{
    m_panels[PanelVersion]->setText(
        arvo::versionText(QCoreApplication::applicationDirPath(), QStringLiteral("velmor_arvo")));
}

void TFrmPrincipal::runCommand(const QString& displayName)
{
    if (const arvo::MenuCommand* command = arvo::findMenuCommand(displayName))
        runCommand(*command);
}

void TFrmPrincipal::runCommand(const arvo::MenuCommand& command)
{
    switch (command.kind) {
    case arvo::CommandKind::Screen: openScreen(command); break;
    case arvo::CommandKind::ConnectDatabase: ConectarBD1Click(); break;
    case arvo::CommandKind::EndSpreadsheets: FinalizarExcel1Click(); break;
    case arvo::CommandKind::Quit: close(); break;
    case arvo::CommandKind::Nothing:
    case arvo::CommandKind::Separator: break;
    }
}

void TFrmPrincipal::openScreen(const arvo::MenuCommand& command)
{
    // Commands with no access rule open without any database check.
    if (command.rule != arvo::AccessRule::None) {
        // Keep the shared users query as current as the check itself.
        if (command.rereadsUsers()) {
            // When the users query cannot be refreshed, the error is shown and the screen does not
            // open.
            if (auto st = m_dm.usuarios().refresh(); !st) {
                arvo::inform(st.error().text(), QStringLiteral("Erro"), arvo::MsgIcon::Error);
                return;
            }
        }
        // The check itself can fail, which is reported and stops. Denied stops with a message, and
        // Silent stops without one.
        auto access = arvo::checkAccess(m_dm.db(), m_currentUser, command.column, command.rule);
        if (!access) {
            arvo::inform(access.error().text(), QStringLiteral("Erro"), arvo::MsgIcon::Error);
            return;
        }
        if (*access == arvo::Access::Denied) {
            arvo::inform(arvo::accessDeniedText(), kCaption, arvo::MsgIcon::Information);
            return;
        }
        if (*access == arvo::Access::Silent)
            return;
    }
    // The registry returns nullptr for classes with no factory, which the user sees as the
    // not-built message.
    std::unique_ptr<QDialog> screen(createScreen(command.screen, this));
    if (!screen) {
        arvo::inform(screenNotBuiltText(), kCaption, arvo::MsgIcon::Information);
        return;
    }
    // A non-empty menu caption overrides whatever title the factory set.
    if (!command.caption.isEmpty())
        screen->setWindowTitle(command.caption);
    screen->setModal(true);
    screen->exec();
}

void TFrmPrincipal::ConectarBD1Click()
{
    if (auto st = m_dm.reconnect(); !st)
        arvo::inform(st.error().text(), QStringLiteral("Erro"), arvo::MsgIcon::Error);
}

void TFrmPrincipal::FinalizarExcel1Click()
{
    // Kills running processes by executable name; the outcome is not reported.
    arvo::terminateProcessesNamed(QStringLiteral("EXCEL.EXE"));
}

void TFrmPrincipal::quitWithoutAsking()
{
    // The flag is set before close() so closeEvent accepts without asking; exit then ends the
    // event loop.
    m_quitting = true;
    close();
    QCoreApplication::exit(0);
}

void TFrmPrincipal::closeEvent(QCloseEvent* event)
{
    // Declining ignores the event and keeps the window open; accepting also sets m_quitting, so a
    // second close does not ask again.
    if (m_quitting ||
        arvo::messages().show(QStringLiteral("Deseja sair do sistemas"), kCaption,
                              arvo::MsgIcon::Question,
                              arvo::MsgButtons::YesNo) == arvo::MsgAnswer::Yes) {
        m_quitting = true;
        event->accept();
        return;
    }
    event->ignore();
}
