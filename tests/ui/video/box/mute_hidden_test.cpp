#include "tests/support/test_main.h"
#include "tests/ui/video/box/box_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

// A build that takes the scene mute away.
class SceneMuteHidden : public box_fixture::BoxTest
{
};

TEST_F(SceneMuteHidden, NoMuteButtonEvenOverASceneWithSound)
{
    core::video::box::IBox* const scene = sceneAt(1);
    addSoundLayer(scene);
    ui::video::Box* const tile = showTile(1);
    hover(tile);
    settle(50);
    EXPECT_FALSE(shown(tile->hoverButton(QStringLiteral("mute"))));
    EXPECT_TRUE(shown(tile->hoverButton(QStringLiteral("clear"))));
    // A mute made elsewhere still leaves the button away.
    scene->mute();
    settle(50);
    EXPECT_FALSE(shown(tile->hoverButton(QStringLiteral("mute"))));
}

} // namespace
