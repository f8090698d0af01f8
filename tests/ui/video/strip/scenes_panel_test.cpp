#include "libcore/video/transition/transition.h"
#include "tests/support/test_main.h"
#include "tests/ui/legibility.h"
#include "tests/ui/video/strip/strip_fixture.h"
#include "ui/common/theme/theme.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/box.h"
#include "ui/video/box_collection.h"
#include "ui/video/scenes_panel.h"
#include "tests/support/ui_services.h"

#include <chrono>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::shortcuts::AppShortcut;
using ui::shortcuts::AppShortcutManager;
using ui::video::neighbourBoxID;

// Stepping through scenes wraps round at both ends; from no current scene (or one that is gone) next starts at
// the first and previous at the last; empty slotIDs are skipped.
TEST(SceneNeighbours, WrapAtBothEndsAndSkipEmptySlots)
{
    // Scenes 10, 13 and 17 in the slotIDs 0, 3 and 7.
    std::vector<int> const slotIDs{10, -1, -1, 13, -1, -1, -1, 17, -1};
    struct Case
    {
        int current;
        bool next;
        int expected;
    };
    Case const cases[] = {
        {17, true, 10}, {17, false, 13}, {10, false, 17}, {10, true, 13},  {13, true, 17},
        {-1, true, 10}, {-1, false, 17}, {99, true, 10},  {99, false, 17},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "from " << c.current << (c.next ? " next" : " previous"));
        EXPECT_EQ(neighbourBoxID(slotIDs, c.current, c.next), c.expected);
    }
    EXPECT_EQ(neighbourBoxID({10}, 10, true), 10) << "one scene is its own neighbour";
    EXPECT_EQ(neighbourBoxID({-1, -1}, -1, true), -1);
    EXPECT_EQ(neighbourBoxID({}, 5, false), -1);
}

class ScenesPanel : public strip_fixture::StripTest
{
protected:
    bool trigger(AppShortcut shortcut, int index)
    {
        bool const triggered = shortcuts()->trigger(shortcut, index);
        settle();
        return triggered;
    }
};

// The hotkeys cut to the next and previous scenes round the strip, from the scene being edited; the transition
// hotkeys go there with the collection's transition.
TEST_F(ScenesPanel, HotkeysCutAndTransitionToTheNeighbourScenes)
{
    int const first = collection()->liveBoxID();
    int const second = sceneAt(1)->id();
    int const third = sceneAt(2)->id();
    ui::video::ScenesPanel panel(core(), services(), nullptr);
    panel.resize(700, 200);

    collection()->editBoxWithID(third);
    settle();
    ASSERT_TRUE(trigger(AppShortcut::cut_to_prev_next_video_box, 1));
    EXPECT_EQ(collection()->liveBoxID(), first) << "next after the last is the first";
    ASSERT_TRUE(trigger(AppShortcut::cut_to_prev_next_video_box, 0));
    EXPECT_EQ(collection()->liveBoxID(), third) << "previous before the first is the last";
    ASSERT_TRUE(trigger(AppShortcut::cut_to_prev_next_video_box, 0));
    EXPECT_EQ(collection()->liveBoxID(), second);

    collection()->transition()->setDuration(std::chrono::milliseconds(100));
    ASSERT_TRUE(trigger(AppShortcut::trans_to_prev_next_video_box, 1));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == third; }));
    settle(300);
    ASSERT_TRUE(trigger(AppShortcut::trans_to_prev_next_video_box, 1));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == first; }));
}

// The hotkeys are bound while the panel is hidden and gone with it.
TEST_F(ScenesPanel, HotkeysLiveAsLongAsThePanelHiddenOrNot)
{
    int const second = sceneAt(1)->id();
    {
        ui::video::ScenesPanel panel(core(), services(), nullptr);
        ASSERT_FALSE(panel.isVisible());
        ASSERT_TRUE(trigger(AppShortcut::cut_to_prev_next_video_box, 1));
        EXPECT_EQ(collection()->liveBoxID(), second);
    }
    EXPECT_FALSE(shortcuts()->trigger(AppShortcut::cut_to_prev_next_video_box, 1));
}

// The mute hotkey toggles the scene being edited, not the live one; with nothing edited it does nothing.
TEST_F(ScenesPanel, MuteHotkeyTogglesTheEditedSceneOnly)
{
    core::video::box::IBox* const live = collection()->boxByID(collection()->liveBoxID());
    core::video::box::IBox* const edited = sceneAt(1);
    ui::video::ScenesPanel panel(core(), services(), nullptr);
    collection()->editBoxWithID(edited->id());
    settle();
    ASSERT_EQ(collection()->previewBoxID(), edited->id());
    ASSERT_FALSE(edited->isMuted());
    ASSERT_TRUE(trigger(AppShortcut::mute_unmute_current_video_box, 0));
    EXPECT_TRUE(edited->isMuted());
    EXPECT_FALSE(live->isMuted());
    ASSERT_TRUE(trigger(AppShortcut::mute_unmute_current_video_box, 0));
    EXPECT_FALSE(edited->isMuted());
}

// The panel holds the strip on the theme's middle background: one tile per scene and the add slot.
TEST_F(ScenesPanel, HoldsTheStripOnTheMiddleBackground)
{
    sceneAt(1);
    ui::video::ScenesPanel panel(core(), services(), nullptr);
    panel.resize(700, 200);
    panel.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    settle(100);
    auto* const strip = panel.findChild<ui::video::BoxCollection*>();
    ASSERT_NE(strip, nullptr);
    EXPECT_EQ(strip->findChildren<ui::video::Box*>().size(), 3);
    for (QString const& theme : {test_support::dayTheme(), test_support::nightTheme()}) {
        SCOPED_TRACE(theme.toStdString());
        test_support::useTheme(*application, theme);
        settle();
        QImage const picture = panel.grab().toImage();
        EXPECT_EQ(picture.pixelColor(2, picture.height() - 2),
                  application->themeManager()->currentTheme()->backgroundMiddle())
            << "the background follows a theme switch";
    }
}

} // namespace
