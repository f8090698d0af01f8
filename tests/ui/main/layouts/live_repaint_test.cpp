#include "libcore/video/box/i_box.h"
#include "tests/support/eventually.h"
#include "tests/support/paint_counter.h"
#include "tests/support/test_main.h"
#include "tests/support/ui_services.h"
#include "tests/ui/interface_engine.h"
#include "ui/controls/moving_splitter.h"
#include "ui/controls/plain_text.h"
#include "ui/main/content_widget.h"
#include "ui/services.h"
#include "ui/video/box_border.h"
#include "ui/video/box_renderer.h"
#include "ui/video/tool_bar/expand_button.h"
#include "ui/video/tool_bar/expandable_tool_bar.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

VZ_USE_TEST_MAIN(interface_application);

namespace {

// Counts the paint passes of a window: one update request each.
class PassCounter : public QObject
{
public:
    explicit PassCounter(QWidget* window) { window->installEventFilter(this); }

    bool eventFilter(QObject*, QEvent* event) override
    {
        if (event->type() == QEvent::UpdateRequest)
            ++passes;
        return false;
    }

    int passes = 0;
};

// The regular layout on the first start's empty scene, shown while the engine renders, at a size where the 16:9
// picture has bars above and below it: the live preview shows the placeholder noise, which changes five times a
// second, and the live scene's tile shows the same picture.
class LiveRepaint : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface(Rendering::AsWhileShown);
        content =
            std::make_unique<ui::main::ContentWidget>(ui::main::ContentLayout::regular, core(), services(), nullptr);
        content->resize(1467, 870);
        content->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(content.get()));
        QObject::connect(
            collection(), &core::video::box::ICollection::liveFrameRendered, &frameCounter, [this] { ++frames; },
            Qt::QueuedConnection);
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return frames >= 2; }))
            << "the engine composes no live frames";
        settle(300);
    }

    void TearDown() override
    {
        content.reset();
        stopInterface();
    }

    // Runs events until that many more live frames have come.
    void waitForFrames(int count)
    {
        int const until = frames + count;
        ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return frames >= until; }, 10000))
            << "the live frames stopped";
        settle();
    }

    template <typename Widget> Widget* visible() const
    {
        for (Widget* const widget : content->findChildren<Widget*>())
            if (widget->isVisible())
                return widget;
        return nullptr;
    }

    // The tile of the live scene.
    ui::video::BoxRenderer* liveTile() const
    {
        for (auto* const tile : content->findChildren<ui::video::BoxRenderer*>())
            if (tile->isVisible() && tile->scene() >= 0 && tile->scene() == collection()->liveBoxID())
                return tile;
        return nullptr;
    }

    std::unique_ptr<ui::main::ContentWidget> content;
    QObject frameCounter;
    int frames = 0;
};

// A new live frame repaints the picture, not the widgets that lie over its bars: the splitter's strip lies on the
// bar below. The tool strip's folded tab is see-through at its shadow, so it is drawn again over each new picture,
// but only in the picture's own passes.
TEST_F(LiveRepaint, ANewFrameLeavesTheWidgetsOverThePreviewAlone)
{
    auto* const host = content->findChild<ui::video::tool_bar::ExpandableToolBar*>();
    ASSERT_NE(host, nullptr);
    QWidget* const toolBar = host->expandButton();
    QWidget* const live = content->liveRendererWidget();
    QRect const liveArea(live->mapTo(content.get(), QPoint()), live->size());
    // The strip that lies on the preview's edge.
    ui::controls::MovingSplitter* splitter = nullptr;
    for (auto* const strip : content->findChildren<ui::controls::MovingSplitter*>())
        if (strip->isVisible() && QRect(strip->mapTo(content.get(), QPoint()), strip->size()).intersects(liveArea))
            splitter = strip;
    ASSERT_NE(splitter, nullptr);
    // The tab does lie over the picture, so that the case is tried.
    ASSERT_TRUE(toolBar->isVisible());
    ASSERT_TRUE(QRect(toolBar->mapTo(content.get(), QPoint()), toolBar->size()).intersects(liveArea));

    test_support::PaintCounter livePaints(live);
    test_support::PaintCounter toolBarPaints(toolBar);
    test_support::PaintCounter hostPaints(host);
    test_support::PaintCounter splitterPaints(splitter);
    waitForFrames(8);
    EXPECT_GE(livePaints.paints, 6);
    EXPECT_LE(toolBarPaints.paints, livePaints.paints);
    EXPECT_LE(hostPaints.paints, livePaints.paints);
    EXPECT_EQ(splitterPaints.paints, 0);
}

// The live scene's tile repaints five times a second in the live preview's passes, not in passes of its own, and
// with it the tile's border and label.
TEST_F(LiveRepaint, TheLiveTileRepaintsInTheLivePreviewsPasses)
{
    ui::video::BoxRenderer* const tile = liveTile();
    ASSERT_NE(tile, nullptr);
    auto* const border = visible<ui::video::BoxBorder>();
    ASSERT_NE(border, nullptr);
    auto* const label = border->findChild<ui::controls::PlainText*>();
    ASSERT_NE(label, nullptr);

    PassCounter passes(content.get());
    test_support::PaintCounter tilePaints(tile);
    int const frames0 = frames;
    int const labelLayouts = label->textLayouts();
    waitForFrames(10);
    int const framesSeen = frames - frames0;
    EXPECT_GE(tilePaints.paints, framesSeen / 2) << "the tile no longer follows the picture";
    EXPECT_LE(passes.passes, framesSeen + 2) << tilePaints.paints << " tile paints in " << framesSeen << " frames";
    EXPECT_EQ(label->textLayouts(), labelLayouts) << "the label lays its text out on every paint";
}

} // namespace
