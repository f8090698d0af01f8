// The compact "Replace Background" section of the tools column on a real engine root without matting weights: the
// section holds its card exactly while the selected layer's background replacement is on, as the engine reports
// it; its header asks for it to be switched on; the card's click selects the virtual-background tool.

#include "ui/tools/virtual_background/expandable_panel.h"

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/virtual_background/virtual_background.h"
#include "tests/libcore/video/portrait_matting/engine_fixture.h"
#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "tests/ui/helpers/scene_watchers/two_scenes_fixture.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/common/theme/theme_manager.h"
#include "ui/tools/tool_expander.h"
#include "ui/tools/virtual_background/background_preview.h"

#include <QApplication>
#include <QCursor>
#include <QElapsedTimer>
#include <QSignalSpy>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>

VZ_USE_TEST_MAIN(interface_application);

namespace expandable_panel_test {

using ui::tools::virtual_background::BackgroundPreview;
using ui::tools::virtual_background::ExpandablePanel;

bool waitFor(std::function<bool()> const& condition)
{
    QElapsedTimer clock;
    clock.start();
    while (!condition()) {
        if (clock.elapsed() > 10000)
            return false;
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    return true;
}

void settle()
{
    for (int i = 0; i < 5; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

class ExpandablePanelTest : public test_support::TwoScenes
{
protected:
    void SetUp() override
    {
        matting_engine_fixture::installWeights(QString());
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        TwoScenes::SetUp();
        // Each layer starts off, blurring without blur, as a fresh profile has it.
        for (int index = 0; index < 2; ++index) {
            auto& background = backgroundOf(index);
            background.disable();
            ASSERT_EQ(background.setMode(core::video::virtual_background::Blur), 0);
            ASSERT_EQ(background.setUseChromakey(false), 0);
            ASSERT_EQ(background.setBackgroundImageBlurred(false), 0);
        }
        clearSelection();
        settle();
    }
    void TearDown() override
    {
        panel.reset();
        settle();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    core::video::virtual_background::VirtualBackground& backgroundOf(int index)
    {
        return *b->layers().at(index)->virtualBackground();
    }
    // Set up for replacement by chroma key, which needs no matting engine.
    void keyByColour(int index)
    {
        auto& background = backgroundOf(index);
        ASSERT_EQ(background.setMode(core::video::virtual_background::Replace), 0);
        ASSERT_EQ(background.setUseChromakey(true), 0);
    }
    void select(int index)
    {
        controller->selectLayer(b->layers().at(index));
        settle();
    }
    void make()
    {
        panel = std::make_unique<ExpandablePanel>(&root.facades);
        panel->setFixedWidth(300);
        panel->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(panel.get()));
        settle();
    }
    ui::tools::ToolExpander* section() const { return panel->findChild<ui::tools::ToolExpander*>(); }
    // The card is there and the section has rolled all the way out round it.
    bool cardShown() const
    {
        BackgroundPreview* const card = panel->preview();
        return card && card->isVisible() && card->visibleRegion().boundingRect().size() == card->size() &&
               card->height() > 0;
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<ExpandablePanel> panel;
};

TEST_F(ExpandablePanelTest, TheCardIsThereExactlyWhileTheLayersReplacementIsOn)
{
    keyByColour(0);
    ASSERT_EQ(backgroundOf(0).enable(), 0);
    select(0);
    make();
    ASSERT_NE(section(), nullptr);
    EXPECT_EQ(section()->getTitle(), "Replace Background");
    ASSERT_TRUE(waitFor([&] { return panel->preview() != nullptr; })) << "a layer that is on shows its card at once";
    EXPECT_TRUE(section()->haveContent());
    EXPECT_EQ(panel->preview()->shownName(), "Transparent");

    // Another layer, off: the section empties. No layer: it stays as it is.
    select(1);
    ASSERT_TRUE(waitFor([&] { return panel->preview() == nullptr; }));
    EXPECT_FALSE(section()->haveContent());
    select(0);
    ASSERT_TRUE(waitFor([&] { return panel->preview() != nullptr; }));
    clearSelection();
    settle();
    EXPECT_NE(panel->preview(), nullptr);

    // Switched off elsewhere (the full panel's switch): the section follows.
    select(0);
    backgroundOf(0).disable();
    ASSERT_TRUE(waitFor([&] { return panel->preview() == nullptr; }));
}

// The header asks; the section fills only once the engine reports the layer on.
TEST_F(ExpandablePanelTest, TheHeaderSwitchesTheLayersReplacementOn)
{
    keyByColour(0);
    select(0);
    make();
    EXPECT_EQ(panel->preview(), nullptr);
    emit section()->createContent();
    ASSERT_TRUE(waitFor([&] { return panel->preview() != nullptr; }));
    EXPECT_TRUE(backgroundOf(0).isEnabled());

    emit section()->removeContent();
    ASSERT_TRUE(waitFor([&] { return panel->preview() == nullptr; }));
    EXPECT_FALSE(backgroundOf(0).isEnabled());
}

TEST_F(ExpandablePanelTest, TheCardSelectsTheVirtualBackgroundTool)
{
    keyByColour(0);
    ASSERT_EQ(backgroundOf(0).enable(), 0);
    select(0);
    make();
    ASSERT_TRUE(waitFor([&] { return cardShown(); }));
    root.facades.objects().setLayerTool(core::facade::LayerTool::Settings);
    QSignalSpy clicks(panel->preview(), &BackgroundPreview::clicked);
    // A button takes a click only with the pointer over it.
    QPoint const centre = panel->preview()->rect().center();
    QCursor::setPos(panel->preview()->mapToGlobal(centre));
    QTest::mouseClick(panel->preview(), Qt::LeftButton, {}, centre);
    EXPECT_EQ(clicks.count(), 1);
    EXPECT_TRUE(
        waitFor([&] { return root.facades.objects().layerTool() == core::facade::LayerTool::VirtualBackground; }));
}

TEST_F(ExpandablePanelTest, Pictures)
{
    keyByColour(0);
    ASSERT_EQ(backgroundOf(0).enable(), 0);
    for (char const* const theme : {"standard-night", "standard-day"}) {
        application->themeManager()->load(QStringLiteral(":/themes/%1.json").arg(QLatin1String(theme)));
        select(1);
        make();
        test_support::keepPicture(test_support::widgetPicture(*panel),
                                  QStringLiteral("expandable_panel_off_%1").arg(QLatin1String(theme)));
        select(0);
        ASSERT_TRUE(waitFor([&] { return cardShown(); }));
        settle();
        test_support::keepPicture(test_support::widgetPicture(*panel),
                                  QStringLiteral("expandable_panel_on_%1").arg(QLatin1String(theme)));
        panel.reset();
        settle();
    }
}

} // namespace expandable_panel_test
