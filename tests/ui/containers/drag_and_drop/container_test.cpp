#include "tests/support/pictures.h"
#include "tests/support/test_main.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/containers/drag_and_drop/dragable_abstract.h"
#include "ui/containers/drag_and_drop/drop_inside_model.h"
#include "ui/tools/widget_id.h"

#include <QApplication>
#include <QDataStream>
#include <QDrag>
#include <QDragEnterEvent>
#include <QLayout>
#include <QMimeData>
#include <QPainter>
#include <QPointer>
#include <QSignalSpy>
#include <QTest>
#include <QTimer>
#include <QWidgetItem>
#include <QWindow>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

VZ_TEST_MAIN(widgets_application)
{
    QApplication application(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

namespace {

using ui::containers::drag_and_drop::Container;
using ui::containers::drag_and_drop::DragableAbstract;
using ui::containers::drag_and_drop::DropInsideModel;

QString const indexMimeType = QStringLiteral("application/x-dragable_widget_index");

int const itemHeight = 40;

// A coloured band of fixed height with its name, counting how often the container let it ask for drags.
class Item : public DragableAbstract
{
public:
    Item(QString name, QColor color, ui::tools::WidgetId id = ui::tools::WidgetId::noWidget)
        : name(std::move(name)), color(color), fixedId(id)
    {
        setFixedHeight(itemHeight);
    }

    void enableDragWish() override
    {
        ++enabled;
        wish = true;
    }
    void disableDragWish() override
    {
        ++disabled;
        wish = false;
    }
    ui::tools::WidgetId widgetId() override { return fixedId; }

    QString name;
    QColor color;
    ui::tools::WidgetId fixedId;
    int enabled = 0;
    int disabled = 0;
    bool wish = false;

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter painter(this);
        painter.fillRect(rect(), color);
        painter.setPen(Qt::white);
        painter.drawText(rect(), Qt::AlignCenter, name);
    }
};

// Takes text drops; records what reached it.
class TextDropModel : public DropInsideModel
{
public:
    explicit TextDropModel(bool* deleted = nullptr) : deleted(deleted) {}
    ~TextDropModel() override
    {
        if (deleted)
            *deleted = true;
    }

    bool acceptsMimeData(QMimeData const* data) override { return accept && data->hasText(); }
    QPixmap insertingPlaceDummy(QMimeData const*, int width) const override
    {
        dummyWidths.push_back(width);
        QPixmap picture(width, 20);
        picture.fill(QColor(0x3D, 0x8B, 0xFF));
        return picture;
    }
    int insertingPlaceDummyHeight() const override { return 20; }
    void dropMimeData(QMimeData const* data, int position) override
    {
        drops.push_back({data->hasText() ? data->text() : QString(), position});
    }

    struct Drop
    {
        QString text;
        int position;
    };
    bool accept = true;
    bool* deleted;
    mutable std::vector<int> dummyWidths;
    std::vector<Drop> drops;
};

// Records the container's hook next to its signal.
class RecordingContainer : public Container
{
public:
    std::vector<std::pair<QVector<int>, QVector<int>>> hookCalls;

protected:
    void orderChangedEvent(QVector<int> const& oldOrder, QVector<int> const& newOrder) override
    {
        hookCalls.emplace_back(oldOrder, newOrder);
    }
};

// A layout item that says when it is deleted.
class CountingItem : public QWidgetItem
{
public:
    CountingItem(QWidget* widget, int* deletions) : QWidgetItem(widget), deletions(deletions) {}
    ~CountingItem() override { ++*deletions; }

private:
    int* deletions;
};

QByteArray indexBytes(QVariant const& value)
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    stream << value;
    return bytes;
}

// A 200-pixel-wide container, its own window at a fixed place on the test's X display, with three items (ids 256,
// 257 and 258) stacked 40 pixels high, 1 pixel apart. At 72 DPI a design point is a pixel.
class ContainerTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        qRegisterMetaType<QVector<int>>();
        container = std::make_unique<RecordingContainer>();
        container->setWindowFlag(Qt::FramelessWindowHint);
        container->move(20, 20);
        container->resize(200, 140);
    }

    void TearDown() override { container.reset(); }

    Item* add(QString const& name, QColor color)
    {
        auto* const item = new Item(name, color);
        items.push_back(item);
        container->addDragable(item);
        return item;
    }

    void addThree()
    {
        add(QStringLiteral("zero"), QColor(0xC0, 0x39, 0x2B));
        add(QStringLiteral("one"), QColor(0x27, 0xAE, 0x60));
        add(QStringLiteral("two"), QColor(0x29, 0x80, 0xB9));
    }

    void showContainer()
    {
        container->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(container.get()));
        settle();
    }

    void settle()
    {
        QApplication::processEvents();
        container->layout()->activate();
    }

    // The landing place: the one child that is not an item.
    QWidget* dummy() const
    {
        for (QWidget* child : container->findChildren<QWidget*>(QString(), Qt::FindDirectChildrenOnly))
            if (!qobject_cast<DragableAbstract*>(child))
                return child;
        return nullptr;
    }

    // Runs what the event loop would have run between two of the user's moves. The drag below is driven from one
    // posted event of the drag's own event loop, and inside a posted event the glib event dispatcher's
    // processEvents() leaves alone the events posted before that one began (such as the layout request that shows
    // the landing place when the drag starts) unless something wakes the dispatcher meanwhile: a new post, or X
    // events arriving from the server. On a loaded machine the X server is often too late for that;
    // sendPostedEvents() delivers them every time.
    static void letTheEventLoopRun()
    {
        QApplication::processEvents();
        QApplication::sendPostedEvents();
    }

    // Presses the left button at `from`, moves past the start distance and, from inside the drag's own event loop
    // once it runs, follows the path, runs `during` and releases at `release`; the event loop's work is done before
    // each of these steps, as it would be between a user's moves. True when a drag ran.
    bool drag(QPoint from, std::vector<QPoint> const& path, QPoint release, std::function<void()> during = {})
    {
        QWindow* const window = container->windowHandle();
        bool running = false;
        QWidget* const pressed = container->childAt(from);
        QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
        QTimer::singleShot(0, container.get(), [&] {
            letTheEventLoopRun();
            running = pressed && pressed->isHidden() && dummy();
            for (QPoint const& point : path) {
                QTest::mouseMove(window, point);
                letTheEventLoopRun();
            }
            if (during) {
                during();
                letTheEventLoopRun();
            }
            QTest::mouseRelease(window, Qt::LeftButton, Qt::NoModifier, release);
        });
        // Never hang on a drag that did not end.
        QTimer guard;
        guard.setSingleShot(true);
        QObject::connect(&guard, &QTimer::timeout, [] { QDrag::cancel(); });
        guard.start(10000);
        QTest::mouseMove(window, from + QPoint(0, QApplication::startDragDistance() + 2));
        QApplication::processEvents();
        settle();
        return running;
    }

    std::unique_ptr<RecordingContainer> container;
    std::vector<Item*> items;
};

