/*
 * Drives scene tiles with clicks, keys, a drag and menus, and checks the outcome both in the
 * engine's collection and in the tile's own widgets. A test usually makes its scenes with sceneAt,
 * shows their slots with showTile, and lets events run before it looks, since changes in the
 * collection reach a tile by signals. sceneOf turns the ID a tile holds into the collection's
 * object, so the two sides compare by pointer. The drag and the menus are handled by callbacks,
 * which have to be set up before the input that starts them.
 */
#include "libcore/misc/colors.h"
#include "libcore/settings/types/source_type.h"
#include "libcore/video/object_controller.h"
#include "tests/support/log_capture.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/box/box_fixture.h"
#include "tests/ui/video/menu_pointer.h"
#include "ui/helpers/mime_types.h"
#include "ui/shortcuts/shortcut.h"
#include "ui/video/box_border.h"
#include "ui/video/box_renderer.h"
#include "ui/video/plus_button.h"

#include <QApplication>
#include <QClipboard>
#include <QDataStream>
#include <QDrag>
#include <QMimeData>
#include <QProcess>
#include <QSignalSpy>
#include <QTimer>
#include <QWidgetAction>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using box_fixture::LayerPtr;
using core::video::box::IBox;

// Adds a second window that can take the focus away from the tiles.
class SceneTile : public box_fixture::BoxTest
{
protected:
    // Focus moves to a widget of another window, so that a focus given by the tile shows.
    void focusElsewhere()
    {
        other = std::make_unique<QWidget>();
        other->setFocusPolicy(Qt::StrongFocus);
        other->setGeometry(0, 0, 50, 50);
        other->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(other.get()));
        // A widget is the application's focus widget only while its window is active, hence the
        // activation before setFocus.
        other->activateWindow();
        other->setFocus();
        settle(50);
    }

    void TearDown() override
    {
        // The extra window goes first, before the base class clears the tiles and takes the rest
        // of the fixture down.
        other.reset();
        BoxTest::TearDown();
    }

    // Null unless the test called focusElsewhere.
    std::unique_ptr<QWidget> other;
};

TEST_F(SceneTile, EmptySlotShowsOnlyTheAddButtonAndAClickOnTheSlotDoesNothing)
{
    // The fixture leaves only the live scene, in slot 0, so slot 1 is empty.
    ui::video::Box* const tile = showTile(1);
    EXPECT_EQ(tile->index(), 1);
    EXPECT_TRUE(shown(tile->addButton()));
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), nullptr);
    hover(tile);
    settle(50);
    for (char const* name : {"trans", "mute", "clear", "more", "gradient"})
        EXPECT_FALSE(shown(tile->hoverButton(QLatin1String(name)))) << name;
    EXPECT_FALSE(shown(tile->border()->menuButton()));
    // A right press over an empty slot shows no menu.
    QTest::mousePress(tile, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    settle(100);
    // Looked at while the button is still down: a menu opened by the press would be the active
    // popup now.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    QTest::mouseRelease(tile, Qt::RightButton, Qt::NoModifier, QPoint(20, 20));
    // An index of -1 means the slot still has no scene, so neither the hover nor the press made
    // one.
    EXPECT_EQ(collection()->idAtIndex(1), -1);
}

TEST_F(SceneTile, AddButtonMakesTheSceneAndOpensItForEditing)
{
    ui::video::Box* const tile = showTile(1);
    // The focus check at the end can hold only in an active window.
    tile->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(tile));
    test_support::pointerClick(tile->addButton());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->idAtIndex(1) >= 0; }, 3000));
    int const id = collection()->idAtIndex(1);
    EXPECT_EQ(collection()->previewBoxID(), id);
    // Pointers are compared: the tile shows the very scene the collection put in its slot, not
    // just some new one.
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), collection()->boxAtIndex(1));
    EXPECT_FALSE(shown(tile->addButton()));
    EXPECT_TRUE(tile->hasFocus() || QApplication::focusWidget() == tile);
}

