#include "libcore/settings/general.h"
#include "libcore/settings/settings.h"
#include "tests/support/fake_browser.h"
#include "tests/support/test_main.h"
#include "tests/ui/common/dialog_fixture.h"
#include "ui/dialogs/about/about_dialog.h"
#include "ui/main/menu_bar.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <QSignalSpy>
#include <QThreadPool>
#include <QTranslator>

#include <gtest/gtest.h>

VZ_USE_TEST_MAIN(interface_application);

namespace menu_bar_test {

using namespace dialog_test;
using ui::main::MenuBar;

// Every entry of a menu bar by its menu's title and its text.
struct Entry
{
    QString menu;
    QString text;
    QAction* action;
};

QList<Entry> entriesOf(QMenuBar* bar)
{
    QList<Entry> entries;
    for (QAction* const menuAction : bar->actions())
        for (QAction* const action : menuAction->menu()->actions())
            entries.append({menuAction->text(), action->text(), action});
    return entries;
}

QAction* entry(QMenuBar* bar, QString const& text)
{
    for (Entry const& e : entriesOf(bar))
        if (e.text == text)
            return e.action;
    return nullptr;
}

// A language whose every text is the English one in capitals, marked with the context it was asked in.
class ShoutingTranslator : public QTranslator
{
public:
    bool isEmpty() const override { return false; }
    QString translate(char const* context, char const* source, char const* = nullptr, int = -1) const override
    {
        return QString::fromUtf8(source).toUpper() + QStringLiteral(" [") + QString::fromUtf8(context) +
               QLatin1Char(']');
    }
};

class MenuBarTest : public DialogTest
{
protected:
    // The bar follows the counter of the window dialogs are shown through, as the whole window hands it its own.
    void SetUp() override
    {
        DialogTest::SetUp();
        menuBar = std::make_unique<MenuBar>(nullptr, mainWindowHost->modalDialogs());
    }

    void TearDown() override
    {
        menuBar.reset();
        // The about dialog's version check runs on the pool.
        QThreadPool::globalInstance()->waitForDone(10000);
        DialogTest::TearDown();
    }

    QMenuBar* bar() const { return menuBar->nativeBar(); }

