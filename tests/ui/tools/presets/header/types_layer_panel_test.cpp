#include "tests/support/test_main.h"
#include "tests/ui/tools/presets/header/header_fixture.h"
#include "tests/ui/x_keys.h"
#include "ui/controls/iconed_button.h"
#include "ui/controls/menu/action.h"
#include "ui/controls/menu/menu.h"
#include "ui/helpers/dpi.h"
#include "ui/tools/presets/types_layer_panel.h"

#include <QMenu>

#include <array>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using core::video::pip::Type;
using header_fixture::LayerPtr;
using ui::controls::IconedButton;
using ui::tools::presets::TypesLayerPanel;

std::array<char const*, 6> const buttonNames{
    "tools/presets/layer_types/main",
    "tools/presets/layer_types/free_pip_two",
    "tools/presets/layer_types/free_pip_three",
    "tools/presets/layer_types/vertically_splitted",
    "tools/presets/layer_types/horizontally_splitted",
    "tools/presets/layer_types/cross_splitted",
};

IconedButton* button(QWidget const& panel, int index)
{
    return panel.findChild<IconedButton*>(QString::fromLatin1(buttonNames[std::size_t(index)]));
}

// Which button shows active; -1 for none. Fails when more than one does.
int activeButton(QWidget const& panel)
{
    int active = -1;
    for (int i = 0; i < int(buttonNames.size()); ++i) {
        IconedButton* const candidate = button(panel, i);
        EXPECT_NE(candidate, nullptr) << buttonNames[std::size_t(i)];
        if (candidate && candidate->activatedStateId() == 1) {
            EXPECT_EQ(active, -1) << "two buttons show active";
            active = i;
        }
    }
    return active;
}

class LayoutStrip : public header_fixture::HeaderTest
{
protected:
    core::video::box::IBox* scene() { return sceneAt(1); }

    void showPanel(TypesLayerPanel& panel)
    {
        panel.move(300, 300);
        panel.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&panel));
    }
};

// The buttons in their order, each of the stated size, and the strip's own rules.
TEST_F(LayoutStrip, SixButtonsOfTheSameSizeInTheirOrder)
{
    TypesLayerPanel panel(core(), scene()->id());
    showPanel(panel);
    QSize const size = ui::helpers::considerDpi(QSize(23, 17));
    int lastX = -1;
    for (int i = 0; i < int(buttonNames.size()); ++i) {
        IconedButton* const candidate = button(panel, i);
        ASSERT_NE(candidate, nullptr) << buttonNames[std::size_t(i)];
        EXPECT_EQ(candidate->size(), size);
        EXPECT_GT(candidate->x(), lastX) << "left to right in the order of the layouts";
        lastX = candidate->x();
    }
    EXPECT_EQ(button(panel, 0)->x(), int(ui::helpers::considerDpi(QPoint(16, 0)).x())) << "kept to the left edge";
    EXPECT_EQ(panel.focusPolicy(), Qt::NoFocus);
    EXPECT_TRUE(panel.hasMouseTracking());
}

// The button of the scene's layout shows active; scenes no button stands for show none.
TEST_F(LayoutStrip, TheCurrentLayoutShowsActive)
{
    struct Case
    {
        Type type;
        int layers; // for the free layout
        int active;
    } const cases[] = {
        // A free scene always keeps one layer, so "none for no layer" cannot be shown on a real scene.
        {Type::FreePip, 1, 0},
        {Type::FreePip, 2, 1},
        {Type::FreePip, 3, 2},
        {Type::FreePip, 4, -1},
        {Type::FreePip, 5, -1},
        {Type::VerticallySplitted, 0, 3},
        {Type::HorizontallySplitted, 0, 4},
        {Type::CrossSplitted, 0, 5},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(testing::Message() << "type " << int(c.type) << ", " << c.layers << " layers");
        core::video::box::IBox* const box = scene();
        if (c.type == Type::FreePip) {
            setFreeLayers(box, c.layers);
            ASSERT_EQ(box->layerCount(), c.layers);
        } else {
            ASSERT_TRUE(box->setPipMode(Type::FreePip));
            ASSERT_TRUE(box->setPipMode(c.type));
        }
        TypesLayerPanel panel(core(), box->id());
        EXPECT_EQ(activeButton(panel), c.active);
    }

    core::video::box::IBox* const global = collection()->globalBox();
    ASSERT_NE(global, nullptr);
    TypesLayerPanel panel(core(), global->id());
    EXPECT_EQ(activeButton(panel), -1) << "the global scene's layout is not offered";
}

// A strip made without facades reads nothing of the engine, though the application holds one: no button shows the
// scene's layout, and a click changes nothing.
TEST_F(LayoutStrip, WithoutFacadesNoButtonIsMarkedAndAClickChangesNothing)
{
    core::video::box::IBox* const box = scene();
    setFreeLayers(box, 2);
    TypesLayerPanel panel(nullptr, box->id());
    showPanel(panel);
    EXPECT_EQ(activeButton(panel), -1);
    test_support::pointerClick(button(panel, 5));
    settle();
    EXPECT_EQ(box->pipMode(), Type::FreePip);
    EXPECT_EQ(box->layerCount(), 2);
}