TEST_F(ContainerTest, NumbersItemsFrom256AndReusesTheFreedTop)
{
    EXPECT_EQ(container->addDragable(nullptr), -1);

    auto* const first = new Item(QStringLiteral("a"), Qt::red);
    auto* const second = new Item(QStringLiteral("b"), Qt::green);
    EXPECT_EQ(container->addDragable(first), 256);
    EXPECT_EQ(container->addDragable(second), 257);
    EXPECT_EQ(first->parentWidget(), container.get());
    EXPECT_EQ(first->enabled, 1) << "a new item may ask for drags at once";

    container->deleteDragable(257);
    EXPECT_EQ(container->addDragable(new Item(QStringLiteral("c"), Qt::blue)), 257);

    // A fixed id is taken as it is and counts for the next automatic one.
    EXPECT_EQ(container->addDragable(new Item(QStringLiteral("fixed"), Qt::gray, ui::tools::WidgetId(7))), 7);
    EXPECT_EQ(container->addDragable(new Item(QStringLiteral("d"), Qt::cyan)), 258);
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 7, 258}));

    container->clear();
    EXPECT_EQ(container->dragableItemCount(), 0);
    EXPECT_EQ(container->addDragable(new Item(QStringLiteral("e"), Qt::magenta)), 256);
}

