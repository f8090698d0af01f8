#include "libcore/data_storing/app_settings_object.h"
#include "libcore/media/image_sample.h"
#include "libcore/misc/storage_location.h"
#include "tests/support/sqlite_cli.h"
#include "tests/support/test_main.h"
#include "tests/ui/video/layer_controls/controls_fixture.h"
#include "ui/controls/iconed_button.h"
#include "ui/video/edit_box_renderer.h"
#include "ui/video/layer_controls/common_buttons.h"
#include "ui/video/layer_controls/hover_layer_controls.h"
#include "ui/video/movie/movie_control.h"
#include "ui/video/pdf/pdf_control.h"
#include "ui/video/presentation/presentation_control.h"

#include <QLayout>
#include <QPointer>

#include <vector>

VZ_USE_TEST_MAIN(interface_application);

namespace {

using controls_fixture::LayerPtr;
using ui::video::CameraLayerControl;
using ui::video::CommonButtons;
using ui::video::ILayerControl;
using ui::video::MobileSourceLayerControl;
using ui::video::MovieControl;

class LayerControlsManagerTest : public controls_fixture::LiveControlsTest
{
protected:
    // The layer whose controls show the pointer over them: its lock button and its camera and phone controls are
    // visible; 0 for none. Fails the test when the kinds disagree.
    int hoveredLayer() const
    {
        int hovered = 0;
        QList<CommonButtons*> const buttons = controlsOf<CommonButtons>();
        QList<CameraLayerControl*> const cameras = controlsOf<CameraLayerControl>();
        QList<MobileSourceLayerControl*> const phones = controlsOf<MobileSourceLayerControl>();
        for (int i = 0; i < buttons.size(); ++i) {
            bool const lock = buttons[i]->lockButton()->isVisibleTo(manager);
            EXPECT_EQ(cameras.value(i)->isVisibleTo(manager), lock) << "layer " << i;
            EXPECT_EQ(phones.value(i)->isVisibleTo(manager), lock) << "layer " << i;
            if (lock) {
                EXPECT_EQ(hovered, 0) << "two layers hovered at once";
                hovered = buttons[i]->layer();
            }
        }
        return hovered;
    }
};

// Three layers get three controls of every kind, each bound to the layer at its place; removing the first layer
// drops the first control of every kind and binds the others to the layers now at their places.
TEST_F(LayerControlsManagerTest, KeepsOneControlOfEachKindPerLayerBoundByPosition)
{
    addLayer(QRectF(0, 0, 0.5, 0.5));
    addLayer(QRectF(0.5, 0, 0.5, 0.5));
    addLayer(QRectF(0, 0.5, 0.5, 0.5));
    ASSERT_EQ(layers().order(liveId()).size(), 3);
    ASSERT_EQ(manager->kindCount(), 6) << "movie, PDF, common buttons, presentation, phone, camera";
    std::vector<QList<QPointer<QWidget>>> before;
    for (int kind = 0; kind < manager->kindCount(); ++kind) {
        QList<ILayerControl*> const list = manager->controls(kind);
        ASSERT_EQ(list.size(), 3) << "kind " << kind;
        QList<QPointer<QWidget>> widgets;
        for (int i = 0; i < 3; ++i) {
            EXPECT_EQ(list[i]->layer(), idAt(i)) << "kind " << kind << ", layer " << i;
            widgets << dynamic_cast<QWidget*>(list[i]);
        }
        before.push_back(widgets);
    }
    EXPECT_EQ(controlsOf<MovieControl>().size(), 3);
    EXPECT_EQ(controlsOf<ui::video::PdfControl>().size(), 3);
    EXPECT_EQ(controlsOf<ui::video::PresentationControl>().size(), 3);
    EXPECT_EQ(controlsOf<CameraLayerControl>().size(), 3);

    QList<int> const order = layers().order(liveId());
    ASSERT_TRUE(layers().removeLayer(order[0]));
    for (int kind = 0; kind < manager->kindCount(); ++kind) {
        QList<ILayerControl*> const list = manager->controls(kind);
        ASSERT_EQ(list.size(), 2) << "kind " << kind;
        for (int i = 0; i < 2; ++i) {
            EXPECT_EQ(dynamic_cast<QWidget*>(list[i]), before[std::size_t(kind)][i + 1].data()) << "kind " << kind;
            EXPECT_EQ(list[i]->layer(), order[i + 1]) << "kind " << kind;
        }
    }
    settle();
    for (int kind = 0; kind < manager->kindCount(); ++kind)
        EXPECT_TRUE(before[std::size_t(kind)][0].isNull()) << "the first control of kind " << kind << " is deleted";

    // A reorder re-binds by position as well.
    QList<int> const now = layers().order(liveId());
    ASSERT_TRUE(layers().setOrder(liveId(), {now[1], now[0]}));
    for (int kind = 0; kind < manager->kindCount(); ++kind) {
        EXPECT_EQ(manager->controls(kind)[0]->layer(), now[1]);
        EXPECT_EQ(manager->controls(kind)[1]->layer(), now[0]);
    }
}

// After every update the common buttons of every layer lie above every other control.
TEST_F(LayerControlsManagerTest, TheCommonButtonsLieOnTop)
{
    auto const lockButtonsOnTop = [this] {
        int lastOther = -1;
        int firstButtons = -1;
        QObjectList const children = manager->children();
        for (int i = 0; i < children.size(); ++i) {
            if (!children[i]->isWidgetType() || !dynamic_cast<ILayerControl*>(children[i]))
                continue;
            if (dynamic_cast<CommonButtons*>(children[i])) {
                if (firstButtons < 0)
                    firstButtons = i;
            } else {
                lastOther = i;
            }
        }
        return firstButtons > lastOther;
    };
    addLayer(QRectF(0, 0, 1, 1));
    EXPECT_TRUE(lockButtonsOnTop());
    addLayer(QRectF(0.2, 0.2, 0.5, 0.5));
    addLayer(QRectF(0.4, 0.4, 0.5, 0.5));
    EXPECT_TRUE(lockButtonsOnTop());
    ASSERT_TRUE(layers().bringToFront(idAt(0)));
    EXPECT_TRUE(lockButtonsOnTop());
    ASSERT_TRUE(layers().removeLayer(idAt(1)));
    settle();
    EXPECT_TRUE(lockButtonsOnTop());
}

// The pointer over two overlapping layers hovers the later one alone; elsewhere the layer under it, and none on an
// empty part of the picture or off the manager.
TEST_F(LayerControlsManagerTest, OnlyTheTopmostLayerUnderThePointerIsHovered)
{
    addLayer(QRectF(0, 0, 0.6, 0.6));
    addLayer(QRectF(0.4, 0.4, 0.6, 0.6));
    int const lower = idAt(0);
    int const upper = idAt(1);
    struct Case
    {
        QPointF at;
        int hovered;
        char const* what;
    };
    std::vector<Case> const cases{
        {{0.5, 0.5}, upper, "both layers"}, {{0.2, 0.2}, lower, "the lower layer alone"},
        {{0.5, 0.5}, upper, "both again"},  {{0.9, 0.9}, upper, "the upper layer alone"},
        {{0.15, 0.9}, 0, "no layer"},       {{0.55, 0.45}, upper, "both, near the upper one's corner"},
    };
    for (Case const& c : cases) {
        ASSERT_TRUE(pointerAt(c.at)) << c.what;
        EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return hoveredLayer() == c.hovered; }, 3000))
            << c.what << ": " << hoveredLayer();
    }
    park();
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return hoveredLayer() == 0; }, 3000))
        << "leaving the manager un-hovers every layer";
}

