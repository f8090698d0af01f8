/*
 * Opens the about dialog against local HTTP servers and checks its update button, its copy button,
 * its texts after a language change and its colours after a theme switch. The check starts as the
 * dialog is built and takes its host from the global settings, so a test sets the host first and
 * then waits in checkedText for the outcome. showAboutDialog returns only once its dialog is
 * closed, so the tests that call it act on the dialog from a function handed to whileWaiting
 * beforehand, and close it there.
 */
#include "libcore/misc/identity.h"
#include "libcore/network/timeouts.h"
#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/http_servers.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "tests/ui/dialogs/about/about_test_support.h"
#include "tests/ui/legibility.h"
#include "ui/common/color_table.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/controls/separator.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/dialogs/about/support_id.h"
#include "ui/dialogs/header.h"

#include <QApplication>
#include <QClipboard>
#include <QImage>
#include <QMimeData>
#include <QPointer>
#include <QTest>
#include <QThreadPool>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace about_dialog_test {

using namespace about_test;
using namespace dialog_test;
using ui::dialogs::about::Dialog;

// These texts are used to find the button as well as to compare it, so none of them may be the
// beginning of another.
QString const kChecking = QStringLiteral("Checking for updates...");
QString const kUpToDate = QStringLiteral("Vezmora is up to date");
QString const kFailed = QStringLiteral("Could not check for updates");

class AboutDialogTest : public DialogTest
{
protected:
    void SetUp() override
    {
        DialogTest::SetUp();
        window->resize(800, 600);
        timeouts.emplace();
        engine.emplace(*application);
    }

    void TearDown() override
    {
        // Undone in the reverse order of SetUp: the engine was built on the application, so it
        // goes before the base fixture's teardown.
        engine.reset();
        timeouts.reset();
        DialogTest::TearDown();
    }

    static void setUpdateHost(QString const& host) { core::settings::globalSettings()->general()->setUpdateHost(host); }

    // The about dialogs that exist now.
    static QList<Dialog*> aboutDialogs()
    {
        // allWidgets also lists hidden widgets, so a dialog counts from its construction to its
        // destruction, shown or not. Tests that need it on screen ask isVisible as well.
        QList<Dialog*> dialogs;
        for (QWidget* const widget : QApplication::allWidgets())
            if (auto* const dialog = qobject_cast<Dialog*>(widget))
                dialogs.append(dialog);
        return dialogs;
    }

    // The update button's text once the check has ended (or the checking text after ten seconds).
    static QString checkedText(Dialog const& dialog)
    {
        eventually([&] { return !buttonWithText(dialog, kChecking); });
        // The checking text comes last, so a wait that ran out returns it and the caller's
        // comparison prints it. "New version" is only the start of the button's text; the whole
        // text is returned, number included. An empty string means that no button has any of the
        // four texts.
        for (QString const& start : {QStringLiteral("New version"), kUpToDate, kFailed, kChecking})
            if (auto* const button = buttonWithText(dialog, start))
                return button->text();
        return QString();
    }

    // Both are optional so that SetUp can make them after the base fixture's own setup, when the
    // application that the engine needs is there.
    std::optional<ShortRequestTimeouts> timeouts;
    std::optional<DialogEngine> engine;
};

// One answer of the update service, and the text and enabled state that the button must end in.
struct AnswerCase
{
    char const* name;
    int status; // 0: no server listens
    std::string body;
    char const* shown;
    bool enabled;
};