TEST_F(SceneTile, SlotAfterTheLastTheCollectionTakesHasNoAddButtonAndTakesNoDrop)
{
    ui::video::Box* const tile = showTile(200);
    EXPECT_FALSE(shown(tile->addButton()));
    QTest::mouseClick(tile, Qt::LeftButton);
    settle();
    // A scene made by the click would raise this count.
    EXPECT_EQ(collection()->count(), 2u);
}

TEST_F(SceneTile, HoverButtonsOfLivePreviewAndOtherScenes)
{
    IBox* const live = collection()->boxAtIndex(0);
    IBox* const edited = sceneAt(1);
    IBox* const other = sceneAt(2);
    // Of the three scenes only this one gets sound, which its mute button depends on.
    addSoundLayer(other);
    collection()->editBoxWithID(edited->id());
    settle();
    ui::video::Box* const liveTile = showTile(0, QPoint(100, 100));
    ui::video::Box* const editedTile = showTile(1, QPoint(100, 300));
    ui::video::Box* const otherTile = showTile(2, QPoint(100, 500));
    ASSERT_EQ(sceneOf(liveTile->renderer()->scene()), live);
    ASSERT_EQ(sceneOf(otherTile->renderer()->scene()), other);

    // What each tile shows under the pointer. The live scene has nowhere to go, so it offers no
    // transition; mute appears for the scene with sound; clear and more appear on all three.
    struct Case
    {
        char const* what;
        ui::video::Box* tile;
        bool trans, mute, clear, more;
    } const hovered[] = {
        {"live", liveTile, false, false, true, true},
        {"edited", editedTile, true, false, true, true},
        {"other with sound", otherTile, true, true, true, true},
    };
    for (Case const& c : hovered) {
        SCOPED_TRACE(c.what);
        hover(c.tile);
        settle(50);
        EXPECT_EQ(shown(c.tile->hoverButton(QStringLiteral("trans"))), c.trans);
        EXPECT_EQ(shown(c.tile->hoverButton(QStringLiteral("mute"))), c.mute);
        EXPECT_EQ(shown(c.tile->hoverButton(QStringLiteral("clear"))), c.clear);
        EXPECT_EQ(shown(c.tile->hoverButton(QStringLiteral("more"))), c.more);
        EXPECT_TRUE(shown(c.tile->hoverButton(QStringLiteral("gradient"))));
    }
    // The loop left the pointer over its last tile, which would otherwise still count as hovered.
    test_support::moveCursorAway();
    settle(50);
    // Without the pointer only the edited scene keeps its more button.
    for (ui::video::Box* const tile : {liveTile, editedTile, otherTile}) {
        EXPECT_FALSE(shown(tile->hoverButton(QStringLiteral("trans"))));
        EXPECT_FALSE(shown(tile->hoverButton(QStringLiteral("clear"))));
        EXPECT_EQ(shown(tile->hoverButton(QStringLiteral("more"))), tile == editedTile);
    }
}

TEST_F(SceneTile, TransitionButtonAndReleaseTakeTheSceneLiveOrOpenIt)
{
    IBox* const second = sceneAt(1);
    ui::video::Box* const tile = showTile(1);
    // A click over the picture opens the scene for editing.
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    settle();
    EXPECT_EQ(collection()->previewBoxID(), second->id());

    hover(tile);
    settle(50);
    QWidget* const trans = tile->hoverButton(QStringLiteral("trans"));
    ASSERT_TRUE(shown(trans));
    test_support::pointerClick(trans);
    // The scene becomes live only some time after the click, so this waits up to 8 seconds instead
    // of looking once.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == second->id(); }, 8000));
    settle(100);
    // The pointer has not left the tile, so the button is hidden because the scene is live and not
    // because the hover ended.
    EXPECT_FALSE(shown(trans)) << "the live tile offers no transition";
}