// A layer taken away under the pointer takes its controls; the layer now at its place counts only where the pointer
// is over it.
TEST_F(LayerControlsManagerTest, LayersRemovedWhileHovered)
{
    addLayer(QRectF(0, 0, 0.4, 0.4));
    addLayer(QRectF(0.5, 0.5, 0.5, 0.5));
    int const first = idAt(0);
    int const second = idAt(1);
    ASSERT_TRUE(pointerAt(QPointF(0.75, 0.75)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return hoveredLayer() == second; }, 3000));

    ASSERT_TRUE(layers().removeLayer(second));
    settle();
    ASSERT_EQ(controlsOf<CommonButtons>().size(), 1);
    EXPECT_EQ(hoveredLayer(), 0) << "the pointer is over no layer now";

    // The first layer now takes the place under the pointer.
    ASSERT_TRUE(layers().setGeometry(first, QRectF(0.5, 0.5, 0.5, 0.5)));
    ASSERT_TRUE(pointerAt(QPointF(0.7, 0.7)));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return hoveredLayer() == first; }, 3000));
}

// Following no scene, or a scene removed, leaves the controls bound to their layers.
TEST_F(LayerControlsManagerTest, NoSceneLeavesTheControlsBound)
{
    addLayer(QRectF(0, 0, 1, 1));
    int const layer = idAt(0);
    manager->setScene(-1);
    EXPECT_EQ(manager->scene(), -1);
    for (int kind = 0; kind < manager->kindCount(); ++kind) {
        ASSERT_EQ(manager->controls(kind).size(), 1);
        EXPECT_EQ(manager->controls(kind)[0]->layer(), layer);
    }
    ASSERT_TRUE(pointerAt(QPointF(0.5, 0.5)));
    EXPECT_EQ(hoveredLayer(), 0) << "without a scene no layer is hovered";
    manager->setScene(liveId());
    ASSERT_TRUE(pointerAt(QPointF(0.4, 0.5)));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return hoveredLayer() == layer; }, 3000));
}

