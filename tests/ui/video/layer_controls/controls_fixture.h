#pragma once

// The layer controls over the live picture as the program lays them: a plain widget in place of a live preview,
// with the live controls over it (mouse area, drop area and the layer controls manager), on a real engine root that
// renders as while the main window is shown and a real interface application object for the theme and the icons.
// Pointer input goes through the X server (xdotool). At 72 DPI a design point is a pixel.

#include "core/facade/layers.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/x_keys.h"
#include "ui/video/layer_controls/i_layer_control.h"
#include "ui/video/layer_controls/layer_controls_manager.h"
#include "ui/video/live_controls.h"

#include <QSharedPointer>
#include <QTest>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

namespace controls_fixture {

using LayerPtr = QSharedPointer<core::video::layer::ILayer>;

class LiveControlsTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface(Rendering::AsWhileShown);
        for (LayerPtr const& layer : live()->layers())
            live()->removeLayer(layer);
        settle();
        // The live scene keeps a layer of its own: the first layer a test adds is that one.
        if (!live()->layers().isEmpty())
            spare = live()->layers().front();
        ASSERT_LE(live()->layers().size(), 1);
        host = std::make_unique<QWidget>();
        host->setFixedSize(640, 360);
        host->move(40, 40);
        controls = std::make_unique<ui::video::LiveControls>(core(), services(), host.get());
        controls->updateGeometry(host->rect());
        host->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(host.get()));
        manager = host->findChild<ui::video::LayerControlsManager*>();
        ASSERT_NE(manager, nullptr);
        ASSERT_EQ(manager->geometry().size(), host->size()) << "the manager covers the picture";
    }

    void TearDown() override
    {
        park();
        spare.reset();
        controls.reset();
        host.reset();
        stopInterface();
    }

    core::video::box::IBox* live() const { return collection()->boxByID(collection()->liveBoxID()); }
    core::facade::Layers& layers() const { return core()->layers(); }
    int liveId() const { return collection()->liveBoxID(); }

    // A new top layer of the live scene showing a colour, at the geometry.
    LayerPtr addLayer(QRectF const& geometry, QColor const& colour = Qt::red)
    {
        LayerPtr const layer = spare ? spare : live()->createLayer();
        spare.reset();
        // A new scene's first layer comes locked.
        layer->setLock(false);
        layer->setGeometryIfAllowed(geometry);
        core::video::player::Player& player = *layer->player();
        bool const shown = test_support::showSource(
            player, QSharedPointer<core::video::source::info::BlankInfo>::create(colour),
            [&] {
                return player.currentSource() &&
                       player.currentSource()->type() == core::video::source::info::Type::Blank;
            },
            20);
        EXPECT_TRUE(shown);
        settle();
        return layer;
    }

    // The facade's ID of the live scene's layer at that place of its order.
    int idAt(int index) const { return layers().order(liveId()).value(index, 0); }

    // The global point of the picture at normalised coordinates.
    QPoint globalAt(QPointF const& point) const
    {
        return manager->mapToGlobal(QPoint(int(point.x() * manager->width()), int(point.y() * manager->height())));
    }

    static bool pointerTo(QPoint const& global)
    {
        return test_support::runXdotool(
            {QStringLiteral("mousemove"), QString::number(global.x()), QString::number(global.y())});
    }
    bool pointerAt(QPointF const& point) const { return pointerTo(globalAt(point)); }
    // Off the window, where nothing of the test is.
    static void park() { pointerTo(QPoint(1200, 900)); }

    // The controls of the kind whose class is T, in layer order.
    template <class T> QList<T*> controlsOf() const
    {
        for (int kind = 0; kind < manager->kindCount(); ++kind) {
            QList<ui::video::ILayerControl*> const list = manager->controls(kind);
            if (!list.isEmpty() && dynamic_cast<T*>(list.front())) {
                QList<T*> typed;
                for (ui::video::ILayerControl* const control : list)
                    typed << dynamic_cast<T*>(control);
                return typed;
            }
        }
        return {};
    }

    LayerPtr spare;
    std::unique_ptr<QWidget> host;
    std::unique_ptr<ui::video::LiveControls> controls;
    ui::video::LayerControlsManager* manager = nullptr;
};

} // namespace controls_fixture
