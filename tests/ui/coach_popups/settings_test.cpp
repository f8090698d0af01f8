#include "libcore/data_storing/app_settings_object.h"
#include "ui/coach_popups/coach_popup_id.h"
#include "ui/settings/main_widget_settings.h"
#include "ui/settings/settings.h"

#include <QSignalSpy>
#include <QVariant>

#include <gtest/gtest.h>

#include <memory>

namespace {

using ui::coach_popups::CoachPopupId;
using ui::coach_popups::QuickstartTemplate;

// One store object's values as another program version or a damaged file left them.
class RawValues : public core::AppSettingsObject
{
public:
    explicit RawValues(int id) { setID(id); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }
};

// The strip's state and the seen hints as the main-widget settings keep them across runs.
class HintSettings : public ::testing::Test
{
protected:
    void SetUp() override { state = std::make_unique<ui::settings::Settings>(); }
    void TearDown() override { stop(); }

    void stop()
    {
        if (state)
            state->save(true);
        state.reset();
    }
    void restart()
    {
        stop();
        state = std::make_unique<ui::settings::Settings>();
    }
    ui::settings::MainWidgetSettings* panels() const { return state->mainWidgetSettings(); }

    std::unique_ptr<ui::settings::Settings> state;
};

// Stored values of other types read as nothing seen and the strip folded; numbers of hints this version does not
// know stay seen, also through "Skip All".
TEST_F(HintSettings, DamagedOrForeignValuesReadSafely)
{
    state->save(true);
    int const id = panels()->ID();
    ASSERT_GE(id, 0);
    struct Case
    {
        char const* name;
        QVariant viewed;
        QVariant expanded;
        bool hintSeen;
        bool out;
    };
    Case const cases[] = {
        {"a number, a string", QVariant(1), QVariant(QStringLiteral("true")), false, false},
        {"a string list", QVariant(QStringList{QStringLiteral("1")}), QVariant(1), false, false},
        {"entries that are no number", QVariant(QVariantList{QStringLiteral("1"), 2.5}), QVariant(true), false, true},
        {"the hint and a later one", QVariant(QVariantList{1, 77}), QVariant(false), true, false},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        stop();
        RawValues raw(id);
        ASSERT_TRUE(raw.setValue(QStringLiteral("viewed_coach_popups"), c.viewed));
        ASSERT_TRUE(raw.setValue(QStringLiteral("video_tool_bar_expanded"), c.expanded));
        restart();
        EXPECT_EQ(panels()->isCoachPopupViewed(QuickstartTemplate), c.hintSeen);
        EXPECT_EQ(panels()->isVideoToolBarExpanded(), c.out);
    }
    EXPECT_TRUE(panels()->isCoachPopupViewed(CoachPopupId(77)));
    panels()->markAllCoachPopupViewed();
    restart();
    EXPECT_TRUE(panels()->isCoachPopupViewed(QuickstartTemplate));
    EXPECT_TRUE(panels()->isCoachPopupViewed(CoachPopupId(77))) << "a later version's hint stays seen";
}

// The strip's state signals and stores only a change.
TEST_F(HintSettings, TheStripsStateSignalsOnlyChanges)
{
    QSignalSpy changes(panels(), &ui::settings::MainWidgetSettings::videoVideoToolBarExpandedChanged);
    bool const start = panels()->isVideoToolBarExpanded();
    panels()->setVideoToolBarExpanded(start);
    EXPECT_EQ(changes.count(), 0);
    panels()->setVideoToolBarExpanded(!start);
    panels()->setVideoToolBarExpanded(!start);
    EXPECT_EQ(changes.count(), 1);
    restart();
    EXPECT_EQ(panels()->isVideoToolBarExpanded(), !start);
}

} // namespace