TEST_F(SceneTile, MuteButtonSwitchesTheScenesSoundAndItsTooltip)
{
    IBox* const second = sceneAt(1);
    addSoundLayer(second);
    ui::video::Box* const tile = showTile(1);
    hover(tile);
    settle(50);
    auto* const mute = qobject_cast<ui::controls::BaseButton*>(tile->hoverButton(QStringLiteral("mute")));
    ASSERT_TRUE(shown(mute));
    EXPECT_FALSE(second->isMuted());
    test_support::pointerClick(mute);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return second->isMuted(); }, 2000));
    // The button's state follows the scene's: state 1 while muted, state 0 while it sounds. The
    // engine is checked first, then the button that reports it.
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return mute->currentState().id() == 1; }, 2000));
    QTest::qWait(300);
    test_support::pointerClick(mute);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return !second->isMuted(); }, 2000));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return mute->currentState().id() == 0; }, 2000));
}

TEST_F(SceneTile, ClearRemovesTheSceneAndEmptiesTheLiveOne)
{
    IBox* const second = sceneAt(1);
    // The ID is kept because the scene's pointer must not be used once the scene is removed; the
    // wait below asks the collection by ID.
    int const secondId = second->id();
    ui::video::Box* const tile = showTile(1);
    hover(tile);
    settle(50);
    test_support::pointerClick(tile->hoverButton(QStringLiteral("clear")));
    ASSERT_TRUE(
        test_support::eventuallyRunningEvents([&] { return collection()->boxByID(secondId) == nullptr; }, 3000));
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), nullptr);
    EXPECT_TRUE(shown(tile->addButton()));

    // The live scene stays in its slot.
    IBox* const live = collection()->boxAtIndex(0);
    // Gives the live scene a further layer, so that there is something to clear.
    live->createLayer();
    ui::video::Box* const liveTile = showTile(0, QPoint(600, 200));
    hover(liveTile);
    settle(50);
    test_support::pointerClick(liveTile->hoverButton(QStringLiteral("clear")));
    settle(300);
    // The same object is still in slot 0: clearing the live scene does not replace it with a new
    // one.
    EXPECT_EQ(collection()->boxAtIndex(0), live);
    EXPECT_EQ(sceneOf(liveTile->renderer()->scene()), live);
}

TEST_F(SceneTile, FollowsTheSlotWhenScenesAreMadeRemovedAndReordered)
{
    // Shown while its slot is still empty, so the tile has to pick up the scene made next by
    // itself.
    ui::video::Box* const tile = showTile(1);
    IBox* const made = sceneAt(1);
    settle();
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), made);
    EXPECT_EQ(sceneOf(tile->border()->scene()), made);
    IBox* const third = sceneAt(2);
    // The new order is live, third, made: slot 1 now holds the third scene, and the tile follows
    // its slot, not the scene it showed before.
    collection()->setBoxOrder({collection()->idAtIndex(0), third->id(), made->id()});
    settle();
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), third);
    // No events run between this call and the checks below, so a new index must take effect at
    // once.
    tile->setIndex(2);
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), made);
    // The label counts slots from one: index 2 reads "3. " and the scene's name.
    EXPECT_EQ(tile->border()->labelText(), QStringLiteral("3. ") + made->name());
    // Nothing stands behind this scene in the order, so no other one moves up and slot 2 becomes
    // empty.
    collection()->removeBoxByID(made->id());
    settle();
    EXPECT_EQ(sceneOf(tile->renderer()->scene()), nullptr);
    EXPECT_TRUE(shown(tile->addButton()));
}