// Each button makes the scene's layout what it stands for: the free ones with exactly their number of layers (the
// first layers kept, the default places applied), the split ones by the scene's own rules.
TEST_F(LayoutStrip, EachButtonSwitchesTheScenesLayout)
{
    QRectF const moved(0.1, 0.15, 0.2, 0.25);
    struct Case
    {
        char const* name;
        Type startType;
        int startLayers; // for a free start
        int button;
        Type type;
        int layers; // -1: as the split layout has it
    } const cases[] = {
        {"three free, one", Type::FreePip, 3, 0, Type::FreePip, 1},
        {"one free, three", Type::FreePip, 1, 2, Type::FreePip, 3},
        {"two free, two again", Type::FreePip, 2, 1, Type::FreePip, 2},
        {"four free, two", Type::FreePip, 4, 1, Type::FreePip, 2},
        {"vertical split, two free", Type::VerticallySplitted, 0, 1, Type::FreePip, 2},
        {"cross split, one free", Type::CrossSplitted, 0, 0, Type::FreePip, 1},
        {"two free, vertical split", Type::FreePip, 2, 3, Type::VerticallySplitted, -1},
        {"one free, horizontal split", Type::FreePip, 1, 4, Type::HorizontallySplitted, -1},
        {"three free, cross split", Type::FreePip, 3, 5, Type::CrossSplitted, -1},
    };
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const box = scene();
        ASSERT_TRUE(box->setPipMode(Type::FreePip));
        if (c.startType == Type::FreePip)
            setFreeLayers(box, c.startLayers);
        else
            ASSERT_TRUE(box->setPipMode(c.startType));
        QList<LayerPtr> const before = box->layers();
        ASSERT_FALSE(before.isEmpty());
        if (c.startType == Type::FreePip)
            before.front()->setGeometryIfAllowed(moved);

        TypesLayerPanel panel(core(), box->id());
        showPanel(panel);
        int const markBefore = activeButton(panel);
        test_support::pointerClick(button(panel, c.button));
        EXPECT_EQ(box->pipMode(), c.startType) << "the change waits until the click is done";
        settle();

        EXPECT_EQ(box->pipMode(), c.type);
        QList<LayerPtr> const after = box->layers();
        if (c.layers >= 0) {
            ASSERT_EQ(after.size(), c.layers);
            int const kept = std::min(int(before.size()), c.layers);
            for (int i = 0; i < kept; ++i)
                EXPECT_EQ(after[i], before[i]) << "layer " << i << " stays in its place";
            if (c.startType == Type::FreePip) {
                EXPECT_NE(after.front()->geometry(), moved) << "the default places are applied";
            }
        }
        EXPECT_EQ(activeButton(panel), markBefore) << "the mark stays where it was made";
    }
}

// Shown in a menu, a click on a button changes the scene and closes the menu, as a person's click does; the global
// scene refuses every layout, and a scene removed meanwhile is not touched, but the menu closes all the same.
TEST_F(LayoutStrip, AClickInAMenuChangesTheSceneAndClosesTheMenu)
{
    struct Case
    {
        char const* name;
        bool global;
        int button;
        bool removedWhileOpen;
    } const cases[] = {{"a scene, two free layers", false, 1, false},
                       {"the global scene, vertical split", true, 3, false},
                       {"the global scene, one free layer", true, 0, false},
                       {"a scene removed while the menu is open", false, 2, true}};
    for (Case const& c : cases) {
        SCOPED_TRACE(c.name);
        core::video::box::IBox* const box = c.global ? collection()->globalBox() : scene();
        ASSERT_NE(box, nullptr);
        int const id = box->id();
        if (!c.global)
            setFreeLayers(box, 1);
        Type const typeBefore = box->pipMode();
        int const layersBefore = box->layerCount();

        ui::controls::menu::Menu menu(nullptr);
        auto* const action = new ui::controls::menu::Action(&menu);
        auto* const panel = new TypesLayerPanel(core(), box->id());
        QPointer<TypesLayerPanel> const panelAlive(panel);
        action->setDefaultWidget(panel);
        menu.addAction(action);
        menu.addActionTightOffset(QStringLiteral("Transition"));
        bool clicked = false;
        whenMenuOpens([&](QMenu*) {
            if (c.removedWhileOpen)
                collection()->removeBoxByID(id);
            IconedButton* const target = button(*panel, c.button);
            ASSERT_NE(target, nullptr);
            QPoint const at = target->mapToGlobal(target->rect().center());
            clicked = test_support::runXdotool({QStringLiteral("mousemove"), QString::number(at.x()),
                                                QString::number(at.y()), QStringLiteral("click"), QStringLiteral("1")});
        });
        menu.exec(QPoint(300, 300));
        EXPECT_TRUE(clicked);
        EXPECT_FALSE(menu.qMenu()->isVisible());
        settle();
        if (c.removedWhileOpen) {
            EXPECT_EQ(collection()->boxByID(id), nullptr);
        } else if (c.global) {
            EXPECT_EQ(box->pipMode(), typeBefore);
            EXPECT_EQ(box->layerCount(), layersBefore);
        } else {
            EXPECT_EQ(box->pipMode(), Type::FreePip);
            EXPECT_EQ(box->layerCount(), 2);
        }
        EXPECT_TRUE(panelAlive) << "the strip lives as long as its menu";
    }
}

} // namespace
