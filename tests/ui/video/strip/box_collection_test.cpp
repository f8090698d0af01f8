#include "libcore/settings/settings.h"
#include "libcore/settings/video.h"
#include "tests/support/pointer.h"
#include "tests/support/test_main.h"
#include "tests/ui/facaded_root.h"
#include "tests/ui/video/strip/strip_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/containers/scrolling/scroll_area.h"
#include "ui/helpers/animation/animation_manager.h"
#include "ui/helpers/mime_types.h"
#include "ui/video/box.h"
#include "ui/video/box_collection.h"
#include "ui/video/box_renderer.h"
#include "ui/video/plus_button.h"
#include "tests/support/ui_services.h"

#include <QDrag>
#include <QElapsedTimer>
#include <QLayout>
#include <QMimeData>
#include <QMouseEvent>
#include <QProcess>

#include <algorithm>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using ui::containers::scrolling::ScrollArea;
using ui::video::Box;
using ui::video::BoxCollection;

// A widget of another kind that starts a drag, with the move action allowed, when it is pressed and moved:
// plain text, or bytes under the scene drag's format that this strip did not write.
class TextDragSource : public QWidget
{
public:
    QByteArray boxIDBytes;

protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt = event->pos(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (pressedAt.isNull() || (event->pos() - pressedAt).manhattanLength() < 10)
            return;
        pressedAt = QPoint();
        auto* const drag = new QDrag(this);
        auto* const data = new QMimeData;
        data->setText(QStringLiteral("not a scene"));
        if (!boxIDBytes.isNull())
            data->setData(ui::mimetypes::videoBoxID(), boxIDBytes);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction | Qt::CopyAction);
    }

private:
    QPoint pressedAt;
};

class SceneStrip : public strip_fixture::StripTest
{
protected:
    // The tiles slide and the dropped copy flies on the program's animation timer, as in the program. The engine
    // goes on composing the live picture beside the strip, at its lowest rate: nothing here looks at its frames.
    void SetUp() override
    {
        StripTest::SetUp();
        ui::helpers::animation::initializeAnimationManager();
        storedFps = core()->engine()->settings()->video()->fps();
        core()->engine()->settings()->video()->setFps(5);
    }

    void TearDown() override
    {
        strip.reset();
        settle();
        ui::helpers::animation::deinitializeAnimationManager();
        core()->engine()->settings()->video()->setFps(storedFps);
        StripTest::TearDown();
    }

    // Scenes in the slots after the live one until there are `count`, each with a coloured picture.
    std::vector<int> scenes(int count)
    {
        std::vector<int> ids{collection()->liveBoxID()};
        for (int slot = 1; slot < count; ++slot) {
            core::video::box::IBox* const scene = sceneAt(slot);
            if (scene->layerCount() == 0)
                scene->createLayer();
            scene->layers().front()->player()->playlist()->pushSource(
                QSharedPointer<core::video::source::info::BlankInfo>::create(
                    QColor::fromHsv(slot * 50 % 360, 200, 220)));
            ids.push_back(scene->id());
        }
        return ids;
    }

    BoxCollection& showStrip(QSize size = QSize(700, 260))
    {
        strip = std::make_unique<BoxCollection>(core(), services());
        strip->setWindowFlag(Qt::FramelessWindowHint);
        strip->resize(size);
        strip->move(40, 40);
        strip->show();
        EXPECT_TRUE(QTest::qWaitForWindowExposed(strip.get()));
        settle(350);
        return *strip;
    }

    std::vector<Box*> tiles() const
    {
        std::vector<Box*> boxes = strip->findChildren<Box*>().toVector().toStdVector();
        std::sort(boxes.begin(), boxes.end(), [](Box* a, Box* b) { return a->index() < b->index(); });
        return boxes;
    }

    Box* tile(int index) const
    {
        for (Box* const box : tiles()) {
            if (box->index() == index)
                return box;
        }
        return nullptr;
    }

    static QPoint centreOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // The scene ids of the occupied slots, in slot order.
    std::vector<int> order() const
    {
        std::vector<int> ids;
        for (int const id : collection()->allBoxIDs()) {
            if (id >= 0)
                ids.push_back(id);
        }
        return ids;
    }