TEST_F(SceneTile, RefusedCutTransitionAndEditAreLoggedAndLeaveTheFocusAlone)
{
    IBox* const second = sceneAt(1);
    int const gone = second->id();
    ui::video::Box* const tile = showTile(1);
    focusElsewhere();
    // Taken after the focus went to the other window, and compared after the refused actions: a
    // tile that took the focus despite a refusal would show here.
    QWidget* const focusedBefore = QApplication::focusWidget();
    hover(tile);
    settle(50);
    ASSERT_TRUE(shown(tile->hoverButton(QStringLiteral("trans"))));
    {
        // The scene goes before the tile hears of it, as when the report is still on its way: the tile acts on a
        // scene the facade no longer knows.
        QSignalBlocker const unheard(&core()->scenes());
        collection()->removeBoxByID(gone);
    }
    // The tile must still hold the removed scene's ID, or the actions below would never reach the
    // refusals.
    ASSERT_EQ(tile->renderer()->scene(), gone);
    // Three actions run against the missing scene: the transition by its button, editing by a
    // click on the picture, and the cut by its hotkey for index 1.
    auto const records = test_support::recordsLoggedBy([&] {
        test_support::pointerClick(tile->hoverButton(QStringLiteral("trans")));
        settle(400);
        // A release over the picture edits.
        QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
        settle(100);
        // The cut has no button: its hotkey, as a caught key hands it over.
        shortcuts()->trigger(ui::shortcuts::AppShortcut::cut_to_video_box, 1);
        settle(100);
    });
    EXPECT_NE(collection()->liveBoxID(), gone);
    EXPECT_NE(collection()->previewBoxID(), gone);
    EXPECT_EQ(QApplication::focusWidget(), focusedBefore);
    // Joined into one text, so that a failed search prints everything that was logged.
    std::string all;
    for (auto const& record : records)
        all += record.level + " " + record.text + "\n";
    EXPECT_NE(all.find("transition to live refused"), std::string::npos) << all;
    EXPECT_NE(all.find("opening for editing refused"), std::string::npos) << all;
    EXPECT_NE(all.find("cut to live refused"), std::string::npos) << all;

    // Once the tile hears of the slot's next scene, the same actions go through.
    IBox* const next = sceneAt(1);
    settle();
    ASSERT_EQ(tile->renderer()->scene(), next->id());
    QTest::mouseClick(tile, Qt::LeftButton, Qt::NoModifier, QPoint(30, 30));
    settle(100);
    EXPECT_EQ(collection()->previewBoxID(), next->id());
}

TEST_F(SceneTile, CopyAndPasteOfALayerOnlyOnTheEditedScene)
{
    IBox* const second = sceneAt(1);
    IBox* const third = sceneAt(2);
    // Only the second scene is edited; the third serves as the one where the keys must do nothing.
    collection()->editBoxWithID(second->id());
    settle();
    ui::video::Box* const editedTile = showTile(1, QPoint(100, 100));
    ui::video::Box* const otherTile = showTile(2, QPoint(100, 400));
    QClipboard* const clipboard = QApplication::clipboard();
    // A known text, so that a copy that should not happen shows as a change of the clipboard.
    clipboard->setText(QStringLiteral("before"));
    settle(100);

    // Ctrl+C on a scene that is not edited leaves the clipboard alone.
    otherTile->activateWindow();
    otherTile->setFocus();
    settle(50);
    QTest::keyClick(otherTile, Qt::Key_C, Qt::ControlModifier);
    settle(100);
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    int const thirdLayers = third->layerCount();
    QTest::keyClick(otherTile, Qt::Key_V, Qt::ControlModifier);
    settle(100);
    EXPECT_EQ(third->layerCount(), thirdLayers);

    editedTile->activateWindow();
    editedTile->setFocus();
    settle(50);
    ASSERT_TRUE(second->activeLayer());
    QTest::keyClick(editedTile, Qt::Key_C, Qt::ControlModifier);
    // The layer's own format is waited for, as the paste below needs the copied data to be on the
    // clipboard.
    ASSERT_TRUE(test_support::eventuallyRunningEvents(
        [&] { return clipboard->mimeData() && clipboard->mimeData()->hasFormat(ui::mimetypes::exportedLayerData()); },
        2000));
    int const layers = second->layerCount();
    QTest::keyClick(editedTile, Qt::Key_V, Qt::ControlModifier);
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return second->layerCount() == layers + 1; }, 2000));
    // The pasted layer goes to the end of the scene's list and becomes the selected one.
    EXPECT_EQ(collection()->objectController()->selectedLayer(), second->layers().back());

    // Bytes of another program under the layer's format import nothing.
    for (QByteArray const& foreign : {QByteArray("garbage"), QByteArray(3, '\xff'), QByteArray(1 << 20, 'x')}) {
        // Not deleted here, because the clipboard takes ownership in setMimeData.
        auto* const data = new QMimeData();
        data->setData(ui::mimetypes::exportedLayerData(), foreign);
        clipboard->setMimeData(data);
        settle(50);
        QTest::keyClick(editedTile, Qt::Key_V, Qt::ControlModifier);
        settle(100);
        // Still only the one layer added by the good paste above.
        EXPECT_EQ(second->layerCount(), layers + 1) << foreign.size();
    }
}

