#include "libcore/video/mouse/mouse_manager.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/handler.h"
#include "libcore/video/mouse/mouse.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/support/test_main.h"

#include <QSignalSpy>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

VZ_USE_TEST_MAIN(gui_application);

namespace mouse_manager_test {

using collection_test::LoadedCollection;
using core::misc::CursorShape;
using core::video::IObjectItem;
using core::video::ObjectController;
using core::video::box::IBox;
using core::video::mouse::Handler;
using core::video::mouse::Mode;
using core::video::mouse::Mouse;
using core::video::mouse::MouseManager;

using Features = MouseManager::ClickFeatures;

// An overlay object whose "pointer is over me" the test sets, and which counts what it is told about selection.
class FocusItem : public IObjectItem
{
public:
    explicit FocusItem(bool focused = false) : m_focused(focused) {}

    Type type() const override { return Type::Text; }
    QString name() const override { return QStringLiteral("focus item"); }
    void draw(QImage*) override {}
    bool isFocused() const override { return m_focused; }
    void setSelect(bool selected) override { m_selects.push_back(selected); }
    void loadFromSettings() override {}
    bool saveToSettings(bool) override { return true; }

    bool m_focused;
    std::vector<bool> m_selects;
};

// A handler that claims (and takes presses at) every position, writing its moves and leaves into a log.
class TakeAllHandler : public Handler
{
public:
    TakeAllHandler(std::string name, std::vector<std::string>* log) : m_name(std::move(name)), m_log(log) {}

    CursorShape cursorShape() const override { return CursorShape::OpenHand; }
    void mouseLeaveEvent() override { m_log->push_back(m_name + " leave"); }
    bool mouseMoveEvent(QPointF const&, QFlags<Qt::KeyboardModifier>) override
    {
        m_log->push_back(m_name + " move");
        return true;
    }
    bool mouseLeftButtonPressEvent(QPointF const&) override
    {
        m_log->push_back(m_name + " press");
        return true;
    }
    void mouseLeftButtonReleaseEvent(QPointF const&) override { m_log->push_back(m_name + " release"); }

private:
    std::string m_name;
    std::vector<std::string>* m_log;
};

Mouse& boxMouse(IBox* box)
{
    auto* const mouse = dynamic_cast<Mouse*>(box->mouseInterface().data());
    EXPECT_NE(mouse, nullptr);
    return *mouse;
}

QSharedPointer<FocusItem> addItem(IBox* box, bool focused)
{
    auto const item = QSharedPointer<FocusItem>::create(focused);
    box->objectList()->appendObject(item);
    return item;
}

// A loaded collection with a manager of the test's own over its global box and its live box. The live box gets
// one fresh layer (empty playlist), away from the layers the box may already have.
struct Scenes
{
    explicit Scenes(Features features = {}) : manager(&scenes.core, features)
    {
        global = scenes.collection.globalBox();
        current = scenes.collection.boxByID(scenes.collection.liveBoxID());
        manager.setGlobalBox(global);
        manager.setCurrentBox(current);
        for (auto const& layer : current->layers())
            current->removeLayer(layer);
        layer = current->createLayer();
        inLayer = layer ? layer->geometry().center() : QPointF();
        controller().selectObject({});
        controller().stopEdit();
    }

    ObjectController& controller() { return *scenes.collection.objectController(); }

    void click(QPointF const& point)
    {
        manager.move(point, Qt::NoModifier);
        manager.pressLeftButton(point);
        manager.releaseLeftButton(point);
    }

    void rightClick(QPointF const& point)
    {
        manager.move(point, Qt::NoModifier);
        manager.pressRightButton(point);
        manager.releaseRightButton(point);
    }

