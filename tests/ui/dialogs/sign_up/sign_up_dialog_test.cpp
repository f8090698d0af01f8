#include "libcore/misc/urls.h"
#include "tests/support/captured_streams.h"
#include "tests/support/files_holding.h"
#include "tests/support/test_main.h"
#include "tests/ui/dialogs/sign_up/sign_up_fixture.h"
#include "ui/dialogs/exit_dialog.h"

#include <QClipboard>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QGuiApplication>
#include <QSet>
#include <QSignalSpy>

VZ_USE_TEST_MAIN(interface_application);

namespace sign_up_test {

// "Register" follows the e-mail and the password alone: the names are optional and nothing is judged before
// sending; a field of spaces counts as filled.
TEST_F(SignUpTest, RegisterIsEnabledExactlyWithMailAndPassword)
{
    struct Case
    {
        char const* name;
        char const* first;
        char const* last;
        char const* mail;
        char const* password;
        bool enabled;
    };
    Case const cases[] = {
        {"nothing", "", "", "", "", false},
        {"names only", "Ann", "Berg", "", "", false},
        {"mail only", "Ann", "", "a@b.c", "", false},
        {"password only", "", "Berg", "", "pw", false},
        {"mail and password", "", "", "a@b.c", "pw", true},
        {"not an address", "", "", "anna", "pw", true},
        {"blanks", "", "", " ", " ", true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = makeDialog();
        runShown(*dialog, [&] {
            FlatButton* const registerButton = button(*dialog, "registerButton");
            ASSERT_NE(registerButton, nullptr);
            EXPECT_FALSE(registerButton->isEnabled());
            for (auto const& [field, text] : {std::pair{"firstNameField", c.first},
                                              {"lastNameField", c.last},
                                              {"mailField", c.mail},
                                              {"passwordField", c.password}})
                if (*text)
                    type(edit(*dialog, field), QString::fromUtf8(text));
            EXPECT_EQ(registerButton->isEnabled(), c.enabled);
            // Typing into a name edit judges again, and changes nothing on its own.
            type(edit(*dialog, "firstNameField"), QStringLiteral("x"));
            EXPECT_EQ(registerButton->isEnabled(), c.enabled);
        });
        EXPECT_TRUE(requestsOf(QStringLiteral("signup")).empty());
    }
}

// Success: the server gets the form as typed, the thanks page follows and the new account is signed in with the
// e-mail and password just typed; "Continue" closes the dialog, which does not ask for the login dialog.
TEST_F(SignUpTest, SuccessShowsThanksAndSignsInWithTheTypedMailAndPassword)
{
    server.setScript(QJsonArray{
        QJsonObject{{"command", "signup"}, {"result", QJsonObject{{"status", "success"}}}},
        QJsonObject{{"command", "authorize"},
                    {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "T-1"}}}}}}});
    auto dialog = makeDialog();
    QSignalSpy loginAsked(dialog.get(), &Dialog::showLogin);
    bool const leftOpen = runShown(*dialog, [&] {
        part<ui::controls::CheckBox>(*dialog, "newsletterBox")->setChecked(false);
        registerWith(*dialog, QStringLiteral("ann@example.com"), QStringLiteral(" s3cret pw "), QStringLiteral(" Ann"),
                     QStringLiteral("Berg "));
        EXPECT_FALSE(registerPage(*dialog)->isEnabled());
        ASSERT_TRUE(waitFor([&] { return pages(*dialog)->currentId() == 1; }));
        advance(400);
        ASSERT_TRUE(waitFor([&] { return service->accountStatus() == AccountStatus::SignedIn; }));
        EXPECT_TRUE(thanksPage(*dialog)->isVisible());
        bool thanked = false;
        for (PlainText* const text : thanksPage(*dialog)->findChildren<PlainText*>())
            thanked = thanked || text->text() == QLatin1String("Thank you!");
        EXPECT_TRUE(thanked);
        FlatButton* continueButton = nullptr;
        for (FlatButton* const candidate : thanksPage(*dialog)->findChildren<FlatButton*>())
            if (candidate->text() == QLatin1String("Continue"))
                continueButton = candidate;
        click(continueButton);
        waitFor([&] { return !dialog->isVisible(); });
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(dialog->needShowLogin());
    EXPECT_EQ(loginAsked.count(), 0);

    auto const signUps = requestsOf(QStringLiteral("signup"));
    ASSERT_EQ(signUps.size(), 1u);
    QJsonObject const form = signUps[0]["command"].toObject()["data"].toObject();
    EXPECT_EQ(form["first_name"].toString(), " Ann");
    EXPECT_EQ(form["last_name"].toString(), "Berg ");
    EXPECT_EQ(form["email"].toString(), "ann@example.com");
    EXPECT_EQ(form["password"].toString(), " s3cret pw ");
    EXPECT_EQ(form["newsletter"], QJsonValue(false));
    auto const logins = requestsOf(QStringLiteral("authorize"));
    ASSERT_EQ(logins.size(), 1u);
    QJsonObject const login = logins[0]["command"].toObject()["data"].toObject();
    EXPECT_EQ(login["login"].toString(), "ann@example.com") << QJsonDocument(logins[0]).toJson().constData();
    EXPECT_EQ(login["password"].toString(), " s3cret pw ");
}

// The server's words go under their fields, which are marked; a new request clears every message first, so a
// field the second refusal does not name loses the first refusal's text. The form keeps what was typed.
TEST_F(SignUpTest, FieldErrorsFromTheServerAreShownAndClearedByTheNextRequest)
{
    auto dialog = makeDialog();
    runShown(*dialog, [&] {
        server.setScript(QJsonArray{refusal("<b>taken</b> & gone", "Too short")});
        registerWith(*dialog, QStringLiteral("ann@example.com"), QStringLiteral("pw"));
        ASSERT_TRUE(waitFor([&] { return registerPage(*dialog)->isEnabled(); }));
        EXPECT_TRUE(box(*dialog, "mailError")->isVisible());
        // Shown as the words the server sent, not as markup.
        EXPECT_EQ(boxText(*dialog, "mailError")->text(), "<b>taken</b> & gone");
        EXPECT_TRUE(box(*dialog, "passwordError")->isVisible());
        EXPECT_EQ(boxText(*dialog, "passwordError")->text(), "Too short");
        EXPECT_TRUE(edit(*dialog, "mailField")->isError());
        EXPECT_TRUE(edit(*dialog, "passwordField")->isError());
        EXPECT_FALSE(box(*dialog, "networkError")->isVisible());
        EXPECT_EQ(registerPage(*dialog)->getRegisterInfo().mail, "ann@example.com");

        server.setScript(QJsonArray{refusal(nullptr, "Still too short")});
        click(button(*dialog, "registerButton"));
        ASSERT_TRUE(waitFor([&] { return requestsOf(QStringLiteral("signup")).size() == 2; }));
        ASSERT_TRUE(waitFor([&] { return registerPage(*dialog)->isEnabled(); }));
        EXPECT_FALSE(box(*dialog, "mailError")->isVisible());
        EXPECT_FALSE(edit(*dialog, "mailField")->isError());
        EXPECT_EQ(boxText(*dialog, "passwordError")->text(), "Still too short");

        // A refusal that names no field shows nothing but the form back.
        server.setScript(QJsonArray{refusal(nullptr, nullptr)});
        click(button(*dialog, "registerButton"));
        ASSERT_TRUE(waitFor([&] { return requestsOf(QStringLiteral("signup")).size() == 3; }));
        ASSERT_TRUE(waitFor([&] { return registerPage(*dialog)->isEnabled(); }));
        EXPECT_FALSE(box(*dialog, "mailError")->isVisible());
        EXPECT_FALSE(box(*dialog, "passwordError")->isVisible());
        EXPECT_EQ(pages(*dialog)->currentId(), 0);
    });
    // A refused sign-up signs nobody in.
    EXPECT_TRUE(requestsOf(QStringLiteral("authorize")).empty());
}

// Every answer that is no answer shows the network text under the terms and gives the form back as it was; an
// answer that is no sign-up answer is a refusal. The dialog never moves on to the thanks page for either.
TEST_F(SignUpTest, BadAnswersGiveTheFormBack)
{
    struct Case
    {
        char const* name;
        QJsonObject rule;
        bool network;
    };
    Case const cases[] = {
        {"reset", {{"command", "signup"}, {"reset", true}}, true},
        {"past the time-out", {{"command", "signup"}, {"stall", true}}, true},
        {"500", {{"command", "signup"}, {"status", 500}, {"text", "oops"}}, true},
        {"64 MiB", {{"command", "signup"}, {"size", 64 * 1024 * 1024}}, true},
        {"not JSON", {{"command", "signup"}, {"text", "<html>no</html>"}}, false},
        {"wrong types", {{"command", "signup"}, {"json", QJsonObject{{"result", QJsonObject{{"status", 5}}}}}}, false},
        {"huge message", refusal(QString(4096, QLatin1Char('m')).toUtf8().constData(), nullptr), false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        server.setScript(QJsonArray{c.rule});
        auto dialog = makeDialog();
        runShown(*dialog, [&] {
            registerWith(*dialog, QStringLiteral("ann@example.com"), QStringLiteral("pw"), QStringLiteral("Ann"));
            ASSERT_TRUE(waitFor([&] { return registerPage(*dialog)->isEnabled(); }));
            EXPECT_EQ(box(*dialog, "networkError")->isVisible(), c.network);
            if (c.network)
                EXPECT_EQ(boxText(*dialog, "networkError")->text(),
                          "Cannot reach server.\nPlease check your internet connection.");
            EXPECT_EQ(pages(*dialog)->currentId(), 0);
            RegisterInfo const kept = registerPage(*dialog)->getRegisterInfo();
            EXPECT_EQ(kept.firstName, "Ann");
            EXPECT_EQ(kept.mail, "ann@example.com");
            EXPECT_EQ(kept.password, "pw");
            // However long the server's words, the form stays within a screen.
            EXPECT_LT(dialog->sizeHint().height(), 900);
        });
    }
    EXPECT_TRUE(requestsOf(QStringLiteral("authorize")).empty());
}

// Without a web client to take the request the form comes back at once with the network text, never left off.
TEST_F(SignUpTest, ARequestNobodyTakesGivesTheFormBack)
{
    Dialog dialog(nullptr, false, dialogServices());
    runShown(dialog, [&] {
        registerWith(dialog, QStringLiteral("ann@example.com"), QStringLiteral("pw"));
        EXPECT_TRUE(registerPage(dialog)->isEnabled());
        EXPECT_TRUE(box(dialog, "networkError")->isVisible());
    });
}

// The fields hold at most 100 characters: of a longer paste its first 100 go in; a paste that fits goes in exactly
// as it was, blanks and all, and goes out so.
TEST_F(SignUpTest, FieldsTakePastesUpToAHundredCharacters)
{
    struct Case
    {
        char const* name;
        QString pasted;
        QString kept;
    };
    QString const hundred = QString(98, QLatin1Char('p')) + QStringLiteral("  ");
    Case const cases[] = {
        {"10 KB", QString(10 * 1024, QLatin1Char('p')), QString(100, QLatin1Char('p'))},
        {"a hundred", hundred, hundred},
        {"blanks", QStringLiteral("  a b  "), QStringLiteral("  a b  ")},
        {"NUL", QStringLiteral("a") + QChar(0) + QStringLiteral("b"),
         QStringLiteral("a") + QChar(0) + QStringLiteral("b")},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        auto dialog = makeDialog();
        runShown(*dialog, [&] {
            for (char const* name : {"firstNameField", "lastNameField", "mailField", "passwordField"}) {
                SCOPED_TRACE(name);
                LineEdit* const field = edit(*dialog, name);
                QGuiApplication::clipboard()->setText(c.pasted);
                field->setFocus(Qt::MouseFocusReason);
                QTest::keyClick(field, Qt::Key_V, Qt::ControlModifier);
                QApplication::processEvents();
                EXPECT_EQ(field->text(), c.kept);
            }
            if (c.kept.isEmpty())
                return;
            size_t const before = requestsOf(QStringLiteral("signup")).size();
            click(button(*dialog, "registerButton"));
            ASSERT_TRUE(waitFor([&] { return requestsOf(QStringLiteral("signup")).size() > before; }));
        });
        if (c.kept.isEmpty())
            continue;
        auto const signUps = requestsOf(QStringLiteral("signup"));
        ASSERT_FALSE(signUps.empty());
        QJsonObject const form = signUps.back()["command"].toObject()["data"].toObject();
        for (char const* key : {"first_name", "last_name", "email", "password"})
            EXPECT_EQ(form[key].toString(), c.kept) << key;
    }
}

// "Log in" closes the dialog before it asks for the login dialog, and says so afterwards.
TEST_F(SignUpTest, LogInClosesFirstAndThenAsksForTheLoginDialog)
{
    auto dialog = makeDialog();
    bool openWhenAsked = true;
    QObject::connect(dialog.get(), &Dialog::showLogin, [&] { openWhenAsked = dialog->isVisible(); });
    QSignalSpy loginAsked(dialog.get(), &Dialog::showLogin);
    bool const leftOpen = runShown(*dialog, [&] { click(button(*dialog, "logInLink")); });
    EXPECT_FALSE(leftOpen);
    ASSERT_EQ(loginAsked.count(), 1);
    EXPECT_FALSE(openWhenAsked);
    EXPECT_TRUE(dialog->needShowLogin());
}

// "Continue as a Guest" is offered only with the flag; it closes the dialog without asking for the login dialog.
TEST_F(SignUpTest, GuestLinkOnlyWhenOfferedAndItJustCloses)
{
    {
        auto dialog = makeDialog(false);
        runShown(*dialog, [&] { EXPECT_FALSE(button(*dialog, "guestLink")->isVisible()); });
    }
    auto dialog = makeDialog(true);
    QSignalSpy loginAsked(dialog.get(), &Dialog::showLogin);
    bool const leftOpen = runShown(*dialog, [&] {
        ASSERT_TRUE(button(*dialog, "guestLink")->isVisible());
        click(button(*dialog, "guestLink"));
    });
    EXPECT_FALSE(leftOpen);
    EXPECT_FALSE(dialog->needShowLogin());
    EXPECT_EQ(loginAsked.count(), 0);
}

// The close button: a plain dialog closes; a mandatory one asks the exit question, whose Cancel leaves the dialog
// as it was, and quits at once without it when the user chose to skip the question.
TEST_F(SignUpTest, CloseButtonOfPlainAndMandatoryDialogs)
{
    auto closeButton = [](Dialog& dialog) {
        for (auto* const candidate : dialog.findChildren<FlatButton*>())
            if (candidate->text().isEmpty() && candidate->objectName().isEmpty())
                return candidate;
        return static_cast<FlatButton*>(nullptr);
    };
    {
        auto dialog = makeDialog();
        EXPECT_FALSE(runShown(*dialog, [&] { emit closeButton(*dialog)->clicked(Qt::NoModifier); }));
    }
    {
        auto dialog = makeDialog();
        dialog->setMandatory(true);
        bool askedAndStayed = false;
        bool const leftOpen = runShown(*dialog, [&] {
            type(edit(*dialog, "mailField"), QStringLiteral("ann@example.com"));
            whileWaiting([&] {
                ui::dialogs::ExitDialog* question = nullptr;
                waitFor([&] {
                    for (QWidget* const widget : QApplication::allWidgets())
                        if (auto* const found = qobject_cast<ui::dialogs::ExitDialog*>(widget))
                            if (found->isVisible())
                                question = found;
                    return question != nullptr;
                });
                if (!question)
                    return;
                for (auto* const candidate : question->findChildren<FlatButton*>())
                    if (candidate->text() == QLatin1String("Cancel"))
                        emit candidate->clicked(Qt::NoModifier);
            });
            emit closeButton(*dialog)->clicked(Qt::NoModifier);
            askedAndStayed = dialog->isVisible() && edit(*dialog, "mailField")->text() == "ann@example.com";
        });
        EXPECT_TRUE(askedAndStayed);
        EXPECT_TRUE(leftOpen);
    }
    {
        interfaceSettings->setSkipExitDialog(true);
        auto dialog = makeDialog();
        dialog->setMandatory(true);
        int quitCode = -1;
        // The application's quit ends every running loop: the dialog's wait and the loop around it.
        whileWaiting([&] {
            whileWaiting([&] {
                if (waitFor([&] { return dialog->isVisible(); }))
                    emit closeButton(*dialog)->clicked(Qt::NoModifier);
            });
            dialog->showDialog(-1);
        });
        QTimer limit;
        limit.setSingleShot(true);
        QObject::connect(&limit, &QTimer::timeout, [] { QCoreApplication::exit(7); });
        limit.start(10000);
        quitCode = QCoreApplication::exec();
        EXPECT_EQ(quitCode, 0);
    }
}

// A mandatory dialog takes every key; Escape closes neither it nor, in a plain one, anything else.
TEST_F(SignUpTest, MandatoryDialogTakesEveryKey)
{
    auto dialog = makeDialog();
    dialog->setMandatory(true);
    bool const leftOpen = runShown(*dialog, [&] {
        dialog->setFocus();
        for (Qt::Key key : {Qt::Key_Escape, Qt::Key_Return, Qt::Key_Enter, Qt::Key_A}) {
            QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
            QApplication::sendEvent(dialog.get(), &press);
            EXPECT_TRUE(press.isAccepted()) << key;
        }
        QApplication::processEvents();
    });
    EXPECT_TRUE(leftOpen);
    EXPECT_EQ(dialog->result(), 0);
}

// The first-name field has the focus from the start and again half a second later.
TEST_F(SignUpTest, FirstNameHasTheFocus)
{
    QElapsedTimer sinceMade;
    sinceMade.start();
    auto dialog = makeDialog();
    runShown(*dialog, [&] {
        QApplication::setActiveWindow(dialog->window());
        LineEdit* const first = edit(*dialog, "firstNameField");
        EXPECT_TRUE(waitFor([&] { return first->hasFocus(); })) << "from the start";
        // The second time needs the half second still to come.
        if (sinceMade.elapsed() > 400)
            return;
        edit(*dialog, "mailField")->setFocus(Qt::MouseFocusReason);
        ASSERT_FALSE(first->hasFocus());
        EXPECT_TRUE(waitFor([&] { return first->hasFocus(); })) << "half a second after it was made";
        EXPECT_GE(sinceMade.elapsed(), 450);
    });
}

// The terms sentence holds its two links, each opened in the browser when clicked.
TEST_F(SignUpTest, TermsLinksOpenInTheBrowser)
{
    auto dialog = makeDialog();
    runShown(*dialog, [&] {
        auto* const terms = part<QLabel>(*dialog, "termsLabel");
        ASSERT_NE(terms, nullptr);
        // The links, found as the user finds them: the pointer turns into a hand over one; each stretch of hand
        // points is clicked once, until both pages have been opened.
        auto const distinctOpened = [&] {
            QStringList const opened = browser.opened();
            return QSet<QString>(opened.begin(), opened.end());
        };
        for (int y = 2; y < terms->height() && distinctOpened().size() < 2; y += 3) {
            bool overLink = false;
            for (int x = 2; x < terms->width() && distinctOpened().size() < 2; x += 3) {
                QTest::mouseMove(terms, QPoint(x, y));
                bool const hand = terms->cursor().shape() == Qt::PointingHandCursor;
                if (hand && !overLink) {
                    int const before = browser.opened().size();
                    QTest::mouseClick(terms, Qt::LeftButton, Qt::NoModifier, QPoint(x, y));
                    waitFor([&] { return browser.opened().size() > before; });
                }
                overLink = hand;
            }
        }
    });
    QStringList const opened = browser.opened();
    ASSERT_GE(opened.size(), 2);
    EXPECT_TRUE(opened.contains(core::misc::urls::termsOfService())) << opened.join('\n').toStdString();
    EXPECT_TRUE(opened.contains(core::misc::urls::privacyPolicy())) << opened.join('\n').toStdString();
}

// The password leaves only in the request bodies, of a refused sign-up as of an accepted one and of the sign-in
// that follows: no file under the home folders holds it, in UTF-8 or UTF-16, and nothing wrote it on the standard
// streams.
TEST_F(SignUpTest, PasswordReachesOnlyTheRequests)
{
    QString const secret = QStringLiteral("Zq-9-unguessable-Pw");
    QByteArray const utf8 = secret.toUtf8();
    QByteArray const utf16(reinterpret_cast<char const*>(secret.utf16()), secret.size() * 2);
    server.setScript(QJsonArray{
        [] {
            QJsonObject first = refusal("taken", "weak");
            first.insert(QStringLiteral("times"), 1);
            return first;
        }(),
        QJsonObject{{"command", "authorize"},
                    {"result", QJsonObject{{"status", "success"}, {"data", QJsonObject{{"access_token", "T-1"}}}}}},
    });
    QByteArray written;
    {
        QString const streamsFile = QDir::home().filePath(QStringLiteral("streams.txt"));
        test_support::CapturedStreams streams(streamsFile);
        ASSERT_TRUE(streams.isValid());
        auto dialog = makeDialog();
        runShown(*dialog, [&] {
            registerWith(*dialog, QStringLiteral("ann@example.com"), secret);
            ASSERT_TRUE(waitFor([&] { return box(*dialog, "passwordError")->isVisible(); }));
            click(button(*dialog, "registerButton"));
            ASSERT_TRUE(waitFor([&] { return service->accountStatus() == AccountStatus::SignedIn; }));
        });
        dialog.reset();
        root.reset();
        interfaceSettings->save(true);
        interfaceSettings.reset();
        streams.restore();
        QFile file(streamsFile);
        written = file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
    EXPECT_FALSE(written.contains(utf8));
    EXPECT_FALSE(written.contains(utf16));
    int carrying = 0;
    for (auto const& request : server.requests())
        carrying += request.body.contains(utf8) ? 1 : 0;
    EXPECT_EQ(carrying, 3) << "two sign-ups and the sign-in";
    for (QByteArray const& form : {utf8, utf16}) {
        EXPECT_EQ(test_support::filesHolding(QDir::homePath(), form), QStringList());
        EXPECT_EQ(test_support::filesHolding(qEnvironmentVariable("VEZMORA_SHARED_HOME"), form), QStringList());
    }
}

} // namespace sign_up_test