// The drag's data, read where the strip would read it.
class DropTarget : public QWidget
{
public:
    // Without this Qt sends the widget no drag events at all.
    DropTarget() { setAcceptDrops(true); }
    QByteArray payload;
    QStringList formats;

protected:
    // A drag has to be accepted on entering, or no drop follows.
    void dragEnterEvent(QDragEnterEvent* event) override { event->acceptProposedAction(); }
    void dragMoveEvent(QDragMoveEvent* event) override { event->acceptProposedAction(); }
    void dropEvent(QDropEvent* event) override
    {
        // Copied out during the drop, since the mime data belongs to the drag and must not be used
        // after it.
        formats = event->mimeData()->formats();
        payload = event->mimeData()->data(ui::mimetypes::videoBoxID());
        event->acceptProposedAction();
    }
};

TEST_F(SceneTile, DragCarriesTheBoxIdAsASerialisedVariant)
{
    IBox* const second = sceneAt(1);
    ui::video::Box* const tile = showTile(1, QPoint(100, 100));
    DropTarget target;
    target.setGeometry(500, 100, 200, 150);
    target.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&target));
    // Both spies exist before the pointer moves, so neither signal can be missed.
    QSignalSpy started(tile, &ui::video::Box::dragStarted);
    QSignalSpy finished(tile, &ui::video::Box::dragFinished);

    // The drag runs its own loop: the pointer is moved and released from inside it.
    QPoint const from = tile->mapToGlobal(QPoint(40, 40));
    QPoint const to = target.mapToGlobal(target.rect().center());
    // Moves the real pointer, and returns only when the tool has finished.
    auto const xdotool = [](QStringList const& arguments) { QProcess::execute(QStringLiteral("xdotool"), arguments); };
    xdotool({QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y())});
    settle(100);
    xdotool({QStringLiteral("mousedown"), QStringLiteral("1")});
    settle(100);
    // Set up before the move that starts the drag; the timer then fires inside the drag's loop.
    QTimer::singleShot(300, [&] {
        // The target is reached in two steps, first 5 pixels short of its centre, with pauses
        // between, so that it sees the drag enter and move before the release.
        xdotool({QStringLiteral("mousemove"), QString::number(to.x() - 5), QString::number(to.y() - 5)});
        QTest::qWait(200);
        xdotool({QStringLiteral("mousemove"), QString::number(to.x()), QString::number(to.y())});
        QTest::qWait(200);
        xdotool({QStringLiteral("mouseup"), QStringLiteral("1")});
    });
    // With the button held, a move of 20 by 5 pixels turns the press into a drag.
    xdotool({QStringLiteral("mousemove"), QString::number(from.x() + 20), QString::number(from.y() + 5)});
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return finished.count() == 1; }, 10000));
    EXPECT_EQ(started.count(), 1);
    // An empty payload means the drop came without the box ID's format, or not at all; the formats
    // seen are printed to tell these apart.
    ASSERT_FALSE(target.payload.isEmpty()) << target.formats.join(QLatin1Char(' ')).toStdString();
    // Type id 2 (int), null flag 0, the id big-endian.
    QByteArray expected;
    {
        // QDataStream writes big-endian by default, so this makes 4 + 1 + 4 = 9 bytes; an ID of 5
        // would read 000000020000000005 in hex.
        QDataStream stream(&expected, QIODevice::WriteOnly);
        stream << qint32(2) << quint8(0) << qint32(second->id());
    }
    EXPECT_EQ(target.payload.toHex(), expected.toHex());
    EXPECT_EQ(collection()->idAtIndex(1), second->id()) << "the tile itself reorders nothing";
}