    LoadedCollection scenes;
    MouseManager manager;
    IBox* global = nullptr;
    IBox* current = nullptr;
    IBox::LayerPtr layer;
    QPointF inLayer;
};

// A click goes to the topmost object under the pointer: the ones above it are told they are not selected, the ones
// below hear nothing. Without an object there, the layer is selected. The build features decide when (press or
// release) and whether the editing starts.
TEST(MouseManagerClick, SelectsTheTopmostObjectUnderThePointerElseTheLayer)
{
    struct Case
    {
        char const* name;
        Features features;
    } const cases[] = {
        {"at the release", {false, false}},
        {"at the release, editing", {false, true}},
        {"at the press", {true, false}},
        {"at the press, editing", {true, true}},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Scenes s(c.features);
        ASSERT_TRUE(s.layer);
        auto const bottom = addItem(s.current, true);
        auto const middle = addItem(s.current, true);
        auto const top = addItem(s.current, false);
        QSignalSpy menus(&s.manager, &MouseManager::showContextMenu);

        s.manager.move(s.inLayer, Qt::NoModifier);
        s.manager.pressLeftButton(s.inLayer);
        ASSERT_TRUE(s.current->mouseInterface()->isCaptured()) << "the layer took the press";
        EXPECT_EQ(s.controller().selectedObject() == middle, c.features.selectObjectByPress) << "after the press";
        s.manager.releaseLeftButton(s.inLayer);

        EXPECT_EQ(s.controller().selectedObject(), middle);
        EXPECT_EQ(middle->m_selects, std::vector<bool>{true});
        EXPECT_EQ(top->m_selects, std::vector<bool>{false});
        EXPECT_TRUE(bottom->m_selects.empty()) << "below the selected one";
        EXPECT_EQ(s.controller().mode() == ObjectController::ObjectEditing, c.features.editObjectByPress);
        EXPECT_EQ(menus.count(), 0) << "an object lies over the empty layer";

        // Nothing under the pointer: the layer.
        bottom->m_focused = middle->m_focused = false;
        s.controller().stopEdit();
        QSignalSpy selections(&s.controller(), &ObjectController::selectionChanged);
        s.click(s.inLayer + QPointF(0.01, 0.01));
        EXPECT_FALSE(s.controller().selectedObject());
        EXPECT_EQ(s.controller().selectedLayer(), s.layer);
        EXPECT_GE(selections.count(), 1);
        EXPECT_EQ(s.controller().mode() == ObjectController::ObjectEditing, c.features.editObjectByPress);
    }
}

// Selection at the press happens in the normal mode only, and then never again at the release; a press that no
// box takes ends the editing when a selection starts it.
TEST(MouseManagerClick, PressSelectionOnlyInTheNormalModeAndAPressOnNothingEndsEditing)
{
    Scenes s(Features{true, true});
    auto const item = addItem(s.current, true);
    for (Mode const mode : {Mode::Drawing, Mode::PlacingText, Mode::EditingBlur, Mode::PickingKeyColor}) {
        s.manager.setMouseMode(mode);
        s.click(s.inLayer);
        EXPECT_FALSE(s.controller().selectedObject()) << int(mode);
        EXPECT_TRUE(item->m_selects.empty()) << int(mode);
    }

    s.manager.setMouseMode(Mode::Normal);
    s.click(s.inLayer);
    ASSERT_EQ(s.controller().selectedObject(), item);
    ASSERT_EQ(s.controller().mode(), ObjectController::ObjectEditing);

    // Far outside the frame no handler of either box takes the press.
    QPointF const nowhere(5, 5);
    s.manager.move(nowhere, Qt::NoModifier);
    s.manager.pressLeftButton(nowhere);
    EXPECT_FALSE(s.current->mouseInterface()->isCaptured());
    EXPECT_FALSE(s.global->mouseInterface()->isCaptured());
    EXPECT_EQ(s.controller().mode(), ObjectController::NoObjectEditing);
    s.manager.releaseLeftButton(nowhere);
}

// Without press selection, the release selects whatever the mode; a release that no box had a press for selects
// nothing and leaves the editing alone.
TEST(MouseManagerClick, ReleaseSelectionIgnoresTheModeAndNeedsATakenPress)
{
    Scenes s(Features{false, true});
    auto const item = addItem(s.current, true);
    s.manager.setMouseMode(Mode::Drawing);
    s.click(s.inLayer);
    EXPECT_EQ(s.controller().selectedObject(), item);

    s.controller().selectObject({});
    s.controller().startEdit();
    QPointF const nowhere(5, 5);
    s.manager.setMouseMode(Mode::Normal);
    s.click(nowhere);
    EXPECT_FALSE(s.controller().selectedObject());
    EXPECT_EQ(s.controller().mode(), ObjectController::ObjectEditing);
}

// A drag is no click: nothing is selected and no menu is asked for, even over an empty layer. Once the pointer has
// left the press position, coming back to it does not make a click again; a move onto the press position itself
// never ends the click.
TEST(MouseManagerClick, ADragSelectsNothingAndAsksForNoMenu)
{
    Scenes s;
    auto const item = addItem(s.current, true);
    QSignalSpy menus(&s.manager, &MouseManager::showContextMenu);

    s.manager.move(s.inLayer, Qt::NoModifier);
    s.manager.pressLeftButton(s.inLayer);
    s.manager.move(s.inLayer + QPointF(0.05, 0.05), Qt::NoModifier);
    s.manager.releaseLeftButton(s.inLayer + QPointF(0.05, 0.05));
    EXPECT_FALSE(s.controller().selectedObject());
    EXPECT_TRUE(item->m_selects.empty());
    EXPECT_EQ(menus.count(), 0);

    // The pointer comes back to the press position before the release: still a drag.
    QPointF const start = s.layer->geometry().center();
    s.manager.move(start, Qt::NoModifier);
    s.manager.pressLeftButton(start);
    s.manager.move(start + QPointF(0.02, 0), Qt::NoModifier);
    s.manager.move(start, Qt::NoModifier);
    s.manager.releaseLeftButton(start);
    EXPECT_FALSE(s.controller().selectedObject());

    // A move onto the press position itself keeps the click.
    s.manager.move(start, Qt::NoModifier);
    s.manager.pressLeftButton(start);
    s.manager.move(start, Qt::NoModifier);
    s.manager.releaseLeftButton(start);
    EXPECT_EQ(s.controller().selectedObject(), item);
}

// A click on a layer with nothing to play asks for the menu that adds a source; a layer with a source does not,
// and neither does a click with an object under the pointer.
TEST(MouseManagerClick, AClickOnAnEmptyLayerAsksForTheMenu)
{
    Scenes s;
    ASSERT_TRUE(s.layer);
    ASSERT_TRUE(s.layer->player()->playlist()->empty());
    QSignalSpy menus(&s.manager, &MouseManager::showContextMenu);
    s.click(s.inLayer);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(s.controller().selectedLayer(), s.layer) << "the click selected the layer as well";

    auto const item = addItem(s.current, true);
    s.click(s.inLayer + QPointF(0.01, 0));
    EXPECT_EQ(menus.count(), 1) << "an object under the pointer";
    item->m_focused = false;

    ASSERT_TRUE(s.layer->player()->playlist()->insertSource(
        QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(Qt::red)), 0));
    ASSERT_FALSE(s.layer->player()->playlist()->empty());
    s.click(s.inLayer + QPointF(0.02, 0));
    EXPECT_EQ(menus.count(), 1) << "the layer has a source";
}