// The running version is 0.1.0.1.
std::vector<AnswerCase> answerCases()
{
    return {
        {"TwoNumbersNewer", 200, R"({"version":"99.0"})", "New version: 99.0", true},
        {"FourNumbersNewer", 200, R"({"whatsnew":"","version":"0.1.0.2"})", "New version: 0.1.0.2", true},
        {"Equal", 200, R"({"version":"0.1.0.1"})", "Vezmora is up to date", false},
        {"Older", 200, R"({"version":"0.0.9"})", "Vezmora is up to date", false},
        {"NotFound", 404, R"({"version":"99.0"})", "Could not check for updates", false},
        {"ServerError", 500, "", "Could not check for updates", false},
        {"NotJson", 200, "<html>99.0</html>", "Could not check for updates", false},
        {"TruncatedJson", 200, R"({"version":"99.0")", "Could not check for updates", false},
        {"NoVersionMember", 200, R"({"latest":"99.0"})", "Could not check for updates", false},
        {"ArrayDocument", 200, R"([{"version":"99.0"}])", "Could not check for updates", false},
        {"VersionAsNumber", 200, R"({"version":99})", "Could not check for updates", false},
        {"MistypedVersion", 200, R"({"version":"99.O"})", "Could not check for updates", false},
        {"OneNumber", 200, R"({"version":"99"})", "Could not check for updates", false},
        // A megabyte of version text: far above what a version description can be.
        {"HugeAnswer", 200, R"({"version":"99.0","pad":")" + std::string(1 << 20, 'x') + R"("})",
         "Could not check for updates", false},
        {"NoServer", 0, "", "Could not check for updates", false},
    };
}

// Each answer of the update service ends in the one state that tells it; a failure never reads as up to date.
TEST_F(AboutDialogTest, TheUpdateButtonTellsNewerUpToDateAndFailedApart)
{
    for (AnswerCase const& c : answerCases()) {
        SCOPED_TRACE(c.name);
        // Declared before the dialog, so a server outlives the dialog that asks it. It stays empty
        // for the row with status 0.
        std::unique_ptr<VersionServer> server;
        if (c.status != 0) {
            server = std::make_unique<VersionServer>(c.status, c.body);
            setUpdateHost(server->host());
        } else {
            // The host is a loopback port picked as free, so the request finds nobody to answer
            // it.
            setUpdateHost(QStringLiteral("http://127.0.0.1:%1").arg(test_support::freeLoopbackPort()));
        }
        Dialog dialog(application->core());
        // This pointer is kept over the whole check: the same button must change its text and its
        // enabled state.
        auto* const button = buttonWithText(dialog, kChecking);
        ASSERT_NE(button, nullptr) << "the check is under way from the start";
        EXPECT_FALSE(button->isEnabled());
        EXPECT_EQ(checkedText(dialog).toStdString(), c.shown);
        EXPECT_EQ(button->isEnabled(), c.enabled);
        if (server)
            EXPECT_EQ(server->requests().size(), 1) << "one check per opening";
    }
}

TEST_F(AboutDialogTest, WithoutAnUpdateHostTheCheckFailsWithoutAsking)
{
    setUpdateHost(QString());
    Dialog dialog(application->core());
    // An empty host must still lead to an outcome, not leave the button at the checking text.
    EXPECT_EQ(checkedText(dialog), kFailed);
}

// Without the engine's facades the dialog asks no service: the version is not compared, which is not "up to date".
TEST_F(AboutDialogTest, WithoutTheEngineTheCheckFailsWithoutAsking)
{
    // The answer equals the running version, so a dialog that did ask would read as up to date and
    // fail the test.
    VersionServer server(200, R"({"version":"0.1.0.1"})");
    setUpdateHost(server.host());
    Dialog dialog(nullptr);
    EXPECT_EQ(checkedText(dialog), kFailed);
    // The shared pool is drained before the requests are counted; one still running on a worker
    // could otherwise reach the server after the count.
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000));
    EXPECT_TRUE(server.requests().isEmpty());
}

// Two dialogs open at once each show the outcome of their own check.
TEST_F(AboutDialogTest, EachDialogShowsItsOwnCheck)
{
    VersionServer newer(200, R"({"version":"99.0"})");
    VersionServer equal(200, R"({"version":"0.1.0.1"})");
    setUpdateHost(newer.host());
    Dialog first(application->core());
    // The host changes while the first check may still be running. The first dialog must keep to
    // the host that was set when it was built, and the second must not overwrite its result.
    setUpdateHost(equal.host());
    Dialog second(application->core());
    EXPECT_EQ(checkedText(first), QStringLiteral("New version: 99.0"));
    EXPECT_EQ(checkedText(second), kUpToDate);
}

