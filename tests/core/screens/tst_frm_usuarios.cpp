/*
 * Exercises the users registry TFrmCadUsuarios and the change-password dialog TFrmAlterarSenha.
 * Each test starts from a database holding two branches and the full-access user ANA with password
 * ABC. Buttons, fields and combos are found by object name and driven like a user, while
 * MessageRecorder captures message boxes and can queue an answer for a confirmation. Results are
 * checked on screen state and focus, on stored usuarios rows, on password hashes through
 * matchUserPassword and currentPasswordMatches, and on the rastro trail read back by auditRows.
 */
#include "core/Login.h"
#include "core/Password.h"
#include "core/Users.h"
#include "core/screens/UnitFrmAlterarSenha.h"
#include "core/screens/UnitFrmCadUsuarios.h"

#include "tests/support/MessageRecorder.h"
#include "tests/support/ScreenProbe.h"
#include "tests/support/TestDatabase.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using namespace arvo;
using arvo::test::MessageRecorder;
using arvo::test::button;
using arvo::test::edit;
using arvo::test::typeText;
using arvo::test::leave;

namespace {

// Flattens each rastro row into rotina, operacao, historico and operador joined by spaces, for
// example "USUARIOS I JOSÉ D'ÁVILA ANA" for an insert, so a whole trail compares as one list.
QStringList auditRows(Db& db)
{
    QStringList out;
    // Without a key the rows come back in the order they were written.
    auto rows = db.select(QStringLiteral("select * from rastro"));
    for (const Row& r : rows.value())
        out << r["rotina"].toString() + u' ' + r["operacao"].toString() + u' ' +
                   r["historico"].toString() + u' ' + r["operador"].toString();
    return out;
}

// Branch MATRIZ is inserted before FILIAL CENTRO, which the registry test expects to be stored as
// filial 2. A failed insert returns its error without creating ANA, so callers only need to check
// ok().
Status fixture(Db& db)
{
    auto branches = db.exec("insert into empresas (nome, fantasia) values ('A', 'MATRIZ'), "
                            "('B', 'FILIAL CENTRO')");
    if (!branches)
        return branches.error();
    return createFullAccessUser(db, "ANA", "ABC");
}

} // namespace

class TestFrmUsuarios : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void registryMainPath();
    void levelFieldChecks_data();
    void levelFieldChecks();
    void unknownBranch();
    void requiredName();
    void passwordChanged();
    void wrongCurrentPassword();
    void differentPasswords();
};