// A click on the lock button locks the layer, in the store as well; a drag over the picture then leaves the layer
// where it was, in the composed frame too, where the same drag moved it while it was free.
TEST_F(LayerControlsManagerTest, TheLockButtonLocksTheLayerAgainstDrags)
{
    LayerPtr const layer = addLayer(QRectF(0.25, 0.25, 0.5, 0.5), QColor(220, 20, 20));
    int const id = idAt(0);
    QRectF const start = layer->geometry();
    auto const frameAt = [this](QPointF const& point) -> QRgb {
        auto const frame = video()->currentLiveFrame();
        if (!frame || frame->image().isNull())
            return 0;
        QImage const& image = frame->image();
        return image.pixel(int(point.x() * (image.width() - 1)), int(point.y() * (image.height() - 1))) | 0xff000000u;
    };
    auto const red = [](QRgb pixel) { return qRed(pixel) > 180 && qGreen(pixel) < 80 && qBlue(pixel) < 80; };
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return red(frameAt(QPointF(0.3, 0.3))); }))
        << "the engine composes the layer";

    // A drag from the layer's middle, 0.2 of the picture to the right, in steps the view answers one by one.
    auto const drag = [this] {
        QPoint const from = globalAt(QPointF(0.5, 0.5));
        QPoint const to = globalAt(QPointF(0.7, 0.5));
        QStringList arguments{QStringLiteral("mousemove"), QString::number(from.x()), QString::number(from.y()),
                              QStringLiteral("sleep"),     QStringLiteral("0.1"),     QStringLiteral("mousedown"),
                              QStringLiteral("1")};
        for (int step = 1; step <= 8; ++step)
            arguments << QStringLiteral("sleep") << QStringLiteral("0.05") << QStringLiteral("mousemove")
                      << QString::number(from.x() + (to.x() - from.x()) * step / 8) << QString::number(from.y());
        arguments << QStringLiteral("sleep") << QStringLiteral("0.1") << QStringLiteral("mouseup")
                  << QStringLiteral("1");
        return test_support::runXdotoolRunningEvents(arguments);
    };

    ASSERT_TRUE(drag());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layer->geometry().x() > start.x() + 0.1; }, 3000))
        << "a free layer follows the drag";
    ASSERT_TRUE(layers().setGeometry(id, start));

    CommonButtons* const buttons = controlsOf<CommonButtons>().value(0);
    ASSERT_NE(buttons, nullptr);
    ASSERT_TRUE(pointerAt(QPointF(0.5, 0.5)));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return buttons->lockButton()->isVisible(); }, 3000));
    QRect const lockArea = buttons->lockButton()->rect();
    QPoint const lockCentre = buttons->lockButton()->mapToGlobal(lockArea.center());
    // The lock sits 8 units inside the layer's top right corner.
    QRect const layerRect(manager->mapToGlobal(QPoint(160, 90)), QSize(320, 180));
    EXPECT_EQ(buttons->lockButton()->mapToGlobal(lockArea.topRight()).x(), layerRect.right() - 8);
    EXPECT_EQ(buttons->mapToGlobal(QPoint(0, 0)).y(), layerRect.top() + 8);
    EXPECT_EQ(buttons->lockButton()->currentState().id(), 0) << "open";

    ASSERT_TRUE(pointerTo(lockCentre));
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return layer->isLocked(); }, 3000));
    EXPECT_TRUE(layers().layer(id)->locked);
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return buttons->lockButton()->currentState().id() == 1; }))
        << "closed";
    auto* const stored = dynamic_cast<core::AppSettingsObject*>(layer.data());
    ASSERT_NE(stored, nullptr);
    QString const lockValue = QStringLiteral("SELECT hex(substr(data, -1)) FROM value WHERE object_id = %1 AND "
                                             "name = 'lock';")
                                  .arg(stored->ID());
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] {
        return test_support::sqliteQuery(core::misc::settingsPath(), lockValue) == QStringLiteral("01");
    })) << test_support::sqliteQuery(core::misc::settingsPath(), lockValue).toStdString();

    ASSERT_TRUE(drag());
    settle(200);
    EXPECT_EQ(layer->geometry(), start) << "a locked layer stays in place";
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return red(frameAt(QPointF(0.3, 0.5))); }));
    EXPECT_FALSE(red(frameAt(QPointF(0.9, 0.5)))) << "nothing of the layer went right";

    // A lock set elsewhere shows on the button; a second click frees the layer.
    ASSERT_TRUE(layers().setLocked(id, false));
    EXPECT_EQ(buttons->lockButton()->currentState().id(), 0);
    ASSERT_TRUE(layers().setLocked(id, true));
    EXPECT_EQ(buttons->lockButton()->currentState().id(), 1);
    ASSERT_TRUE(pointerTo(lockCentre));
    ASSERT_TRUE(test_support::runXdotool({QStringLiteral("click"), QStringLiteral("1")}));
    EXPECT_TRUE(test_support::eventuallyRunningEvents([&] { return !layer->isLocked(); }, 3000));
}