// A right click over a layer with no object under the pointer in either box selects the layer and asks for the
// menu; the global box's layer wins over the current box's.
TEST(MouseManagerRightClick, SelectsTheLayerAndAsksForTheMenuUnlessAnObjectIsUnderThePointer)
{
    struct Case
    {
        char const* name;
        bool objectInGlobal;
        bool objectInCurrent;
        bool outsideLayers;
        bool menu;
    } const cases[] = {
        {"a bare layer", false, false, false, true},
        {"an object in the current box", false, true, false, false},
        {"an object in the global box", true, false, false, false},
        {"no layer under the pointer", false, false, true, false},
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        Scenes s;
        ASSERT_TRUE(s.layer);
        QSharedPointer<FocusItem> globalItem;
        QSharedPointer<FocusItem> currentItem;
        if (c.objectInGlobal)
            globalItem = addItem(s.global, true);
        if (c.objectInCurrent)
            currentItem = addItem(s.current, true);
        s.controller().selectLayer({});
        QSignalSpy menus(&s.manager, &MouseManager::showContextMenu);
        QSignalSpy selections(&s.controller(), &ObjectController::selectionChanged);

        QPointF const point = c.outsideLayers ? QPointF(5, 5) : s.inLayer;
        s.rightClick(point);
        EXPECT_EQ(menus.count(), c.menu ? 1 : 0);
        EXPECT_EQ(selections.count(), c.menu ? 1 : 0);
        if (c.menu) {
            EXPECT_EQ(s.controller().selectedLayer(), s.layer);
        }
        if (globalItem)
            s.global->objectList()->deleteObject(globalItem);
    }

    Scenes s;
    QSignalSpy menus(&s.manager, &MouseManager::showContextMenu);
    s.manager.releaseRightButton(s.inLayer);
    EXPECT_EQ(menus.count(), 0) << "a release without a press";

    auto const globalLayer = s.global->createLayer();
    ASSERT_TRUE(globalLayer);
    ASSERT_TRUE(globalLayer->geometry().contains(s.inLayer));
    s.rightClick(s.inLayer);
    EXPECT_EQ(menus.count(), 1);
    EXPECT_EQ(s.controller().selectedLayer(), globalLayer);
    s.global->removeLayer(globalLayer);
}