TEST_F(ContainerTest, StacksVisibleItemsAtFullWidthWithSpacing)
{
    addThree();
    showContainer();
    EXPECT_EQ(container->itemSpacing(), 1);
    EXPECT_EQ(items[0]->geometry(), QRect(0, 0, 200, 40));
    EXPECT_EQ(items[1]->geometry(), QRect(0, 41, 200, 40));
    EXPECT_EQ(items[2]->geometry(), QRect(0, 82, 200, 40));
    EXPECT_EQ(container->sizeHint().height(), 3 * 40 + 2);
    test_support::keepWidgetPicture(*container, QStringLiteral("container_three_items"));

    // A hidden item keeps its place in the order but not in the stack.
    items[1]->hide();
    container->setItemSpacing(4);
    settle();
    EXPECT_EQ(items[2]->geometry(), QRect(0, 44, 200, 40));
    EXPECT_EQ(container->sizeHint().height(), 2 * 40 + 4);
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 258}));
}

TEST_F(ContainerTest, DraggingItemZeroBeforeItemTwoGivesOneZeroTwo)
{
    addThree();
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);

    QRect dummyDuring;
    bool draggedHidden = false;
    int heightDuring = 0;
    // Over the landing place (the dragged item's old slot), then over item one, then onto item two's top.
    bool const ran = drag(QPoint(100, 20), {QPoint(100, 30), QPoint(100, 50), QPoint(100, 85)}, QPoint(100, 85), [&] {
        settle();
        draggedHidden = items[0]->isHidden();
        dummyDuring = dummy() ? dummy()->geometry() : QRect();
        heightDuring = container->sizeHint().height();
        test_support::keepWidgetPicture(*container, QStringLiteral("container_during_drag"));
    });
    ASSERT_TRUE(ran) << "the move past the start distance started no drag";

    EXPECT_TRUE(draggedHidden);
    // Item one moved up into the dragged item's place; the landing place stands before item two.
    EXPECT_EQ(dummyDuring, QRect(0, 41, 200, 40));
    EXPECT_EQ(heightDuring, 3 * 40 + 2) << "the landing place keeps the dragged item's height";

    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{257, 256, 258}));
    ASSERT_EQ(orders.count(), 1);
    EXPECT_EQ(orders.at(0).at(0).value<QVector<int>>(), (QVector<int>{257, 256, 258}));
    ASSERT_EQ(container->hookCalls.size(), 1u);
    EXPECT_EQ(container->hookCalls[0].first, (QVector<int>{256, 257, 258}));

    // The drag is over: the item is back in its new place, asking for drags again, and the landing place is gone.
    EXPECT_FALSE(items[0]->isHidden());
    EXPECT_EQ(items[0]->disabled, 1);
    EXPECT_EQ(items[0]->enabled, 2);
    EXPECT_EQ(dummy(), nullptr);
    EXPECT_EQ(items[1]->geometry().top(), 0);
    EXPECT_EQ(items[0]->geometry().top(), 41);
    EXPECT_EQ(items[2]->geometry().top(), 82);
    test_support::keepWidgetPicture(*container, QStringLiteral("container_after_drop"));
}

TEST_F(ContainerTest, ManualOrderModeOnlyAsksTheOwner)
{
    addThree();
    container->setAutoOrderMode(false);
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);
    QSignalSpy wishes(container.get(), &Container::wantToChangePosition);

    ASSERT_TRUE(drag(QPoint(100, 20), {QPoint(100, 30), QPoint(100, 50), QPoint(100, 85)}, QPoint(100, 85)));

    ASSERT_EQ(wishes.count(), 1);
    EXPECT_EQ(wishes.at(0), (QVariantList{256, 0, 2}));
    EXPECT_EQ(orders.count(), 0);
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 258}));

    // The owner reorders as it sees fit.
    container->setDragableOrder({257, 256});
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{257, 256, 258}));
}