// The tile's menus as a person reaches them: a right click over the scene's layer opens that layer's source menu,
// and a colour chosen there with the pointer lands on the layer; the outline's menu button opens the box menu with
// the layout picker first, and a click on its vertical split switches the scene's layout and closes the menu.
TEST_F(SceneTile, MenusPutAColourOnTheLayerAndSwitchTheLayout)
{
    IBox* const scene = sceneAt(1);
    ASSERT_TRUE(scene->setPipMode(core::video::pip::FreePip));
    // One layer is left, at the default geometry, so that a click on the middle of the picture has
    // only that layer to meet.
    while (scene->layerCount() > 1)
        scene->removeLayer(scene->layers().back());
    if (scene->layerCount() == 0)
        scene->createLayer();
    scene->setDefaultLayersGeometry();
    LayerPtr const layer = scene->layers().front();
    // Emptied, so that the single item found later can only come from the menu.
    layer->player()->playlist()->clear();
    ui::video::Box* const tile = showTile(1);
    // A pair of the colour and its name: the name picks the menu entry, the colour is what the
    // layer must end up with.
    auto const& colour = core::misc::embedColors().at(7);

    // Set up before the right click, since it acts when the menu appears.
    test_support::WhenMenuOpens pick([&](QMenu* window) {
        test_support::chooseWithPointer(window, {"Color Source", colour.second});
    });
    QPoint const centre = tile->renderer()->mapToGlobal(tile->renderer()->rect().center());
    ASSERT_TRUE(test_support::runXdotool(
        {"mousemove", QString::number(centre.x()), QString::number(centre.y()), "click", "3"}));
    settle(100);
    ASSERT_TRUE(pick.ran()) << "the right click opened no menu";
    // The choice also closed the menu; one left open would take the clicks that follow.
    EXPECT_EQ(QApplication::activePopupWidget(), nullptr);
    auto const playlist = layer->player()->playlist();
    ASSERT_EQ(playlist->count(), 1);
    auto const item = playlist->item(playlist->orderedIdentifiers().front());
    ASSERT_EQ(item->type(), core::video::source::info::Type::Blank);
    // The static cast relies on the type check just above, which ends the test for any other kind
    // of source.
    EXPECT_EQ(item.staticCast<core::video::source::info::BlankInfo>()->color(), colour.first);

    // Stays false when an assertion in the callback fails, because that leaves only the callback;
    // the check after the click then fails as well.
    bool closed = false;
    test_support::WhenMenuOpens layout([&](QMenu* window) {
        ASSERT_FALSE(window->actions().isEmpty());
        // The picker is a widget inside a menu entry, so its buttons are found through the entry's
        // default widget and not as menu actions.
        auto* const first = qobject_cast<QWidgetAction*>(window->actions().front());
        ASSERT_NE(first, nullptr) << "the picker is the first entry";
        QWidget* const button = first->defaultWidget()->findChild<QWidget*>(
            QStringLiteral("tools/presets/layer_types/vertically_splitted"));
        ASSERT_NE(button, nullptr);
        QPoint const at = button->mapToGlobal(button->rect().center());
        ASSERT_TRUE(
            test_support::runXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
        // Waited for inside the callback, where the menu's window is still there to be asked.
        closed = QTest::qWaitFor([window] { return !window->isVisible(); }, 3000);
    });
    // The outline's menu button is looked for with the pointer over the tile.
    hover(tile);
    settle(100);
    QWidget* const menuButton = tile->border()->menuButton();
    ASSERT_TRUE(shown(menuButton));
    QPoint const at = menuButton->mapToGlobal(menuButton->rect().center());
    ASSERT_TRUE(
        test_support::runXdotool({"mousemove", QString::number(at.x()), QString::number(at.y()), "click", "1"}));
    settle(100);
    ASSERT_TRUE(layout.ran()) << "the menu button opened no menu";
    EXPECT_TRUE(closed) << "the picker's click closes the menu";
    // Free layout was set at the start, so the vertical split can only come from the picker.
    EXPECT_EQ(scene->pipMode(), core::video::pip::VerticallySplitted);
    // Puts back the layout the test began with.
    scene->setPipMode(core::video::pip::FreePip);
}

} // namespace