// Before both boxes are set the manager does nothing with the pointer.
TEST(MouseManagerRightClick, NothingBeforeTheBoxesAreSet)
{
    LoadedCollection scenes;
    IBox* const current = scenes.collection.boxByID(scenes.collection.liveBoxID());
    auto const layer = current->createLayer();
    ASSERT_TRUE(layer);
    QPointF const point = layer->geometry().center();

    MouseManager manager(&scenes.core, Features{});
    QSignalSpy menus(&manager, &MouseManager::showContextMenu);
    manager.pressRightButton(point);
    manager.releaseRightButton(point);
    manager.pressLeftButton(point);
    manager.releaseLeftButton(point);
    EXPECT_FALSE(current->mouseInterface()->isCaptured());

    manager.setCurrentBox(current);
    manager.pressRightButton(point);
    manager.releaseRightButton(point);
    EXPECT_EQ(menus.count(), 0) << "the global box is not set";
    current->removeLayer(layer);
}

// Which box is asked first: the global box in the normal mode, the current box in every other mode and while it
// holds a capture. The second is asked only when the first declines.
TEST(MouseManagerRouting, ModesAndCaptureDecideWhichBoxIsAskedFirst)
{
    Scenes s;
    std::vector<std::string> log;
    TakeAllHandler globalHandler("global", &log), currentHandler("current", &log);
    boxMouse(s.global).registerHandler(&globalHandler, 3);
    boxMouse(s.current).registerHandler(&currentHandler, 3);

    struct Case
    {
        Mode mode;
        bool globalFirst;
    } const cases[] = {{Mode::Normal, true},
                       {Mode::Drawing, false},
                       {Mode::PlacingText, false},
                       {Mode::EditingBlur, false},
                       {Mode::PickingKeyColor, false}};
    for (auto const& c : cases) {
        SCOPED_TRACE(int(c.mode));
        s.manager.setMouseMode(c.mode);
        log.clear();
        s.manager.pressLeftButton(QPointF(0.3, 0.3));
        EXPECT_EQ(s.global->mouseInterface()->isCaptured(), c.globalFirst);
        EXPECT_EQ(s.current->mouseInterface()->isCaptured(), !c.globalFirst);
        std::vector<std::string> const pressed{c.globalFirst ? "global press" : "current press"};
        std::vector<std::string> presses;
        for (auto const& line : log)
            if (line.find("press") != std::string::npos)
                presses.push_back(line);
        EXPECT_EQ(presses, pressed) << "the second box is not asked";
        s.manager.releaseLeftButton(QPointF(0.3, 0.3));
    }

    // A capture in the current box keeps the normal mode's moves and release there.
    s.manager.setMouseMode(Mode::EditingBlur);
    s.manager.pressLeftButton(QPointF(0.4, 0.4));
    ASSERT_TRUE(s.current->mouseInterface()->isCaptured());
    s.manager.setMouseMode(Mode::Normal);
    log.clear();
    s.manager.move(QPointF(0.5, 0.5), Qt::NoModifier);
    EXPECT_EQ(std::count(log.begin(), log.end(), "current move"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "global move"), 0);
    s.manager.releaseLeftButton(QPointF(0.5, 0.5));
    EXPECT_FALSE(s.current->mouseInterface()->isCaptured());
    EXPECT_NE(std::find(log.begin(), log.end(), "current release"), log.end());

    boxMouse(s.global).unregisterHandler(&globalHandler);
    boxMouse(s.current).unregisterHandler(&currentHandler);
}

// Each move through the manager is preceded by a leave in both boxes, so a repeated position is dispatched again;
// only a move to exactly (0, 0), where the leave put the stored position, is dropped.
TEST(MouseManagerRouting, EveryMoveIsDispatchedAgainExceptToTheOrigin)
{
    Scenes s;
    std::vector<std::string> log;
    TakeAllHandler handler("current", &log);
    boxMouse(s.current).registerHandler(&handler, 3);
    auto const moves = [&] { return std::count(log.begin(), log.end(), "current move"); };

    log.clear();
    s.manager.move(QPointF(0.4, 0.4), Qt::NoModifier);
    s.manager.move(QPointF(0.4, 0.4), Qt::NoModifier);
    EXPECT_EQ(moves(), 2);
    EXPECT_EQ(std::count(log.begin(), log.end(), "current leave"), 2);
    ASSERT_FALSE(log.empty());
    EXPECT_EQ(log.front(), "current leave") << "the leave comes before the move";

    log.clear();
    s.manager.move(QPointF(0, 0), Qt::NoModifier);
    EXPECT_EQ(moves(), 0);
    EXPECT_EQ(s.current->mouseInterface()->position(), QPointF(0, 0));

    // The same position twice straight on the box's mouse is dispatched once.
    log.clear();
    s.current->mouseInterface()->move(QPointF(0.6, 0.6), Qt::NoModifier);
    s.current->mouseInterface()->move(QPointF(0.6, 0.6), Qt::NoModifier);
    EXPECT_EQ(moves(), 1);

    boxMouse(s.current).unregisterHandler(&handler);
}

} // namespace mouse_manager_test