TEST_F(ContainerTest, DroppingTheOnlyItemOnItselfChangesNothing)
{
    add(QStringLiteral("only"), QColor(0x8E, 0x44, 0xAD));
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);
    QSignalSpy wishes(container.get(), &Container::wantToChangePosition);

    ASSERT_TRUE(drag(QPoint(100, 20), {QPoint(100, 25), QPoint(100, 30)}, QPoint(100, 30)));

    EXPECT_EQ(orders.count(), 0);
    EXPECT_EQ(wishes.count(), 0);
    EXPECT_TRUE(container->hookCalls.empty());
    EXPECT_FALSE(items[0]->isHidden());
}

TEST_F(ContainerTest, OwnDragLeavingKeepsTheDummyAndEndsWithoutMove)
{
    addThree();
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);

    bool dummyAfterLeave = false;
    QRect dummyPlaceAfterLeave;
    int itemOneTopAfterLeave = -1;
    ASSERT_TRUE(drag(QPoint(100, 20), {QPoint(100, 50), QPoint(-15, 50)}, QPoint(-15, 50), [&] {
        dummyAfterLeave = dummy() && dummy()->isVisible();
        dummyPlaceAfterLeave = dummy() ? dummy()->geometry() : QRect();
        itemOneTopAfterLeave = items[1]->geometry().top();
    }));

    EXPECT_TRUE(dummyAfterLeave) << "the landing place stays until the drag ends";
    // Where it was: in the dragged item's old slot, which item one still leaves open.
    EXPECT_EQ(dummyPlaceAfterLeave, QRect(0, 0, 200, 40));
    EXPECT_EQ(itemOneTopAfterLeave, 41);
    EXPECT_EQ(orders.count(), 0);
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 258}));
    EXPECT_FALSE(items[0]->isHidden());
    EXPECT_EQ(dummy(), nullptr);
}

TEST_F(ContainerTest, DraggingIsRefusedWhileDisabledButForeignDropsStillArrive)
{
    addThree();
    container->setDragAndDropEnabled(false);
    auto* const model = new TextDropModel;
    container->setDropInsideModel(model);
    showContainer();

    EXPECT_FALSE(drag(QPoint(100, 20), {QPoint(100, 85)}, QPoint(100, 85)));
    EXPECT_FALSE(items[0]->isHidden());
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 258}));

    QMimeData data;
    data.setText(QStringLiteral("clip"));
    QDragEnterEvent enter(QPoint(100, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &enter);
    EXPECT_TRUE(enter.isAccepted());
    QDropEvent drop(QPointF(100, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &drop);
    ASSERT_EQ(model->drops.size(), 1u);
    EXPECT_EQ(model->drops[0].text, QStringLiteral("clip"));
}

TEST_F(ContainerTest, DestroyingTheDraggedItemEndsTheDrag)
{
    addThree();
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);

    QPointer<Item> const dragged = items[0];
    ASSERT_TRUE(drag(QPoint(100, 20), {QPoint(100, 50)}, QPoint(100, 85), [&] { delete dragged.data(); }));

    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{257, 258}));
    EXPECT_EQ(orders.count(), 0);
    EXPECT_EQ(dummy(), nullptr);
    EXPECT_EQ(items[1]->geometry().top(), 0);
}

// The drag data holds the position the item had when the drag began; an item removed above it meanwhile must not
// make the drop move its neighbour instead.
TEST_F(ContainerTest, AnItemRemovedDuringTheDragDoesNotRedirectTheMove)
{
    addThree();
    add(QStringLiteral("three"), QColor(0x8E, 0x44, 0xAD));
    container->resize(200, 180);
    showContainer();

    // Drag "two" (position 2); while it runs "zero" goes away; drop onto "one", now at the top.
    ASSERT_TRUE(drag(QPoint(100, 102), {QPoint(100, 110)}, QPoint(100, 20), [&] {
        container->deleteDragable(256, true);
        settle();
        QTest::mouseMove(container->windowHandle(), QPoint(100, 15));
        QApplication::processEvents();
        QTest::mouseMove(container->windowHandle(), QPoint(100, 20));
        QApplication::processEvents();
    }));

    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{258, 257, 259}));
}

