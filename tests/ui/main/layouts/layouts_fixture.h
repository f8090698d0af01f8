#pragma once

// The layouts on a real engine root and a real interface application object: the root's box collection and object
// controller, the interface state in the test's fresh home folder, and the theme and icons of the application.

#include "libcore/metrics/action_storage.h"
#include "libcore/video/box/i_box.h"
#include "tests/support/eventually.h"
#include "tests/ui/interface_engine.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>
#include <json/value.h>

#include <memory>

namespace layouts_fixture {

class LayoutsTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(); }

    // Widgets made by a test are gone by now.
    void TearDown() override { stopInterface(); }

    // A second scene in slot 1, made when missing.
    core::video::box::IBox* secondScene() const
    {
        if (collection()->idAtIndex(1) < 0)
            collection()->createBoxAtIndex(1);
        return collection()->boxAtIndex(1);
    }
};

// Runs what should start the live preview's snapshot countdown and expects the preview's controls to have begun it,
// which they record as a usage action.
template <typename Start> void expectSnapshotStartedBy(Start start)
{
    core::metrics::ActionStorage::deleteMetricsData();
    start();
    std::string const actions = core::metrics::ActionStorage::generateJson().toStyledString();
    EXPECT_NE(actions.find("VideoLiveTakeSnapshot"), std::string::npos) << actions;
}

} // namespace layouts_fixture