// A second call while the first dialog is up does nothing; once it is closed, the next call opens a new dialog
// with a check of its own.
TEST_F(AboutDialogTest, ASecondOpeningWhileOneIsShownDoesNothing)
{
    VersionServer server(200, R"({"version":"0.1.0.1"})");
    setUpdateHost(server.host());
    int seen = 0;
    // The function is handed over before the call that blocks, and runs while that call waits for
    // the dialog to close.
    whileWaiting([&] {
        ASSERT_TRUE(eventually([] { return aboutDialogs().size() == 1 && aboutDialogs()[0]->isVisible(); }));
        // A QPointer turns null when its dialog is destroyed, so the comparison below also notices
        // a dialog that was replaced.
        QPointer<Dialog> const first = aboutDialogs()[0];
        ui::dialogs::about::showAboutDialog(application->core());
        // Counted while the first dialog is still up; after the outer call returns there is none
        // left to count.
        seen = aboutDialogs().size();
        EXPECT_EQ(aboutDialogs()[0], first.data());
        EXPECT_EQ(checkedText(*first), kUpToDate);
        // The header's close button rejects it.
        emit first->findChild<ui::dialogs::Header*>()->closeClicked();
    });
    ui::dialogs::about::showAboutDialog(application->core());
    EXPECT_EQ(seen, 1);
    EXPECT_TRUE(aboutDialogs().isEmpty());
    // Two calls, one request: the call made while the dialog was up started no check.
    EXPECT_EQ(server.requests().size(), 1);

    // Closing must also lift whatever keeps a second dialog from opening, or this round would find
    // no dialog.
    whileWaiting([&] {
        ASSERT_TRUE(eventually([] { return aboutDialogs().size() == 1; }));
        EXPECT_EQ(checkedText(*aboutDialogs()[0]), kUpToDate);
        aboutDialogs()[0]->reject();
    });
    ui::dialogs::about::showAboutDialog(application->core());
    EXPECT_EQ(server.requests().size(), 2) << "a new opening checks again";
}

// A service that never answers leaves the dialog usable and closable; the check it started then ends soon
// rather than holding a worker of the shared pool for the stall limit.
TEST_F(AboutDialogTest, AStalledCheckNeverBlocksClosing)
{
    // These limits replace the fixture's short ones. At 30 seconds they lie far above the 10
    // seconds allowed to the pool at the end, so the pool can empty in time only if closing the
    // dialog ended the check.
    core::network::setRequestTimeouts({std::chrono::milliseconds(30000), std::chrono::milliseconds(30000)});
    VersionServer server{VersionServer::Stalled{}};
    setUpdateHost(server.host());
    QString shown;
    whileWaiting([&] {
        ASSERT_TRUE(eventually([] { return aboutDialogs().size() == 1 && aboutDialogs()[0]->isVisible(); }));
        Dialog* const dialog = aboutDialogs()[0];
        // Waits until the request has reached the server, so that the dialog is closed with a
        // check really under way.
        ASSERT_TRUE(eventually([&] { return server.requests().size() == 1; }));
        // Kept as a string because the dialog no longer exists when the outcome is compared.
        shown = buttonWithText(*dialog, kChecking) ? kChecking : QString();
        dialog->reject();
    });
    ui::dialogs::about::showAboutDialog(application->core());
    EXPECT_EQ(shown, kChecking);
    EXPECT_TRUE(aboutDialogs().isEmpty());
    EXPECT_TRUE(QThreadPool::globalInstance()->waitForDone(10000)) << "the abandoned check was not ended";
}