// Data that claims to be the container's own drag but does not name a valid position moves nothing, even while the
// container's own drag runs.
// The owner may delete the container while its drag runs; the drag then ends and nothing is left behind.
TEST_F(ContainerTest, DeletingTheContainerDuringItsDragEndsTheDrag)
{
    addThree();
    showContainer();
    QWindow* const window = container->windowHandle();
    QPoint const from(100, 20);
    bool ran = false;
    QTimer guard;
    guard.setSingleShot(true);
    bool cancelledByGuard = false;
    QObject::connect(&guard, &QTimer::timeout, [&] {
        cancelledByGuard = true;
        QDrag::cancel();
    });
    guard.start(5000);
    QTest::mousePress(window, Qt::LeftButton, Qt::NoModifier, from);
    QTimer::singleShot(0, [&] {
        ran = items[0]->isHidden();
        container.reset();
    });
    // Asked for by the item itself rather than by a mouse move, whose delivery would go on with the window the
    // drag's end has deleted.
    emit items[0]->wantToBeDragged(items[0]);
    QApplication::processEvents();
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(ran) << "no drag ran";
    EXPECT_FALSE(cancelledByGuard) << "the drag outlived its container";
}

TEST_F(ContainerTest, UnreadableOrOutOfRangeDragDataMovesNothing)
{
    addThree();
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);

    struct Case
    {
        char const* what;
        QByteArray bytes;
    };
    std::vector<Case> const cases = {
        {"garbage", QByteArray("\x01\x02", 2)},
        {"a string", indexBytes(QVariant(QStringLiteral("0")))},
        {"beyond the items", indexBytes(QVariant(7))},
        {"negative", indexBytes(QVariant(-1))},
    };
    ASSERT_TRUE(drag(QPoint(100, 20), {QPoint(100, 50)}, QPoint(-15, 50), [&] {
        for (Case const& c : cases) {
            QMimeData data;
            data.setData(indexMimeType, c.bytes);
            QDropEvent drop(QPointF(100, 90), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
            QApplication::sendEvent(container.get(), &drop);
            EXPECT_EQ(orders.count(), 0) << c.what;
        }
    }));
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 258}));
}