// The small controls' places: the common buttons stay where they are over a layer without width; a camera or phone
// control lower than 8 units sits on the layer's top edge, a higher one 8 units below it, both centred across.
TEST_F(LayerControlsManagerTest, TheSmallControlsPlaces)
{
    addLayer(QRectF(0.25, 0.5, 0.5, 0.25));
    int const id = idAt(0);
    QWidget parent;
    parent.resize(200, 100);

    CommonButtons buttons(&parent, core());
    buttons.setLayer(id);
    buttons.setMouseOverLayer(true);
    buttons.updatePosition();
    QRect const placed = buttons.geometry();
    EXPECT_EQ(placed.right() + 1, 150 - 8);
    EXPECT_EQ(placed.top(), 50 + 8);
    ASSERT_TRUE(layers().setGeometry(id, QRectF(0.25, 0.5, 0, 0.25)));
    buttons.updatePosition();
    EXPECT_EQ(buttons.geometry(), placed) << "a layer without width moves nothing";
    ASSERT_TRUE(layers().setGeometry(id, QRectF(0.25, 0.5, 0.5, 0.25)));

    struct Case
    {
        int childHeight;
        int top;
    };
    for (Case const c : {Case{4, 50}, Case{7, 50}, Case{8, 58}, Case{20, 58}}) {
        for (int kind = 0; kind < 2; ++kind) {
            std::unique_ptr<ui::video::HoverLayerControl> control;
            if (kind == 0)
                control = std::make_unique<CameraLayerControl>(&parent, core());
            else
                control = std::make_unique<MobileSourceLayerControl>(&parent, core());
            auto* const child = new QWidget;
            child->setFixedSize(30, c.childHeight);
            control->layout()->addWidget(child);
            control->setLayer(id);
            EXPECT_FALSE(control->isVisibleTo(&parent)) << "not hovered";
            control->setMouseOverLayer(true);
            EXPECT_TRUE(control->isVisibleTo(&parent));
            QSize const hint = control->sizeHint();
            EXPECT_EQ(control->pos(), QPoint(50 + (149 - 50 - hint.width() + 1) / 2, c.top))
                << "height " << c.childHeight << ", kind " << kind;
            control->setMouseOverLayer(false);
            EXPECT_FALSE(control->isVisibleTo(&parent));
            control->setLayer(0);
            control->setMouseOverLayer(true);
            EXPECT_FALSE(control->isVisibleTo(&parent)) << "an unbound control stays hidden";
        }
    }
}

// The live view's manager follows the live scene; the edit view's follows the scene the view shows: the live one,
// and an edited scene other than the live one.
TEST_F(LayerControlsManagerTest, TheLiveAndEditViewsFollowTheirScenes)
{
    addLayer(QRectF(0, 0, 1, 1));
    EXPECT_EQ(manager->scene(), liveId());
    ui::video::EditBoxRenderer renderer(core(), -1, services());
    renderer.resize(400, 260);
    renderer.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&renderer));
    auto* const edited = renderer.findChild<ui::video::LayerControlsManager*>();
    ASSERT_NE(edited, nullptr);
    EXPECT_EQ(edited->scene(), liveId());
    EXPECT_EQ(edited->controls(0).size(), 1);

    core::video::box::IBox* const second = sceneAt(1);
    second->createLayer();
    second->createLayer();
    settle();
    collection()->editBoxWithID(second->id());
    settle();
    ASSERT_EQ(renderer.scene(), second->id());
    EXPECT_EQ(edited->scene(), second->id());
    EXPECT_EQ(edited->controls(0).size(), layers().order(second->id()).size());
    EXPECT_EQ(manager->scene(), liveId()) << "the live view keeps the live scene";

    core::video::box::IBox* const third = sceneAt(2);
    collection()->cutTo(third->id());
    ASSERT_TRUE(test_support::eventuallyRunningEvents([&] { return collection()->liveBoxID() == third->id(); }));
    EXPECT_EQ(manager->scene(), third->id());
    EXPECT_EQ(edited->scene(), third->id());
    EXPECT_EQ(manager->controls(1).size(), layers().order(third->id()).size());
}

} // namespace
