#include "tests/support/test_main.h"
#include "ui/application.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/helpers/language_change_notifier.h"
#include "ui/helpers/widget_impl_base.h"

#include <gtest/gtest.h>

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

    void retranslateUI() override { journal.calls.push_back(id); }
    void updateTheme() override
    {
        journal.calls.push_back(-id);
        journal.themesSeen.push_back(currentTheme()->name());
    }

    int const id;
    Journal& journal;
};

struct WidgetImplBaseTest : ::testing::Test
{
    ui::Application application;
    ui::common::theme::ThemeManager* themes = application.themeManager();
};

TEST_F(WidgetImplBaseTest, EachSwitchRunsTheMostDerivedHookOncePerLiveImplInTheOrderTheyWereMade)
{
    Journal journal;
    auto first = std::make_unique<RecordingImpl>(1, journal);
    auto second = std::make_unique<RecordingImpl>(2, journal);
    EXPECT_TRUE(journal.calls.empty()) << "the base runs neither hook when it is made";

    ui::LanguageChangeNotifier::instance()->notify();
    ui::LanguageChangeNotifier::instance()->notify();
    EXPECT_EQ(journal.calls, (std::vector<int>{1, 2, 1, 2}));

    journal.calls.clear();
    themes->load(QStringLiteral(":/themes/standard-day.json"));
    EXPECT_EQ(journal.calls, (std::vector<int>{-1, -2}));
    // By the time the hook runs the new theme is the one in force.
    EXPECT_EQ(journal.themesSeen, (std::vector<QString>{"standard-day", "standard-day"}));

    // A destroyed Impl is called no more; the others still are.
    first.reset();
    journal.calls.clear();
    ui::LanguageChangeNotifier::instance()->notify();
    themes->load(QStringLiteral(":/themes/standard-night.json"));
    EXPECT_EQ(journal.calls, (std::vector<int>{2, -2}));
}

TEST_F(WidgetImplBaseTest, AnImplWithoutOverridesTakesTheSwitchesQuietlyAndHasNoParent)
{
    ui::WidgetImplBase plain;
    EXPECT_EQ(plain.parent(), nullptr);
    ui::LanguageChangeNotifier::instance()->notify();
    themes->load(QStringLiteral(":/themes/standard-day.json"));
    EXPECT_EQ(plain.currentTheme()->name(), QStringLiteral("standard-day"));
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