TEST_F(ContainerTest, ForeignDropReachesTheModelWithThePositionUnderThePoint)
{
    addThree();
    auto* const model = new TextDropModel;
    container->setDropInsideModel(model);
    showContainer();
    QSignalSpy orders(container.get(), &Container::orderChanged);

    QMimeData data;
    data.setText(QStringLiteral("movie.mp4"));
    QDragEnterEvent enter(QPoint(100, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &enter);
    ASSERT_TRUE(enter.isAccepted());
    EXPECT_EQ(model->dummyWidths, std::vector<int>{200});

    // Over item one: the model's 20-pixel landing place opens before it.
    QDragMoveEvent move(QPoint(100, 50), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &move);
    settle();
    ASSERT_NE(dummy(), nullptr);
    EXPECT_EQ(dummy()->geometry(), QRect(0, 41, 200, 20));
    EXPECT_EQ(items[1]->geometry().top(), 62);
    EXPECT_EQ(container->sizeHint().height(), 3 * 40 + 20 + 3);
    test_support::keepWidgetPicture(*container, QStringLiteral("container_foreign_drag"));

    QDropEvent drop(QPointF(100, 70), Qt::CopyAction | Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &drop);
    settle();
    ASSERT_EQ(model->drops.size(), 1u);
    EXPECT_EQ(model->drops[0].text, QStringLiteral("movie.mp4"));
    EXPECT_EQ(model->drops[0].position, 1);
    EXPECT_EQ(dummy(), nullptr);
    EXPECT_EQ(orders.count(), 0);
    EXPECT_EQ(items[1]->geometry().top(), 41);

    // Below the items there is no item under the point.
    QApplication::sendEvent(container.get(), &enter);
    QDropEvent below(QPointF(100, 135), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &below);
    ASSERT_EQ(model->drops.size(), 2u);
    EXPECT_EQ(model->drops[1].position, -1);
}

TEST_F(ContainerTest, ForeignDragLeavingRemovesTheDummy)
{
    addThree();
    container->setDropInsideModel(new TextDropModel);
    showContainer();

    QMimeData data;
    data.setText(QStringLiteral("clip"));
    QDragEnterEvent enter(QPoint(100, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &enter);
    QDragMoveEvent move(QPoint(100, 50), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(container.get(), &move);
    settle();
    ASSERT_NE(dummy(), nullptr);

    QDragLeaveEvent leave;
    QApplication::sendEvent(container.get(), &leave);
    settle();
    EXPECT_EQ(dummy(), nullptr);
    EXPECT_EQ(items[1]->geometry().top(), 41);
    EXPECT_EQ(container->sizeHint().height(), 3 * 40 + 2);
}

// Who may drop here when no drag of this container runs: the container's own MIME type from elsewhere counts as
// foreign and, like any other data, needs a model that takes it; it never moves an item.
TEST_F(ContainerTest, ForeignDragsNeedAModelThatTakesThem)
{
    struct Case
    {
        char const* what;
        bool withModel;
        bool modelAccepts;
        bool indexData;
        bool accepted;
    };
    std::vector<Case> const cases = {
        {"no model", false, false, false, false},
        {"no model, another container's item", false, false, true, false},
        {"a model that declines", true, false, false, false},
        {"a model that takes it", true, true, false, true},
        {"a model that takes another container's item", true, true, true, true},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        container = std::make_unique<RecordingContainer>();
        items.clear();
        addThree();
        TextDropModel* model = nullptr;
        if (c.withModel) {
            model = new TextDropModel;
            model->accept = c.modelAccepts;
            container->setDropInsideModel(model);
        }
        container->setWindowFlag(Qt::FramelessWindowHint);
        container->move(20, 20);
        container->resize(200, 140);
        showContainer();
        QSignalSpy orders(container.get(), &Container::orderChanged);

        QMimeData data;
        data.setText(QStringLiteral("payload"));
        if (c.indexData)
            data.setData(indexMimeType, indexBytes(QVariant(0)));
        QDragEnterEvent enter(QPoint(100, 90), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(container.get(), &enter);
        EXPECT_EQ(enter.isAccepted(), c.accepted);
        if (!c.accepted)
            continue;
        QDropEvent drop(QPointF(100, 90), Qt::MoveAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(container.get(), &drop);
        ASSERT_EQ(model->drops.size(), 1u);
        EXPECT_EQ(model->drops[0].position, 2);
        EXPECT_EQ(orders.count(), 0);
        EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 257, 258}));
    }
}

TEST_F(ContainerTest, SettingTheOrderPutsTheGivenIdsFirst)
{
    addThree();
    add(QStringLiteral("three"), Qt::darkYellow);
    struct Case
    {
        char const* what;
        QVector<int> given;
        QVector<int> expected;
    };
    std::vector<Case> const cases = {
        {"some ids", {258, 256}, {258, 256, 257, 259}},
        {"all ids", {259, 258, 257, 256}, {259, 258, 257, 256}},
        {"unknown and repeated ids are skipped", {999, 257, 257}, {257, 256, 258, 259}},
        {"nothing keeps the order", {}, {256, 257, 258, 259}},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.what);
        container->setDragableOrder({256, 257, 258, 259});
        QSignalSpy orders(container.get(), &Container::orderChanged);
        container->setDragableOrder(c.given);
        EXPECT_EQ(container->getDragableOrder(), c.expected);
        ASSERT_EQ(orders.count(), 1) << "the order is reported even when nothing moved";
        EXPECT_EQ(orders.at(0).at(0).value<QVector<int>>(), c.expected);
    }
    container->setDragableOrder({259, 256});
    showContainer();
    EXPECT_EQ(items[3]->geometry().top(), 0);
    EXPECT_EQ(items[0]->geometry().top(), 41);
}

TEST_F(ContainerTest, RemovedItemsLeaveTheStack)
{
    addThree();
    showContainer();

    // Kept: still the container's child, but no longer one of its items.
    container->deleteDragable(257, false, true);
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    ASSERT_EQ(items[1]->parentWidget(), container.get());
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256, 258}));
    items[1]->hide();
    settle();
    EXPECT_EQ(items[2]->geometry().top(), 41);

    // Released later, or deleted at once; unknown ids are ignored.
    QPointer<Item> const later = items[0];
    container->deleteDragable(256);
    EXPECT_FALSE(later.isNull());
    QApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(later.isNull());
    QPointer<Item> const now = items[2];
    container->deleteDragable(12345);
    container->deleteDragable(258, true, false);
    EXPECT_TRUE(now.isNull());
    EXPECT_EQ(container->dragableItemCount(), 0);

    // An item deleted by someone else leaves too.
    Item* const other = add(QStringLiteral("other"), Qt::darkGreen);
    Item* const last = add(QStringLiteral("last"), Qt::darkBlue);
    settle();
    delete other;
    settle();
    EXPECT_EQ(container->dragableItemCount(), 1);
    EXPECT_EQ(last->geometry().top(), 0);
}