// The copy button reads "Copied" exactly while the clipboard holds the identifier as text, blanks around it
// allowed, whoever put it there.
TEST_F(AboutDialogTest, TheCopyButtonFollowsTheClipboard)
{
    setUpdateHost(QString());
    Dialog dialog(application->core());
    // value(0) gives null for an empty list, which the next assertion catches.
    auto* const supportId = widgetsOf<ui::dialogs::about::SupportId>(dialog).value(0);
    ASSERT_NE(supportId, nullptr);
    QString const id = core::misc::userId();
    ASSERT_TRUE(core::misc::isUserIdFormatValid(id));
    ASSERT_NE(textWith(*supportId, id), nullptr) << "the identifier is shown";
    QClipboard* const clipboard = QGuiApplication::clipboard();
    // The clipboard is shared by the whole process, so it gets a known text first; an identifier
    // left on it would make the button start as "Copied".
    clipboard->setText(QStringLiteral("something else"));
    auto* const copy = buttonWithText(*supportId, QStringLiteral("Copy"));
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->text(), QStringLiteral("Copy"));

    click(copy);
    ASSERT_TRUE(eventually([&] { return copy->text() == QStringLiteral("Copied"); }));
    EXPECT_EQ(clipboard->text(), id);
    // While the identifier is on the clipboard the button shows the plain arrow. The hand is back
    // at the end of the test, once the clipboard has been cleared.
    EXPECT_EQ(copy->cursor().shape(), Qt::ArrowCursor);

    // The rows run in order on one clipboard, each starting from what the row before left. "id
    // again" therefore has to bring "Copied" back after "Copy", and the image has to take it away
    // once more.
    struct ClipboardCase
    {
        char const* name;
        std::function<void()> put;
        char const* shown;
    } const cases[] = {
        {"padded id", [&] { clipboard->setText(QStringLiteral("  \n") + id + QStringLiteral("\t ")); }, "Copied"},
        {"other text", [&] { clipboard->setText(QStringLiteral("hello")); }, "Copy"},
        {"id inside text", [&] { clipboard->setText(QStringLiteral("id: ") + id); }, "Copy"},
        {"id again", [&] { clipboard->setText(id); }, "Copied"},
        {"an image",
         [&] {
             // The clipboard takes ownership of the data, so nothing deletes it here. An image
             // carries no text and so cannot hold the identifier.
             auto* const data = new QMimeData;
             data->setImageData(QImage(4, 4, QImage::Format_RGB32));
             clipboard->setMimeData(data);
         },
         "Copy"},
        {"empty", [&] { clipboard->clear(); }, "Copy"},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        c.put();
        EXPECT_TRUE(eventually([&] { return copy->text() == QLatin1String(c.shown); })) << copy->text().toStdString();
    }
    EXPECT_EQ(copy->cursor().shape(), Qt::PointingHandCursor);
}

