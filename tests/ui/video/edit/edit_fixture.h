#pragma once

// The edit view on a real engine root that renders (as while the main window is shown), with a real interface
// application object for the theme and the icons. At 72 DPI a design point is a pixel.

#include "core/core/core.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/settings/settings.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace edit_fixture {

class EditViewTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<test_support::Root>();
        application->setCore(root->root.get());
        root->root->onMainWindowShown();
        settle();
    }

    void TearDown() override
    {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::settings::deinitializeUISettings();
        application->setCore(nullptr);
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    core::Core* core() const { return root->root.get(); }
    core::video::box::ICollection* collection() const { return root->video()->boxCollection(); }

    // The scene in the slot, made when missing.
    core::video::box::IBox* sceneAt(std::size_t index) const
    {
        if (collection()->idAtIndex(index) < 0)
            collection()->createBoxAtIndex(index);
        return collection()->boxAtIndex(index);
    }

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

    static void settle(int ms = 0)
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        if (ms > 0)
            QTest::qWait(ms);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }

    std::unique_ptr<ui::Application> application;
    std::unique_ptr<test_support::Root> root;
};

} // namespace edit_fixture
