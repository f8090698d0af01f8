#include "libcore/misc/colors.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/support/eventually.h"
#include "tests/support/test_main.h"
#include "tests/ui/menu_entries.h"
#include "tests/ui/tools/presets/items/playlist_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/common/source_menu/source_menu.h"
#include "ui/containers/drag_and_drop/container.h"
#include "ui/controls/base_button.h"
#include "ui/controls/menu/menu.h"
#include "ui/tools/presets/video_layer_item.h"
#include "ui/tools/presets/video_object_item.h"
#include "tests/support/ui_services.h"

#include <QDataStream>
#include <QDrag>
#include <QElapsedTimer>
#include <QMenu>
#include <QMimeData>
#include <QPointer>
#include <QTimer>

VZ_USE_TEST_MAIN(interface_application);

namespace items_test {

namespace {

QString n(int value)
{
    return QString::number(value);
}

// A widget of another program's kind that starts a drag with the container's MIME type when pressed and moved.
class ForeignDragSource : public QWidget
{
protected:
    void mousePressEvent(QMouseEvent* event) override { pressedAt = event->pos(); }
    void mouseMoveEvent(QMouseEvent* event) override
    {
        if (pressedAt.isNull() || (event->pos() - pressedAt).manhattanLength() < 10)
            return;
        pressedAt = QPoint();
        auto* const drag = new QDrag(this);
        auto* const data = new QMimeData;
        QByteArray bytes;
        QDataStream stream(&bytes, QIODevice::WriteOnly);
        stream << QVariant(0);
        data->setData(QStringLiteral("application/x-dragable_widget_index"), bytes);
        drag->setMimeData(data);
        drag->exec(Qt::MoveAction);
    }

private:
    QPoint pressedAt;
};

} // namespace

// Real pointer and keys on an X display of the test's own: xdotool is another client of the display.
class ItemsX11Test : public PlaylistTest
{
protected:
    // Press at `from`, move in small steps past the start distance, rest at `to`, release.
    void pointerDrag(QPoint from, QPoint to)
    {
        QStringList arguments{"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1"};
        int const steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QPoint const p = from + (to - from) * i / steps + QPoint(i == 1 ? 15 : 0, 0);
            arguments << "mousemove" << n(p.x()) << n(p.y()) << "sleep"
                      << "0.04";
        }
        arguments << "mousemove" << n(to.x() + 1) << n(to.y()) << "sleep"
                  << "0.2"
                  << "mousemove" << n(to.x()) << n(to.y()) << "sleep"
                  << "0.05"
                  << "mouseup"
                  << "1";
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(arguments));
        settle();
        QTest::qWait(200);
        settle();
    }

    void clickAt(QPoint global)
    {
        ASSERT_TRUE(
            test_support::runXdotool({"mousemove", n(global.x()), n(global.y()), "sleep", "0.1", "click", "1"}));
    }

    static QPoint middleOf(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }
    // The gap just above the row (its top edge), in screen points.
    static QPoint topOf(QWidget* widget) { return widget->mapToGlobal(QPoint(widget->width() / 2, 3)); }
    static QPoint bottomOf(QWidget* widget)
    {
        return widget->mapToGlobal(QPoint(widget->width() / 2, widget->height() - 3));
    }

    // The real pointer onto the entry and a click. The press makes the entry the menu's current one, so the click
    // takes it, or opens its sub-menu, whatever the menu made of the motion.
    static bool clickEntry(QMenu* menu, QString const& text)
    {
        QAction* const action = menu ? test_support::menuEntry(menu, text) : nullptr;
        EXPECT_NE(action, nullptr) << text.toStdString();
        if (!action)
            return false;
        QPoint const at = menu->mapToGlobal(menu->actionGeometry(action).center());
        return test_support::runXdotool({"mousemove", n(at.x()), n(at.y()), "sleep", "0.15", "click", "1"});
    }

    // Opens the add menu with a real click, then picks the colour in "Color Source" with the pointer; the step
    // runs from inside the menu's own loop once the menu shows.
    void addColourThroughTheMenu(VideoPlaylist* view, int colourIndex)
    {
        QString const colourName = core::misc::embedColors().at(colourIndex).second;
        bool picked = false;
        QPointer<QMenu> menu;
        QPointer<QMenu> colours;
        // A pick that went wrong must not leave the modal menu open, or the click that opened it never returns.
        // The guard starts when the step ends, lives no longer than this pick and closes this pick's windows only:
        // one left over from an earlier pick would close the next pick's menu under the pointer.
        QTimer guard;
        guard.setSingleShot(true);
        guard.setInterval(3000);
        QObject::connect(&guard, &QTimer::timeout, [&] {
            for (QMenu* const window : {colours.data(), menu.data()})
                if (window && window->isVisible())
                    window->close();
        });
        QTimer poll;
        poll.setInterval(20);
        QElapsedTimer started;
        started.start();
        QObject::connect(&poll, &QTimer::timeout, [&] {
            menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
            if (!menu || !menu->isVisible()) {
                if (started.elapsed() > 5000) {
                    ADD_FAILURE() << "no menu opened";
                    poll.stop();
                }
                return;
            }
            poll.stop();
            struct ArmOnExit
            {
                QTimer& timer;
                ~ArmOnExit() { timer.start(); }
            } const arm{guard};
            QTest::qWait(50);
            QAction* const entry = test_support::menuEntry(menu, QStringLiteral("Color Source"));
            colours = entry ? qobject_cast<QMenu*>(entry->menu()) : nullptr;
            ASSERT_NE(colours, nullptr) << "no \"Color Source\" sub-menu";
            clickEntry(menu, QStringLiteral("Color Source"));
            ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return colours && colours->isVisible(); }, 1500))
                << "the colours did not open";
            picked = clickEntry(colours, colourName);
        });
        // The pointer leaves the spot of the last pick before it goes to the button, as a hand does.
        ASSERT_TRUE(test_support::runXdotool({"mousemove", "5", "5", "sleep", "0.2"}));
        auto* const add = named<QWidget>(view, "playlistAddSource");
        ASSERT_NE(add, nullptr);
        poll.start();
        clickAt(middleOf(add));
        EXPECT_TRUE(
            test_support::eventuallyRunningEvents([&] { return picked && !QApplication::activePopupWidget(); }, 8000));
        settle();
    }
};

