#include "tests/support/test_main.h"
#include "tests/ui/video/strip/strip_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using strip_fixture::LayerPtr;

class BoxMenusWithoutMuting : public strip_fixture::StripTest
{
};

// A build that takes muting away: an unmuted scene and layer offer no way to mute, while what is already muted
// can still be given its sound back.
TEST_F(BoxMenusWithoutMuting, OfferOnlyToUnmute)
{
    core::video::box::IBox* const scene = sceneAt(1);
    if (scene->layerCount() == 0)
        scene->createLayer();
    LayerPtr const loud = addSoundLayer(scene);
    LayerPtr const quiet = addSoundLayer(scene);
    quiet->player()->mute();
    ui::video::BoxMenus& menus = menusFor(1);

    std::unique_ptr<ui::controls::menu::Menu> menu(menus.createBoxMenu());
    QStringList const entries = texts(menu.get());
    EXPECT_FALSE(entries.contains("Preset Audio Off"));
    EXPECT_FALSE(entries.contains("Preset Audio On"));
    int const count = scene->layerCount();
    QAction* const loudEntry = entry(menu->qMenu(), QStringLiteral("Layer %1").arg(count - 1));
    QAction* const quietEntry = entry(menu->qMenu(), QStringLiteral("Layer %1").arg(count));
    ASSERT_NE(loudEntry, nullptr);
    ASSERT_NE(quietEntry, nullptr);
    // The layers' source menus end with their sound entry, where they have one.
    QStringList const loudEntries = texts(loudEntry->menu());
    QStringList const quietEntries = texts(quietEntry->menu());
    EXPECT_TRUE(loudEntries.contains("Images & Videos"));
    EXPECT_FALSE(loudEntries.contains("Mute layer") || loudEntries.contains("Unmute layer"));
    EXPECT_EQ(quietEntries.back(), "Unmute layer");
    EXPECT_FALSE(quietEntries.contains("Mute layer"));

    scene->mute();
    std::unique_ptr<ui::controls::menu::Menu> muted(menus.createBoxMenu());
    EXPECT_TRUE(texts(muted.get()).contains("Preset Audio On"));
    entry(muted->qMenu(), "Preset Audio On")->trigger();
    EXPECT_FALSE(scene->isMuted());
    entry(entry(muted->qMenu(), quietEntry->text())->menu(), "Unmute layer")->trigger();
    EXPECT_FALSE(quiet->player()->isMuted());
}

} // namespace