    std::unique_ptr<MenuBar> menuBar;
};

TEST_F(MenuBarTest, HasTheApplicationAndHelpMenusWithTheirRolesAndNothingElse)
{
    struct Expected
    {
        char const* menu;
        char const* text;
        QAction::MenuRole role;
    } const expected[] = {
        {"Vezmora", "Settings", QAction::PreferencesRole},
        {"Vezmora", "Account", QAction::ApplicationSpecificRole},
        {"Vezmora", "About", QAction::AboutRole},
        {"Help", "Help Center", QAction::TextHeuristicRole},
        {"Help", "Video Tutorials", QAction::TextHeuristicRole},
    };
    QList<Entry> const entries = entriesOf(bar());
    ASSERT_EQ(entries.size(), int(std::size(expected)));
    for (int i = 0; i < entries.size(); ++i) {
        SCOPED_TRACE(expected[i].text);
        EXPECT_EQ(entries[i].menu, QString::fromUtf8(expected[i].menu));
        EXPECT_EQ(entries[i].text, QString::fromUtf8(expected[i].text));
        EXPECT_EQ(entries[i].action->menuRole(), expected[i].role);
        EXPECT_TRUE(entries[i].action->shortcut().isEmpty());
        EXPECT_FALSE(entries[i].action->isCheckable());
        EXPECT_TRUE(entries[i].action->icon().isNull());
        EXPECT_TRUE(entries[i].action->isEnabled());
    }
    EXPECT_EQ(bar()->parent(), nullptr) << "the window that shows it takes it";
}

TEST_F(MenuBarTest, ALanguageChangeRetranslatesTheEntriesButNotTheMenuTitles)
{
    ShoutingTranslator translator;
    QCoreApplication::installTranslator(&translator);
    menuBar->retranslateUI();
    QStringList texts;
    QStringList menus;
    for (Entry const& e : entriesOf(bar())) {
        texts.append(e.text);
        if (!menus.contains(e.menu))
            menus.append(e.menu);
    }
    QCoreApplication::removeTranslator(&translator);
    EXPECT_EQ(texts, (QStringList{"SETTINGS [Mix]", "ACCOUNT [SettingsDialog]", "ABOUT [AboutDialog]",
                                  "HELP CENTER [SettingsDialog]", "VIDEO TUTORIALS [MainMenu]"}));
    EXPECT_EQ(menus, (QStringList{"Vezmora", "Help"}));

    menuBar->retranslateUI();
    EXPECT_NE(entry(bar(), QStringLiteral("Settings")), nullptr) << "back in English";
}

TEST_F(MenuBarTest, SettingsAndAccountAskForTheirPages)
{
    QSignalSpy settings(menuBar.get(), &MenuBar::needToShowSettings);
    QSignalSpy account(menuBar.get(), &MenuBar::needToShowAccount);
    entry(bar(), QStringLiteral("Settings"))->trigger();
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(account.count(), 0);
    entry(bar(), QStringLiteral("Account"))->trigger();
    EXPECT_EQ(settings.count(), 1);
    EXPECT_EQ(account.count(), 1);
}

// Shown and hidden reports are counted: the three entries that open something come back only with the last
// hidden one; the Help links are never touched.
TEST_F(MenuBarTest, CountedModalReportsDisableTheThreeEntriesUntilTheLastIsHidden)
{
    auto enabled = [&] {
        QString states;
        for (Entry const& e : entriesOf(bar()))
            states += e.action->isEnabled() ? QLatin1Char('1') : QLatin1Char('0');
        return states;
    };
    struct Step
    {
        void (MenuBar::*report)();
        char const* expected;
    } const steps[] = {
        {&MenuBar::onModalDialogShown, "00011"},
        {&MenuBar::onModalDialogShown, "00011"},
        {&MenuBar::onModalDialogHidden, "00011"},
        {&MenuBar::onModalDialogHidden, "11111"},
    };
    for (Step const& step : steps) {
        (menuBar.get()->*step.report)();
        EXPECT_EQ(enabled(), QString::fromUtf8(step.expected));
    }
}

// A dialog of the program waiting for its answer keeps Settings, Account and About from opening something over
// it; nested dialogs keep them off until the outer one has closed. A menu bar made while one waits starts off.
TEST_F(MenuBarTest, EntriesThatOpenSomethingFollowTheProgramsModalDialogs)
{
    QAction* const settings = entry(bar(), QStringLiteral("Settings"));
    QAction* const about = entry(bar(), QStringLiteral("About"));
    QAction* const help = entry(bar(), QStringLiteral("Help Center"));
    SwatchDialog outer(Qt::red);
    SwatchDialog inner(Qt::blue);
    bool offDuringOuter = false;
    bool offDuringInner = false;
    bool offAfterInner = false;
    bool helpOn = false;
    bool lateBarOff = false;
    whileWaiting([&] {
        offDuringOuter = !settings->isEnabled() && !about->isEnabled();
        helpOn = help->isEnabled();
        MenuBar late(nullptr, mainWindowHost->modalDialogs());
        lateBarOff = !entry(late.nativeBar(), QStringLiteral("Account"))->isEnabled();
        whileWaiting([&] {
            offDuringInner = !settings->isEnabled();
            inner.accept();
        });
        inner.showDialog(-1);
        offAfterInner = !settings->isEnabled();
        outer.accept();
    });
    outer.showDialog(-1);
    EXPECT_TRUE(offDuringOuter);
    EXPECT_TRUE(offDuringInner);
    EXPECT_TRUE(offAfterInner) << "the outer dialog still waits";
    EXPECT_TRUE(helpOn);
    EXPECT_TRUE(lateBarOff);
    EXPECT_TRUE(settings->isEnabled());
    EXPECT_TRUE(about->isEnabled());
}

// A bar made alone, without a window's counter, leaves the entries on while a dialog waits: only the reports
// turn them off.
TEST_F(MenuBarTest, WithoutACounterOnlyTheReportsTurnTheEntriesOff)
{
    MenuBar alone(nullptr, nullptr);
    QAction* const settings = entry(alone.nativeBar(), QStringLiteral("Settings"));
    SwatchDialog dialog(Qt::red);
    bool onMeanwhile = false;
    whileWaiting([&] {
        onMeanwhile = settings->isEnabled();
        dialog.accept();
    });
    dialog.showDialog(-1);
    EXPECT_TRUE(onMeanwhile);
    alone.onModalDialogShown();
    EXPECT_FALSE(settings->isEnabled());
    alone.onModalDialogHidden();
    EXPECT_TRUE(settings->isEnabled());
}

TEST_F(MenuBarTest, AboutShowsTheAboutDialogAndTheHelpEntriesOpenTheirPages)
{
    core::settings::globalSettings()->general()->setSite(core::settings::General::Site::WebSite,
                                                         QStringLiteral("https://www.example.org"));
    test_support::FakeBrowser browser;
    bool aboutShown = false;
    whileWaiting([&] {
        auto* const dialog = []() -> ui::dialogs::about::Dialog* {
            for (QWidget* const widget : QApplication::allWidgets())
                if (auto* const about = qobject_cast<ui::dialogs::about::Dialog*>(widget))
                    if (about->isVisible())
                        return about;
            return nullptr;
        }();
        aboutShown = dialog != nullptr;
        if (dialog)
            dialog->reject();
    });
    entry(bar(), QStringLiteral("About"))->trigger();
    EXPECT_TRUE(aboutShown);

    // The pages of the main menu's entries of the same names.
    entry(bar(), QStringLiteral("Help Center"))->trigger();
    entry(bar(), QStringLiteral("Video Tutorials"))->trigger();
    ASSERT_TRUE(waitFor([&] { return browser.opened().size() == 2; })) << browser.opened().join(' ').toStdString();
    QStringList const opened = browser.opened();
    EXPECT_TRUE(opened[0].startsWith(QStringLiteral("https://help.vezmora.com/?ref=general_mac")))
        << opened[0].toStdString();
    EXPECT_TRUE(opened[1].startsWith(QStringLiteral("https://www.example.org/help/video_tutorial")))
        << opened[1].toStdString();
}

} // namespace menu_bar_test