// Walks one user through insert, change and delete. Novo puts the screen in mode 1 with empty
// name, password and Cadastro level, and Gravar stores a hashed password and returns to Browse.
// Alterar puts it in mode 0 with focus on the Cadastro level, and Excluir asks for confirmation.
// Insert, change and delete each leave one rastro row, with operations I, A and E and operator
// ANA.
void TestFrmUsuarios::registryMainPath()
{
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmCadUsuarios screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    QCOMPARE(screen.windowTitle(), QStringLiteral("Cadastro de Usuários"));
    auto* nome = edit(screen, "ednome");
    auto* senha = edit(screen, "edsenha");
    auto* cbfilial = screen.findChild<QComboBox*>("cbfilial");
    auto* gravar = button(screen, "btgravar");

    // Browse: the first user shown, the groups disabled.
    QCOMPARE(nome->text(), QStringLiteral("ANA"));
    // The stored password is never shown.
    QCOMPARE(senha->text(), QString());
    QVERIFY(!nome->isEnabled());
    QVERIFY(!gravar->isEnabled());
    QCOMPARE(cbfilial->count(), 2);

    button(screen, "btnovo")->click();
    QCOMPARE(screen.mode(), 1);
    QCOMPARE(QApplication::focusWidget(), nome);
    QCOMPARE(nome->text(), QString());
    QCOMPARE(senha->text(), QString());
    QCOMPARE(screen.levelField("cadastro")->text(), QString());
    // PME, Individual and Auto stay as the template for the new user.
    QCOMPARE(screen.levelField("pme")->text(), QStringLiteral("5"));
    QVERIFY(!button(screen, "btexcluir")->isEnabled());
    QCOMPARE(button(screen, "btcancelar")->text(), QStringLiteral("Cancelar"));

    // typeText sends real keys, so lowercase input comes out uppercase with the accents and
    // apostrophe kept.
    typeText(nome, QStringLiteral("josé d'ávila"));
    QCOMPARE(nome->text(), QStringLiteral("JOSÉ D'ÁVILA"));
    senha->setFocus();
    QTest::keyClicks(senha, "aBc 1");
    // leave moves focus on to the branch combo, so the password field's exit handling runs before
    // the case is checked.
    leave(senha, cbfilial);
    // Passwords keep their case, up to 64 characters.
    QCOMPARE(senha->text(), QStringLiteral("aBc 1"));
    QCOMPARE(senha->maxLength(), 64);
    cbfilial->setCurrentText(QStringLiteral("FILIAL CENTRO"));
    screen.levelField("cadastro")->setText(QStringLiteral("3"));
    gravar->click();

    QCOMPARE(recorder.texts(), QStringList{"Gravação efetuada"});
    // The success message carries no caption, unlike the Atenção warnings elsewhere.
    QCOMPARE(recorder.lastCaption(), QString());
    QCOMPARE(screen.state(), TFrmCadUsuarios::State::Browse);
    QCOMPARE(nome->text(), QStringLiteral("JOSÉ D'ÁVILA"));
    const qint64 key = *screen.currentKey();
    auto row = t.db().selectOne("select * from usuarios where codigo = :c", {{"c", key}});
    QCOMPARE((*row)->value("nome").toString(), QStringLiteral("JOSÉ D'ÁVILA"));
    // The plain senha column stays empty and only the hash matches 'aBc 1', and the password edit
    // is cleared again after saving.
    QCOMPARE((*row)->value("senha").toString(), QString());
    QCOMPARE(matchUserPassword(**row, QStringLiteral("aBc 1")), PasswordMatch::Hash);
    QCOMPARE(senha->text(), QString());
    QCOMPARE((*row)->value("cadastro").toString(), QStringLiteral("3"));
    // movimentacao was never typed and is stored as 0.
    QCOMPARE((*row)->value("movimentacao").toString(), QStringLiteral("0"));
    QCOMPARE((*row)->value("filial").toInt(), 2);
    // The grid now lists ANA and the new user.
    QCOMPARE(screen.findChild<QTableView*>("DBGrid1")->model()->rowCount(), 2);

    // Alterar without typing a password keeps the stored one.
    button(screen, "btalterar")->click();
    QCOMPARE(screen.mode(), 0);
    QCOMPARE(QApplication::focusWidget(), screen.levelField("cadastro"));
    screen.levelField("financeiro")->setText(QStringLiteral("2"));
    gravar->click();
    row = t.db().selectOne("select * from usuarios where codigo = :c", {{"c", key}});
    QCOMPARE((*row)->value("financeiro").toString(), QStringLiteral("2"));
    QCOMPARE(matchUserPassword(**row, QStringLiteral("aBc 1")), PasswordMatch::Hash);

    // The queued No keeps the user. The second click has no queued answer and deletes, leaving
    // only ANA and moving the screen back to her record.
    recorder.answerNext(MsgAnswer::No);
    button(screen, "btexcluir")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Deseja Excluir o Usuário?"));
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(t.db().scalar("select count(*) from usuarios")->toInt(), 2);
    button(screen, "btexcluir")->click();
    QCOMPARE(t.db().scalar("select nome from usuarios")->toString(), QStringLiteral("ANA"));
    QCOMPARE(auditRows(t.db()), (QStringList{"USUARIOS I JOSÉ D'ÁVILA ANA",
                                             "USUARIOS A JOSÉ D'ÁVILA ANA",
                                             "USUARIOS E JOSÉ D'ÁVILA ANA"}));
    QCOMPARE(nome->text(), QStringLiteral("ANA"));

    // A screenshot is taken only when ARVO_SHOTS is set, and the edit is cancelled afterwards so
    // nothing is saved.
    const QString shots = qEnvironmentVariable("ARVO_SHOTS");
    if (!shots.isEmpty()) {
        button(screen, "btalterar")->click();
        screen.levelField("producao")->setFocus();
        QDir().mkpath(shots);
        screen.grab().save(shots + QStringLiteral("/usuarios.png"));
        button(screen, "btcancelar")->click();
    }
}

