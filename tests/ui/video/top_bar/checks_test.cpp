#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/paint/paint.h"
#include "libcore/video/text/text.h"
#include "libcore/video/time/i_clock.h"
#include "libcore/video/time/time.h"
#include "libcore/video/titles/i_lower_third_model.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/titles/files_manager/title_package_files.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/top_bar/top_bar_fixture.h"

VZ_USE_TEST_MAIN(lite_hidden_buttons);

namespace {

using core::video::IObjectItem;
using top_bar_fixture::TopBarTest;

// The check marks show which overlays of the scene being edited are on; they follow the engine, queued.
class TopBarChecks : public TopBarTest
{
protected:
    // The scene's first title needs a design: the program's own package script writes one into the test's data
    // folder before the engine reads the folder.
    void SetUp() override
    {
        QString const package = title_package_files::builtInFolder() + QStringLiteral("/classic.vzlt2");
        if (!QFile::exists(package))
            title_package_files::writeDesignPackage(package, QStringLiteral("classic"));
        ASSERT_TRUE(QFile::exists(package));
        TopBarTest::SetUp();
    }
};

TEST_F(TopBarChecks, TheTextMarkFollowsTheLastTextOfTheScene)
{
    click(4);
    click(2);
    click(4);
    auto const texts = objectsOf(previewBox(), IObjectItem::Type::Text);
    ASSERT_EQ(texts.size(), 2u);
    for (auto const& text : texts)
        text->setVisible(true);
    settle();
    EXPECT_TRUE(checked(4));

    texts.front()->setVisible(false);
    settle();
    EXPECT_TRUE(checked(4)) << "the first text does not count";
    texts.back()->setVisible(false);
    settle();
    EXPECT_FALSE(checked(4));
    texts.front()->setVisible(true);
    settle();
    EXPECT_FALSE(checked(4));
    texts.back()->setVisible(true);
    settle();
    EXPECT_TRUE(checked(4));
}

TEST_F(TopBarChecks, TheDrawAndTimeMarksFollowTheirOverlays)
{
    EXPECT_FALSE(checked(3));
    EXPECT_FALSE(checked(7));
    click(3);
    click(7);
    auto const drawings = objectsOf(previewBox(), IObjectItem::Type::Draw);
    auto const times = objectsOf(previewBox(), IObjectItem::Type::Time);
    ASSERT_EQ(drawings.size(), 1u);
    ASSERT_EQ(times.size(), 1u);
    auto const paint = qobject_cast<core::video::DrawObjectItem*>(drawings.front().data())->paintInterface();
    auto const time = qobject_cast<core::video::TimeObjectItem*>(times.front().data())->timeInterface();

    paint->setVisible(true);
    settle();
    EXPECT_TRUE(checked(3));
    paint->setVisible(false);
    settle();
    EXPECT_FALSE(checked(3));

    time->clock()->enable();
    settle();
    EXPECT_TRUE(checked(7));
    time->clock()->disable();
    settle();
    EXPECT_EQ(checked(7), !time->isDisabled());
    EXPECT_FALSE(checked(7));
}

// The titles mark is bound to the scene being edited: after a switch to a scene without titles it is off, and the
// titles of the scene left behind no longer reach it.
TEST_F(TopBarChecks, TheTitlesMarkFollowsTheBoundSceneOnly)
{
    click(8);
    auto const titles = objectsOf(previewBox(), IObjectItem::Type::Title);
    ASSERT_EQ(titles.size(), 1u);
    auto const model = qobject_cast<core::video::LowerThirdObjectItem*>(titles.front().data())->lowerThirdModel();
    ASSERT_TRUE(model);
    model->initBeforeShowing();
    auto const made = model->getUserCreatedLowerThirds();
    ASSERT_FALSE(made.empty()) << "the scene got no first title";
    int const id = made.front().id;

    model->activateUserLowerThird(id);
    settle();
    EXPECT_TRUE(checked(8));
    model->deactivateUserLowerThird();
    settle();
    EXPECT_FALSE(checked(8));
    model->activateUserLowerThird(id);
    settle();
    ASSERT_TRUE(checked(8));

    core::video::box::IBox* const other = secondScene();
    ASSERT_NE(other, nullptr);
    collection()->editBoxWithID(other->id());
    settle();
    ASSERT_EQ(collection()->previewBoxID(), other->id());
    EXPECT_FALSE(checked(8));
    model->deactivateUserLowerThird();
    model->activateUserLowerThird(id);
    settle();
    EXPECT_FALSE(checked(8));
}

// The mark of the selected layer's virtual background; no layer selected, no mark.
TEST_F(TopBarChecks, TheVirtualBackgroundMarkFollowsTheSelectedLayer)
{
    auto const layer = controller()->selectedLayer();
    ASSERT_TRUE(layer) << "the first scene has a layer";
    auto* const background = layer->virtualBackground();
    ASSERT_NE(background, nullptr);
    EXPECT_FALSE(checked(9));
    background->enable();
    settle();
    EXPECT_EQ(checked(9), background->isEnabled());
    EXPECT_TRUE(checked(9));
    background->disable();
    settle();
    EXPECT_FALSE(checked(9));
}

} // namespace