    // A real pointer drag by xdotool, another client of the display: press at `from`, move in small steps (past the
    // start distance first), stay `hold` ms at `to`, release. The test's event loop runs while it goes on.
    static void pointerDrag(QPoint from, QPoint to, int holdMs = 150)
    {
        auto const n = [](int value) { return QString::number(value); };
        QStringList arguments{"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1"};
        int const steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QPoint const p = from + (to - from) * i / steps + QPoint(i == 1 ? 15 : 0, 0);
            arguments << "mousemove" << n(p.x()) << n(p.y()) << "sleep"
                      << "0.04";
        }
        arguments << "mousemove" << n(to.x() + 1) << n(to.y()) << "sleep" << QString::number(holdMs / 1000.0)
                  << "mousemove" << n(to.x()) << n(to.y()) << "sleep"
                  << "0.05"
                  << "mouseup"
                  << "1";
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(arguments));
        settle(400);
    }

    static int flyingWindows()
    {
        int count = 0;
        for (QWidget* const widget : QApplication::topLevelWidgets()) {
            if (widget->isVisible() && (widget->windowFlags() & Qt::Tool) == Qt::Tool &&
                widget->findChild<ui::video::BoxRenderer*>())
                ++count;
        }
        return count;
    }

    std::unique_ptr<BoxCollection> strip;
    unsigned char storedFps = 30;
};

// One tile per slot of the collection, the empty one after the scenes included; new scenes add tiles at the end,
// removed ones take the last tiles away; every tile keeps its slot number.
TEST_F(SceneStrip, KeepsATilePerSlotAndTheAddSlotLast)
{
    BoxCollection& shown = showStrip();
    ASSERT_EQ(tiles().size(), 2u) << "the first start: one scene and the add slot";
    EXPECT_FALSE(tile(0)->addButton()->isVisible());
    EXPECT_TRUE(tile(1)->addButton()->isVisible());

    // The add slot makes a scene, and a new add slot follows it.
    test_support::pointerClick(tile(1)->addButton());
    settle(100);
    EXPECT_GE(collection()->idAtIndex(1), 0);
    ASSERT_EQ(tiles().size(), 3u);
    EXPECT_TRUE(tile(2)->addButton()->isVisible());

    scenes(5);
    settle();
    ASSERT_EQ(tiles().size(), collection()->count());
    EXPECT_EQ(tiles().size(), 6u);
    collection()->removeBoxByID(collection()->idAtIndex(1));
    collection()->removeBoxByID(collection()->idAtIndex(1));
    settle(100);
    std::vector<Box*> const left = tiles();
    ASSERT_EQ(left.size(), 4u);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(left[std::size_t(i)]->index(), i);
    EXPECT_TRUE(left.back()->addButton()->isVisible());
    EXPECT_GT(shown.minimumSizeHint().height(), 14 + 8);
}

// A real pointer drag moves a scene to another cell: the order goes to the collection, the tiles show the
// scenes of their new slots once the dropped copy has landed, and the order is there after a restart.
TEST_F(SceneStrip, PointerDragReordersScenesAndTheOrderOutlivesARestart)
{
    std::vector<int> const ids = scenes(3);
    showStrip();
    // The copy that flies into the new cell while the tile there waits hidden.
    bool flew = false;
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] { flew = flew || flyingWindows() == 1; });
    watch.start();
    pointerDrag(centreOf(tile(0)), centreOf(tile(2)));
    watch.stop();
    EXPECT_TRUE(flew);
    EXPECT_EQ(order(), (std::vector<int>{ids[1], ids[2], ids[0]}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return flyingWindows() == 0; }, 3000));
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(tile(i)->isVisible());
        EXPECT_EQ(tile(i)->renderer()->scene(), collection()->idAtIndex(std::size_t(i)));
    }

    // Dropped on its own cell, a scene stays where it is.
    pointerDrag(centreOf(tile(1)), centreOf(tile(1)) + QPoint(4, 0));
    EXPECT_EQ(order(), (std::vector<int>{ids[1], ids[2], ids[0]}));

    // Dropped past the last cell, it goes last.
    Box* const add = tile(3);
    pointerDrag(centreOf(tile(0)), add->mapToGlobal(QPoint(add->width() + 60, add->height() / 2)));
    EXPECT_EQ(order(), (std::vector<int>{ids[2], ids[0], ids[1]}));

    strip.reset();
    application->setCore(nullptr);
    root.reset();
    root = std::make_unique<test_support::FacadedRoot>();
    application->setCore(&root->facades);
    settle();
    EXPECT_EQ(order(), (std::vector<int>{ids[2], ids[0], ids[1]}));
}