TEST_F(ContainerTest, ALayoutItemAddedAgainForTheSameWidgetReplacesAndDeletesTheEarlierOne)
{
    Item* const item = add(QStringLiteral("zero"), Qt::red);
    int deletions = 0;
    container->layout()->addItem(new CountingItem(item, &deletions));
    container->layout()->addItem(new CountingItem(item, &deletions));
    EXPECT_EQ(deletions, 1) << "the item replaced is deleted";
    EXPECT_EQ(container->layout()->itemAt(0)->widget(), item);

    // An item without a widget is not kept.
    int spacerDeletions = 0;
    class CountingSpacer : public QSpacerItem
    {
    public:
        explicit CountingSpacer(int* deletions) : QSpacerItem(1, 1), deletions(deletions) {}
        ~CountingSpacer() override { ++*deletions; }
        int* deletions;
    };
    container->layout()->addItem(new CountingSpacer(&spacerDeletions));
    EXPECT_EQ(spacerDeletions, 1);

    container.reset();
    EXPECT_EQ(deletions, 2) << "the last one goes with the container";
}

// An item moved to another parent leaves the layout but keeps its entry; removing an item after it must still
// free that item's layout item at once.
TEST_F(ContainerTest, RemovingAnItemFreesItsLayoutItemWhenAnEarlierItemLeftTheLayout)
{
    Item* const moved = add(QStringLiteral("zero"), Qt::red);
    Item* const removed = add(QStringLiteral("one"), Qt::green);
    int deletions = 0;
    container->layout()->addItem(new CountingItem(removed, &deletions));
    ASSERT_EQ(deletions, 0);

    QWidget elsewhere;
    moved->setParent(&elsewhere);
    container->deleteDragable(257, true);
    EXPECT_EQ(deletions, 1);
    EXPECT_EQ(container->getDragableOrder(), (QVector<int>{256}));
}

TEST_F(ContainerTest, ReplacingTheModelDeletesTheOldOne)
{
    bool firstDeleted = false;
    bool secondDeleted = false;
    container->setDropInsideModel(new TextDropModel(&firstDeleted));
    container->setDropInsideModel(new TextDropModel(&secondDeleted));
    EXPECT_TRUE(firstDeleted);
    EXPECT_FALSE(secondDeleted);
    container.reset();
    EXPECT_TRUE(secondDeleted);
}

} // namespace