// Dragging a row by the real pointer moves its item in the playlist, and the rows follow the playlist's order.
// Dropped in the gap before itself nothing is asked of the playlist; in the gap after itself it is moved to where
// it already is. A drop from elsewhere is refused.
TEST_F(ItemsX11Test, PlaylistRowsReorderByRealDrags)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    std::vector<int> const ids = pushColours(player, 4);
    VideoPlaylist* const view = viewOf(layer);
    relayout(view);
    QSignalSpy moved(player.playlist().data(), &core::video::player::PlayList::itemMoved);

    pointerDrag(middleOf(rowOf(view, ids[0])), bottomOf(rowOf(view, ids[2])));
    ASSERT_EQ(moved.count(), 1);
    std::vector<int> const once{ids[1], ids[2], ids[0], ids[3]};
    EXPECT_EQ(player.playlist()->orderedIdentifiers(), once);
    relayout(view);
    EXPECT_EQ(rowIds(view), once);

    // Into its own gaps: the order stays.
    moved.clear();
    pointerDrag(middleOf(rowOf(view, ids[2])), topOf(rowOf(view, ids[2])));
    EXPECT_EQ(player.playlist()->orderedIdentifiers(), once);
    pointerDrag(middleOf(rowOf(view, ids[2])), bottomOf(rowOf(view, ids[2])));
    EXPECT_EQ(player.playlist()->orderedIdentifiers(), once);
    relayout(view);
    EXPECT_EQ(rowIds(view), once);
    EXPECT_LE(moved.count(), 1);

    // To the top.
    pointerDrag(middleOf(rowOf(view, ids[3])), topOf(rowOf(view, ids[1])));
    std::vector<int> const twice{ids[3], ids[1], ids[2], ids[0]};
    EXPECT_EQ(player.playlist()->orderedIdentifiers(), twice);
    relayout(view);
    EXPECT_EQ(rowIds(view), twice);

    // A drag from another widget with the same format is refused.
    auto source = std::make_unique<ForeignDragSource>();
    source->resize(120, 40);
    source->move(view->mapToGlobal(QPoint(view->width() + 40, 0)));
    source->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(source.get()));
    moved.clear();
    pointerDrag(middleOf(source.get()), middleOf(rowOf(view, ids[1])));
    EXPECT_EQ(moved.count(), 0);
    EXPECT_EQ(player.playlist()->orderedIdentifiers(), twice);
}