// The rows cover 7 refused in Cadastro, 2 refused in PME but accepted in Financeiro, and an empty
// field shown as 0 after leaving it. messages lists what must appear and is empty when the value
// is accepted.
void TestFrmUsuarios::levelFieldChecks_data()
{
    QTest::addColumn<QString>("column");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QStringList>("messages");
    QTest::newRow("7 in Cadastro") << "cadastro" << "7" << "7"
                                   << QStringList{"Tipo de Acesso inválido!"};
    QTest::newRow("2 in PME") << "pme" << "2" << "2" << QStringList{"Tipo de Acesso inválido!"};
    QTest::newRow("2 in Financeiro") << "financeiro" << "2" << "2" << QStringList{};
    QTest::newRow("empty becomes 0") << "rh" << "" << "0" << QStringList{};
}

void TestFrmUsuarios::levelFieldChecks()
{
    QFETCH(QString, column);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(QStringList, messages);
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmCadUsuarios screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btalterar")->click();
    QLineEdit* field = screen.levelField(column);
    // Focus leaves to a different level field, so Producao stands in when the field under test is
    // Cadastro.
    QLineEdit* other = screen.levelField(column == "cadastro" ? "producao" : "cadastro");
    field->setFocus();
    // Only the levels the field accepts stay lit in the legend.
    const auto legend = screen.findChildren<QLabel*>(QRegularExpression("^lbnivel"));
    QCOMPARE(legend.size(), 6);
    int lit = 0;
    for (QLabel* l : legend)
        lit += l->isEnabled() ? 1 : 0;
    QCOMPARE(lit, column == "pme" ? 2 : 6);
    field->setText(typed);
    leave(field, other);
    QCOMPARE(recorder.texts(), messages);
    QCOMPARE(field->text(), shown);
    // A refusal shows no caption and keeps focus in the field, with the typed text left in place.
    if (!messages.isEmpty()) {
        QCOMPARE(recorder.lastCaption(), QString());
        QCOMPARE(QApplication::focusWidget(), field);
    }
}

// A branch name missing from the combo list is refused on leaving: an Atenção information message
// appears, the combo text is cleared and focus stays in it.
void TestFrmUsuarios::unknownBranch()
{
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmCadUsuarios screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btalterar")->click();
    auto* cbfilial = screen.findChild<QComboBox*>("cbfilial");
    cbfilial->setFocus();
    cbfilial->setCurrentText(QStringLiteral("FILIAL NORTE"));
    leave(cbfilial, screen.levelField("cadastro"));
    QCOMPARE(recorder.texts(), QStringList{"Filial não Cadastrada"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    QCOMPARE(cbfilial->currentText(), QString());
    QVERIFY(cbfilial->hasFocus());
}

// Gravar on a new record with an empty name is refused with a field-filling caption. The existing
// name ANA is refused with the screen kept in New and no row added. Cancelar then returns to
// Browse on ANA without closing the screen.
void TestFrmUsuarios::requiredName()
{
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmCadUsuarios screen(t.db(), QStringLiteral("ANA"));
    screen.show();
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    button(screen, "btnovo")->click();
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Nome do Usuário Deve Ser Preenchido"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Erro de Preenchimento de Campo"));
    // A repeated name is refused rather than making two users with one login.
    edit(screen, "ednome")->setText(QStringLiteral("ANA"));
    edit(screen, "edsenha")->setText(QStringLiteral("X"));
    button(screen, "btgravar")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Registro já cadastrado!"));
    QCOMPARE(screen.state(), TFrmCadUsuarios::State::New);
    QCOMPARE(t.db().scalar("select count(*) from usuarios")->toInt(), 1);
    // Sair while editing abandons the edit.
    button(screen, "btcancelar")->click();
    QCOMPARE(screen.state(), TFrmCadUsuarios::State::Browse);
    QCOMPARE(edit(screen, "ednome")->text(), QStringLiteral("ANA"));
    QVERIFY(screen.isVisible());
}