// A language change while the dialog is open translates the header, the caption, the feedback button and the two
// text links; the version line, the update button and the copyright line keep the language they were made in.
TEST_F(AboutDialogTest, ALanguageChangeTranslatesOnlyTheFixedTexts)
{
    VersionServer server(200, R"({"version":"0.1.0.1"})");
    setUpdateHost(server.host());
    Dialog dialog(application->core());
    // The check must have ended before the language changes, or the button's last text would be
    // made under the new translator.
    ASSERT_EQ(checkedText(dialog), kUpToDate);
    auto* const header = dialog.findChild<ui::dialogs::Header*>();
    ASSERT_NE(header, nullptr);
    EXPECT_EQ(header->text(), QStringLiteral("About Vezmora"));
    // Taken from the dialog itself, so the test does not have to spell out the whole line.
    QString const copyright = textWith(dialog, QStringLiteral("©"))->text();

    // The last two entries translate texts that must stay as they are. With a translation at hand,
    // an unchanged text shows that the dialog kept it, not that the translator had nothing to
    // offer.
    FakeTranslator translator({
        {{"SettingsDialog", "About Vezmora"}, "Über Vezmora"},
        {{"AboutDialog", "Support ID"}, "Support-ID"},
        {{"AboutDialog", "Submit Feedback"}, "Feedback senden"},
        {{"AboutDialog", "Terms of Service"}, "Nutzungsbedingungen"},
        {{"AboutDialog", "Privacy Policy"}, "Datenschutz"},
        {{"NewVersionDialog", "Current version"}, "Aktuelle Version"},
        {{"AboutDialog", "Vezmora is up to date"}, "Vezmora ist aktuell"},
    });
    QCoreApplication::installTranslator(&translator);
    // Installing a translator leads to language change events, some of them posted, so they are
    // processed before the texts are read.
    QApplication::processEvents();

    EXPECT_EQ(header->text(), QStringLiteral("Über Vezmora"));
    EXPECT_NE(textWith(dialog, QStringLiteral("Support-ID")), nullptr);
    EXPECT_NE(buttonWithText(dialog, QStringLiteral("Feedback senden")), nullptr);
    EXPECT_NE(buttonWithText(dialog, QStringLiteral("Nutzungsbedingungen")), nullptr);
    EXPECT_NE(buttonWithText(dialog, QStringLiteral("Datenschutz")), nullptr);
    EXPECT_NE(textWith(dialog, QStringLiteral("Current version: 0.1.0.1")), nullptr);
    EXPECT_NE(buttonWithText(dialog, kUpToDate), nullptr);
    EXPECT_NE(textWith(dialog, copyright), nullptr);
    // Removed so that later tests read the source texts again.
    QCoreApplication::removeTranslator(&translator);
}

// A theme switch while the dialog is open recolours the separators, the grounds, the texts and the support
// identifier's frame at once.
TEST_F(AboutDialogTest, ALiveDialogFollowsAThemeSwitch)
{
    setUpdateHost(QString());
    auto const& themes = test_support::standardThemes();
    // The dialog is built under the first theme, so both rounds of the loop are real switches: to
    // the second theme and back.
    application->themeManager()->load(ui::common::theme::standardThemePath(themes[0].theme));
    Dialog dialog(application->core());
    // Nothing here shows the dialog, so it gets its size by hand before a picture is taken of it.
    dialog.resize(dialog.sizeHint());
    for (auto const& theme : {themes[1], themes[0]}) {
        SCOPED_TRACE(theme.name);
        application->themeManager()->load(ui::common::theme::standardThemePath(theme.theme));
        QApplication::processEvents();
        auto const current = application->themeManager()->currentTheme();
        for (auto* const separator : widgetsOf<ui::controls::Separator>(dialog))
            EXPECT_EQ(separator->fillColor().name().toStdString(), current->backgroundDark().name().toStdString());
        auto* const supportId = widgetsOf<ui::dialogs::about::SupportId>(dialog).value(0);
        // Colours are compared by name, so a failure prints both as readable text; name() leaves
        // out the alpha.
        EXPECT_EQ(supportId->backgroundColors().normal(0).name().toStdString(),
                  current->controls().normal(0).name().toStdString());
        EXPECT_EQ(textWith(dialog, QStringLiteral("Current version"))->textColor().name().toStdString(),
                  current->text().pressed(0).name().toStdString());
        EXPECT_EQ(textWith(dialog, QStringLiteral("©"))->textColor().name().toStdString(),
                  current->text().normal(0).name().toStdString());
        // The body's ground, read from a picture just above the support identifier.
        QImage const shot = picture(dialog);
        // mapTo gives the identifier's top left corner in the dialog's coordinates, which are
        // those of the picture. Three pixels higher lies outside its frame, on the body.
        EXPECT_EQ(QColor(shot.pixel(supportId->mapTo(&dialog, QPoint(0, 0)) - QPoint(0, 3))).name().toStdString(),
                  current->backgroundLight().name().toStdString());
    }
}

} // namespace about_dialog_test