// "Add Source" appends what the menu gives after the items already there and starts playback.
TEST_F(ItemsX11Test, AddSourceAppendsThroughTheRealMenu)
{
    LayerPtr const layer = newLayer();
    core::video::player::Player& player = *layer->player();
    std::vector<int> const before = pushColours(player, 2);
    player.pause();
    VideoPlaylist* const view = viewOf(layer);
    QSignalSpy counted(view, &VideoPlaylist::countChanged);
    int const picks = 3;
    for (int colour = 0; colour < picks; ++colour) {
        relayout(view);
        addColourThroughTheMenu(view, colour + 1);
        EXPECT_EQ(player.playlist()->count(), 3 + colour)
            << core::misc::embedColors().at(colour + 1).second.toStdString();
    }
    std::vector<int> const after = player.playlist()->orderedIdentifiers();
    ASSERT_EQ(after.size(), std::size_t(2 + picks));
    EXPECT_TRUE(std::equal(before.begin(), before.end(), after.begin())) << "the earlier items stay first";
    for (int colour = 0; colour < picks; ++colour) {
        auto const blank = player.playlist()->item(after[std::size_t(2 + colour)]).dynamicCast<info::BlankInfo>();
        ASSERT_TRUE(blank);
        EXPECT_EQ(blank->color(), core::misc::embedColors().at(colour + 1).first);
    }
    EXPECT_FALSE(player.isPaused());
    EXPECT_EQ(counted.count(), picks);
    relayout(view);
    EXPECT_EQ(rowIds(view), after);
}

// The layer row in a drag-and-drop container moves by a real drag of its body while its drag wish is set; the
// keys of a focused body click it.
TEST_F(ItemsX11Test, LayerAndObjectRowsDragWithinTheirContainer)
{
    auto host = std::make_unique<ui::containers::drag_and_drop::Container>();
    host->setAutoOrderMode(false);
    std::vector<ui::tools::presets::VideoLayerItem*> items;
    std::vector<int> slotIds;
    for (int i = 0; i < 3; ++i) {
        auto* const item = new ui::tools::presets::VideoLayerItem(&root->facades, test_support::uiServices());
        item->setScene(box->id());
        item->setLayer(layerIdOf(newLayer()));
        items.push_back(item);
        slotIds.push_back(host->addDragable(item));
    }
    auto* const object = new ui::tools::presets::VideoObjectItem(&root->facades);
    object->setScene(box->id());
    object->setObject(objectIdOf(createObject(core::video::IObjectItem::Type::Time)));
    int const objectSlot = host->addDragable(object);
    ui::containers::drag_and_drop::Container* const container = showAlone(std::move(host), 420);
    container->resize(420, container->sizeHint().height());
    settle();
    QTest::qWait(200);
    settle();
    QSignalSpy wishes(container, &ui::containers::drag_and_drop::Container::wantToChangePosition);

    pointerDrag(items[0]->mapToGlobal(QPoint(6, 8)), bottomOf(items[1]));
    ASSERT_EQ(wishes.count(), 1);
    EXPECT_EQ(wishes.at(0).at(0).toInt(), slotIds[0]);
    EXPECT_EQ(wishes.at(0).at(1).toInt(), 0);
    EXPECT_EQ(wishes.at(0).at(2).toInt(), 2);

    pointerDrag(object->mapToGlobal(QPoint(6, 8)), topOf(items[0]));
    ASSERT_EQ(wishes.count(), 2);
    EXPECT_EQ(wishes.at(1).at(0).toInt(), objectSlot);
    EXPECT_EQ(wishes.at(1).at(2).toInt(), 0);

    // Without the wish the press stays in the body: a click, no drag.
    QSignalSpy clicked(items[2], &ui::tools::presets::VideoLayerItem::clicked);
    items[2]->disableDragWish();
    pointerDrag(items[2]->mapToGlobal(QPoint(6, 8)), topOf(items[0]));
    EXPECT_EQ(wishes.count(), 2);
    items[2]->enableDragWish();

    // The body took the focus with that press; real keys click it.
    clicked.clear();
    clickAt(items[2]->mapToGlobal(QPoint(6, 8)));
    ASSERT_EQ(clicked.count(), 1);
    ASSERT_TRUE(test_support::pressKeys({"Return", "space"}));
    EXPECT_EQ(clicked.count(), 3);
}

} // namespace items_test
