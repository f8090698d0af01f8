#include "tests/support/test_main.h"
#include "tests/ui/language_change.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/widget_impl_base.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace {

// Records the order in which the hooks of several Impl objects ran, and the theme each saw in force.
struct Journal
{
    std::vector<int> calls;
    std::vector<QString> themesSeen;
};

class RecordingImpl : public ui::WidgetImplBase
{
public:
    RecordingImpl(int id, Journal& journal) : id(id), journal(journal) {}

    void retranslateUI() override
    {
        journal.calls.push_back(id);
        if (onRetranslate)
            onRetranslate();
    }
    void updateTheme() override
    {
        journal.calls.push_back(-id);
        journal.themesSeen.push_back(currentTheme()->name());
    }

    int const id;
    Journal& journal;
    // What the hook does besides; a widget may rebuild its parts on a language change.
    std::function<void()> onRetranslate;
};

struct WidgetImplBaseTest : ::testing::Test
{
    ui::Application application;
    ui::common::theme::ThemeManager* themes = application.themeManager();
};

// The language hook runs from the event loop after the application received the change, the newest Impl first (Qt runs
// the filters installed last first); the theme hook in the order the Impl objects were made.
TEST_F(WidgetImplBaseTest, EachSwitchRunsTheMostDerivedHookOncePerLiveImpl)
{
    Journal journal;
    auto first = std::make_unique<RecordingImpl>(1, journal);
    auto second = std::make_unique<RecordingImpl>(2, journal);
    EXPECT_TRUE(journal.calls.empty()) << "the base runs neither hook when it is made";

    test_support::postLanguageChange();
    EXPECT_TRUE(journal.calls.empty()) << "nothing before the event is delivered";
    test_support::deliverLanguageChange();
    EXPECT_EQ(journal.calls, (std::vector<int>{2, 1}));
    // Sent, as Qt does when a translator is installed: the hooks still run from the event loop.
    QEvent sent(QEvent::LanguageChange);
    QCoreApplication::sendEvent(QCoreApplication::instance(), &sent);
    EXPECT_EQ(journal.calls, (std::vector<int>{2, 1}));
    test_support::deliverLanguageChange();
    EXPECT_EQ(journal.calls, (std::vector<int>{2, 1, 2, 1}));

    journal.calls.clear();
    themes->load(QStringLiteral(":/themes/standard-day.json"));
    EXPECT_EQ(journal.calls, (std::vector<int>{-1, -2}));
    // By the time the hook runs the new theme is the one in force.
    EXPECT_EQ(journal.themesSeen, (std::vector<QString>{"standard-day", "standard-day"}));

    // A destroyed Impl is called no more; the others still are.
    first.reset();
    journal.calls.clear();
    test_support::changeLanguage();
    themes->load(QStringLiteral(":/themes/standard-night.json"));
    EXPECT_EQ(journal.calls, (std::vector<int>{2, -2}));
}

TEST_F(WidgetImplBaseTest, AnImplWithoutOverridesTakesTheSwitchesQuietlyAndHasNoParent)
{
    ui::WidgetImplBase plain;
    EXPECT_EQ(plain.parent(), nullptr);
    test_support::changeLanguage();
    themes->load(QStringLiteral(":/themes/standard-day.json"));
    EXPECT_EQ(plain.currentTheme()->name(), QStringLiteral("standard-day"));
}

// A hook may destroy another widget's parts or make new ones: the gone Impl is called no more, the new one from
// the next change on, and nothing is called twice.
TEST_F(WidgetImplBaseTest, AnImplDestroyedOrMadeByAnotherHookIsLeftOutOfThisChange)
{
    Journal journal;
    auto older = std::make_unique<RecordingImpl>(1, journal);
    auto newer = std::make_unique<RecordingImpl>(2, journal);
    std::unique_ptr<RecordingImpl> made;
    newer->onRetranslate = [&] {
        older.reset();
        if (!made)
            made = std::make_unique<RecordingImpl>(3, journal);
    };

    test_support::changeLanguage();
    EXPECT_EQ(journal.calls, (std::vector<int>{2}));
    journal.calls.clear();
    test_support::changeLanguage();
    EXPECT_EQ(journal.calls, (std::vector<int>{3, 2}));
}

TEST_F(WidgetImplBaseTest, ATakenThemeKeepsDescribingItsThemeAndTheDarkThemeIsAlwaysTheBuiltInOne)
{
    themes->load(QStringLiteral(":/themes/standard-night.json"));
    ui::WidgetImplBase impl;
    std::shared_ptr<ui::common::theme::Theme> const before = impl.currentTheme();
    std::shared_ptr<ui::common::theme::Theme> const darkBefore = impl.darkTheme();
    themes->load(QStringLiteral(":/themes/standard-day.json"));

    EXPECT_EQ(before->name(), QStringLiteral("standard-night"));
    EXPECT_EQ(impl.currentTheme()->name(), QStringLiteral("standard-day"));
    EXPECT_EQ(impl.currentTheme(), themes->currentTheme());
    EXPECT_EQ(impl.darkTheme()->name(), darkBefore->name());
    EXPECT_EQ(impl.darkTheme(), themes->vezmoraDarkTheme());
}

} // namespace
