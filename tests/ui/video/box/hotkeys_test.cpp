#include "tests/support/test_main.h"
#include "tests/ui/video/box/box_fixture.h"

#include <QProcess>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// The scene hotkeys pressed on the keyboard of the display: the keys reach the program's shortcut manager, which
// hands them to the tiles' shortcut objects.
class SceneHotkeys : public box_fixture::BoxTest
{
protected:
    static void press(char const* keys)
    {
        EXPECT_EQ(QProcess::execute(QStringLiteral("xdotool"), {QStringLiteral("key"), QLatin1String(keys)}), 0);
        settle(100);
    }

    void focusTile(ui::video::Box* tile)
    {
        tile->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(tile));
        settle(50);
    }
};

TEST_F(SceneHotkeys, CtrlDigitCutsAndAltDigitTransitionsTheSlotsScene)
{
    core::video::box::IBox* const second = sceneAt(1);
    core::video::box::IBox* const third = sceneAt(2);
    ui::video::Box* const first = showTile(0, QPoint(100, 100));
    showTile(1, QPoint(100, 300));
    showTile(2, QPoint(100, 500));
    focusTile(first);

    press("ctrl+2");
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == second->id(); }, 3000));
    press("alt+3");
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == third->id(); }, 8000));
    settle(300);
    // A slot without a tile's scene does nothing.
    press("ctrl+9");
    settle(200);
    EXPECT_EQ(collection()->liveBoxID(), third->id());
}

TEST_F(SceneHotkeys, KeysFollowTheTilesNewIndexAfterAReorder)
{
    core::video::box::IBox* const second = sceneAt(1);
    core::video::box::IBox* const third = sceneAt(2);
    ui::video::Box* const a = showTile(1, QPoint(100, 100));
    ui::video::Box* const b = showTile(2, QPoint(100, 300));
    // The strip moves the scenes and hands each tile its new slot.
    collection()->setBoxOrder({collection()->idAtIndex(0), third->id(), second->id()});
    a->setIndex(2);
    b->setIndex(1);
    settle();
    ASSERT_EQ(sceneOf(b->renderer()->scene()), third);
    focusTile(a);

    press("ctrl+2");
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == third->id(); }, 3000));
    press("ctrl+3");
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == second->id(); }, 3000));
}

} // namespace