// A drag that leaves the strip and ends elsewhere puts the tile back into its old cell, with no flight; a drag of
// something else over the strip moves nothing.
TEST_F(SceneStrip, DragsThatEndOutsideOrCarryNoSceneChangeNothing)
{
    std::vector<int> const ids = scenes(3);
    showStrip();
    pointerDrag(centreOf(tile(0)), QPoint(900, 700));
    EXPECT_EQ(order(), ids);
    EXPECT_EQ(flyingWindows(), 0);
    EXPECT_TRUE(tile(0)->isVisible());
    EXPECT_EQ(tile(0)->geometry().topLeft(), tile(0)->parentWidget()->layout()->itemAt(0)->geometry().topLeft());

    TextDragSource source;
    source.setGeometry(800, 500, 100, 60);
    source.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&source));
    pointerDrag(centreOf(&source), centreOf(tile(1)));
    EXPECT_EQ(order(), ids);
    for (Box* const box : tiles())
        EXPECT_TRUE(box->isVisible());

    // Scene ids from elsewhere: a real one, one that names no scene, truncated and random bytes. Nothing moves,
    // and every tile stays in the cell of its slot.
    auto const serialised = [](QVariant const& value) {
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << value;
        return bytes;
    };
    QByteArray const payloads[] = {serialised(QVariant(qint32(ids[0]))), serialised(QVariant(qint32(987654))),
                                   serialised(QVariant(qint32(ids[2]))).left(5), test_support::randomBytes(64)};
    for (QByteArray const& payload : payloads) {
        SCOPED_TRACE(payload.toHex().toStdString());
        source.boxIDBytes = payload;
        pointerDrag(centreOf(&source), centreOf(tile(2)));
        EXPECT_EQ(order(), ids);
        settle(300);
        QLayout* const grid = tile(0)->parentWidget()->layout();
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(grid->itemAt(i)->widget(), tile(i)) << "cell " << i;
    }
}

// A scene taken out of the collection while its tile is dragged leaves nothing to move: the drop changes no order.
TEST_F(SceneStrip, ASceneRemovedDuringItsDragIsNotMoved)
{
    std::vector<int> const ids = scenes(4);
    showStrip();
    QTimer::singleShot(500, [&] { collection()->removeBoxByID(ids[1]); });
    pointerDrag(centreOf(tile(1)), centreOf(tile(3)), 400);
    EXPECT_EQ(order(), (std::vector<int>{ids[0], ids[2], ids[3]}));
    EXPECT_EQ(tiles().size(), 4u);
    for (Box* const box : tiles())
        EXPECT_TRUE(box->isVisible()) << box->index();
}

// Removing the dragged scene and the one before it shrinks the strip by the dragged tile itself: it goes once
// its drag is over, and the rest of the strip is whole.
TEST_F(SceneStrip, TheDraggedTileCanLeaveTheStripDuringItsDrag)
{
    std::vector<int> const ids = scenes(4);
    showStrip();
    QTimer::singleShot(500, [&] {
        collection()->removeBoxByID(ids[3]);
        collection()->removeBoxByID(ids[2]);
    });
    pointerDrag(centreOf(tile(3)), centreOf(tile(0)), 400);
    settle(200);
    EXPECT_EQ(order(), (std::vector<int>{ids[0], ids[1]}));
    ASSERT_EQ(tiles().size(), 3u);
    for (Box* const box : tiles())
        EXPECT_TRUE(box->isVisible()) << box->index();
    ASSERT_NE(tile(2), nullptr);
    EXPECT_TRUE(tile(2)->addButton()->isVisible());
}

