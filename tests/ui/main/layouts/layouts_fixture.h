#pragma once

// The layouts on a real engine root and a real interface application object: the root's box collection and object
// controller, the interface state in the test's fresh home folder, and the theme and icons of the application.

#include "libcore/metrics/action_storage.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/i_core.h"
#include "tests/support/engine_root.h"
#include "tests/support/eventually.h"
#include "ui/application.h"
#include "ui/common/svg_icon/svg_icon_renderer.h"
#include "ui/settings/settings.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>

namespace layouts_fixture {

class LayoutsTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ui::common::initSvgIconRendererChacher();
        application = std::make_unique<ui::Application>();
        root = std::make_unique<test_support::Root>();
        application->setCore(root->root.get());
        settle();
    }

    void TearDown() override
    {
        // Widgets made by a test are gone by now; what they left for later goes before the engine.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        ui::settings::deinitializeUISettings();
        application->setCore(nullptr);
        root.reset();
        application.reset();
        ui::common::deinitSvgIconRendererChacher();
    }

    core::Core* core() const { return root->root.get(); }
    core::video::box::ICollection* collection() const { return root->video()->boxCollection(); }

    // A second scene in slot 1, made when missing.
    core::video::box::IBox* secondScene() const
    {
        if (collection()->idAtIndex(1) < 0)
            collection()->createBoxAtIndex(1);
        return collection()->boxAtIndex(1);
    }

    // Lets queued signals, deferred deletes and short animations run.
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

// Runs what should start the live preview's snapshot countdown and expects the preview's controls to have begun it,
// which they record as a usage action.
template<typename Start>
void expectSnapshotStartedBy(Start start)
{
    core::metrics::ActionStorage::deleteMetricsData();
    start();
    std::string const actions = core::metrics::ActionStorage::generateJson().toStyledString();
    EXPECT_NE(actions.find("VideoLiveTakeSnapshot"), std::string::npos) << actions;
}

} // namespace layouts_fixture