// Return in a password field moves focus to the next one, and qWait(1) lets that focus change be
// processed before it is checked. The new password is case-sensitive, the dialog ends Accepted and
// a password change writes no rastro row.
void TestFrmUsuarios::passwordChanged()
{
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmAlterarSenha dialog(t.db(), QStringLiteral("ANA"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Alterar Senha"));
    auto* atual = edit(dialog, "edsenhaatual");
    auto* nova = edit(dialog, "ednovasenha");
    auto* confirmar = edit(dialog, "edconfirmarsenha");
    QCOMPARE(atual->echoMode(), QLineEdit::Password);
    QCOMPARE(atual->maxLength(), 64);
    atual->setFocus();
    QTest::keyClicks(atual, "ABC");
    QTest::keyClick(atual, Qt::Key_Return);
    QTest::qWait(1);
    QCOMPARE(QApplication::focusWidget(), nova);
    QTest::keyClicks(nova, "xyz");
    QTest::keyClick(nova, Qt::Key_Return);
    QTest::keyClicks(confirmar, "xyz");
    button(dialog, "btconfirmar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Senha alterada com Sucesso"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(currentPasswordMatches(t.db(), "ANA", "xyz").value(), true);
    QCOMPARE(currentPasswordMatches(t.db(), "ANA", "XYZ").value(), false);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
    QCOMPARE(auditRows(t.db()), QStringList());
}

// A wrong current password is refused when leaving the field, which is then cleared with focus
// kept. Confirmar with that field left empty is refused with the same text, ABC stays valid and
// the dialog stays open.
void TestFrmUsuarios::wrongCurrentPassword()
{
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmAlterarSenha dialog(t.db(), QStringLiteral("ANA"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* atual = edit(dialog, "edsenhaatual");
    auto* nova = edit(dialog, "ednovasenha");
    atual->setFocus();
    QTest::keyClicks(atual, "abd");
    leave(atual, nova);
    QCOMPARE(recorder.texts(), QStringList{"Senha Inválida"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    QCOMPARE(int(recorder.shown().last().icon), int(MsgIcon::Information));
    QCOMPARE(atual->text(), QString());
    QCOMPARE(QApplication::focusWidget(), atual);
    // Confirmar with the current password left empty is refused as well.
    nova->setText(QStringLiteral("XYZ"));
    edit(dialog, "edconfirmarsenha")->setText(QStringLiteral("XYZ"));
    button(dialog, "btconfirmar")->click();
    QCOMPARE(recorder.lastText(), QStringLiteral("Senha Inválida"));
    QCOMPARE(currentPasswordMatches(t.db(), "ANA", "ABC").value(), true);
    QVERIFY(dialog.isVisible());
}

// A new password and confirmation that differ by one letter clear all three fields, return focus
// to the current password and leave ABC stored.
void TestFrmUsuarios::differentPasswords()
{
    ARVO_TEST_DB(t);
    QVERIFY(fixture(t.db()).ok());
    MessageRecorder recorder;
    TFrmAlterarSenha dialog(t.db(), QStringLiteral("ANA"));
    dialog.show();
    QVERIFY(QTest::qWaitForWindowActive(&dialog));
    auto* atual = edit(dialog, "edsenhaatual");
    atual->setText(QStringLiteral("ABC"));
    edit(dialog, "ednovasenha")->setText(QStringLiteral("XYZ"));
    edit(dialog, "edconfirmarsenha")->setText(QStringLiteral("XYW"));
    button(dialog, "btconfirmar")->click();
    QCOMPARE(recorder.texts(), QStringList{"Senhas diferentes"});
    QCOMPARE(recorder.lastCaption(), QStringLiteral("Atenção"));
    for (const char* name : {"edsenhaatual", "ednovasenha", "edconfirmarsenha"})
        QCOMPARE(edit(dialog, name)->text(), QString());
    QCOMPARE(QApplication::focusWidget(), atual);
    QCOMPARE(currentPasswordMatches(t.db(), "ANA", "ABC").value(), true);
}

// QTEST_MAIN supplies main with a QApplication, and the moc include serves the Q_OBJECT class
// declared in this file.
QTEST_MAIN(TestFrmUsuarios)
#include "tst_frm_usuarios.moc"