// Held within 20 points of the right edge during a drag the view scrolls on by 15 points every 50 ms; near the
// left edge it scrolls back.
TEST_F(SceneStrip, DragNearASideEdgeScrollsTheView)
{
    scenes(40);
    BoxCollection& shown = showStrip(QSize(700, 120));
    auto* const area = shown.findChild<ScrollArea*>();
    ASSERT_NE(area, nullptr);
    area->moveViewedPos(0);
    QPoint const right = shown.mapToGlobal(QPoint(shown.width() - 8, shown.height() / 2));
    pointerDrag(centreOf(tile(1)), right, 1000);
    int const forward = area->viewedPos();
    EXPECT_GE(forward, 15 * 10) << "about 20 steps in the second held there";
    EXPECT_LE(forward, 15 * 30);

    QPoint const left = shown.mapToGlobal(QPoint(6, shown.height() / 2));
    int const before = area->viewedPos();
    Box* visible = nullptr;
    for (Box* const box : tiles()) {
        QPoint const centre = box->mapTo(&shown, box->rect().center());
        if (!visible && centre.x() > 100 && shown.rect().adjusted(0, 10, 0, -10).contains(centre))
            visible = box;
    }
    ASSERT_NE(visible, nullptr);
    pointerDrag(centreOf(visible), left, 500);
    EXPECT_LT(area->viewedPos(), before);
}

// Built when the live scene is far down, the strip scrolls to it.
TEST_F(SceneStrip, ShowsTheLiveSceneWhenBuilt)
{
    std::vector<int> const ids = scenes(30);
    collection()->cutTo(ids[27]);
    settle();
    BoxCollection& shown = showStrip(QSize(700, 120));
    settle(600);
    Box* const live = tile(27);
    ASSERT_NE(live, nullptr);
    QRect const seen(live->mapTo(&shown, QPoint(0, 0)), live->size());
    EXPECT_TRUE(shown.rect().intersects(seen)) << "the live tile is in view";
    EXPECT_GT(shown.findChild<ScrollArea*>()->viewedPos(), 0);
}

// With all 200 slots taken the strip's 201st tile offers no add button, and clicking it makes nothing.
TEST_F(SceneStrip, TheSlotAfterTheLastSceneOffersNoAddButton)
{
    QElapsedTimer clock;
    clock.start();
    for (int slot = 1; slot < 200; ++slot)
        ASSERT_GE(collection()->createBoxAtIndex(std::size_t(slot)), 0) << slot;
    settle();
    EXPECT_EQ(collection()->createBoxAtIndex(200), -1);
    BoxCollection& shown = showStrip(QSize(700, 300));
    Q_UNUSED(shown);
    ASSERT_EQ(tiles().size(), 201u);
    Box* const last = tile(200);
    ASSERT_NE(last, nullptr);
    EXPECT_FALSE(last->addButton()->isVisibleTo(last));
    EXPECT_GE(tile(199)->renderer()->scene(), 0);
    std::cout << "200 scenes in " << clock.elapsed() << " ms\n";
}

// A real right click on a tile opens the menu of the layer under the pointer; the arrows and Return choose
// "Clear", and the scene leaves the strip.
TEST_F(SceneStrip, RightClickOnATileOpensItsLayerMenu)
{
    std::vector<int> const ids = scenes(3);
    showStrip();
    settle(500);
    Box* const second = tile(1);
    QPoint const at = centreOf(second) + QPoint(0, 8);
    bool opened = false;
    QTimer poll;
    poll.setInterval(20);
    QObject::connect(&poll, &QTimer::timeout, [&] {
        auto* const window = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (!window || !window->isVisible())
            return;
        poll.stop();
        opened = true;
        EXPECT_TRUE(texts(window).contains("Preview and edit"));
        chooseByKeys(window, "Clear");
    });
    poll.start();
    QProcess xdotool;
    xdotool.start("xdotool",
                  {"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.2", "click", "3"});
    ASSERT_TRUE(xdotool.waitForStarted(5000));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return opened; }, 10000));
    poll.stop();
    if (QWidget* const left = QApplication::activePopupWidget())
        left->close();
    xdotool.waitForFinished(5000);
    settle(200);
    EXPECT_EQ(order(), (std::vector<int>{ids[0], ids[2]}));
    EXPECT_EQ(tiles().size(), 3u);
}

} // namespace
