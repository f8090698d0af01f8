#pragma once

// The edit view on a real engine root that renders (as while the main window is shown), with a real interface
// application object for the theme and the icons. At 72 DPI a design point is a pixel.

#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/support/eventually.h"
#include "tests/ui/interface_engine.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace edit_fixture {

class EditViewTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(Rendering::AsWhileShown); }

    void TearDown() override { stopInterface(); }

    // A scene with an empty layer over the lower right quarter (over the full-size layer a scene always keeps),
    // opened for editing.
    core::video::box::IBox* editedSceneWithQuarterLayer()
    {
        core::video::box::IBox* const scene = sceneAt(1);
        for (auto const& layer : scene->layers())
            scene->removeLayer(layer);
        auto const layer = scene->createLayer();
        EXPECT_TRUE(layer);
        if (layer)
            layer->setGeometryIfAllowed(QRectF(0.5, 0.5, 0.5, 0.5));
        collection()->editBoxWithID(scene->id());
        settle();
        return scene;
    }
};

} // namespace edit_fixture
