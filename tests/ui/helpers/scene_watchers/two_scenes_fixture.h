#pragma once

// Two scenes on a real engine root under the facades: A live, B beside it with two layers, and the selection that
// the watchers follow.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "tests/ui/facaded_root.h"

#include <QSignalSpy>
#include <QVariant>
#include <gtest/gtest.h>

#include <vector>

namespace test_support {

class TwoScenes : public ::testing::Test
{
protected:
    void SetUp() override
    {
        collection = root.video()->boxCollection();
        ASSERT_NE(collection, nullptr);
        a = collection->boxByID(collection->liveBoxID());
        if (collection->idAtIndex(1) < 0)
            collection->createBoxAtIndex(1);
        b = collection->boxAtIndex(1);
        ASSERT_TRUE(a && b);
        while (b->layerCount() < 2)
            b->createLayer();
        controller = collection->objectController();
        ASSERT_NE(controller, nullptr);
    }

    // What leaves nothing selected: neither a chosen layer nor an active layer of the live scene to fall back on;
    // the audio selection then announces the change.
    void clearSelection()
    {
        a->setActiveLayer(nullptr);
        controller->selectLayer(nullptr);
        controller->selectAudioSource(nullptr);
    }

    // The first argument of every call the spy saw, as an ID.
    static std::vector<int> reported(QSignalSpy const& spy)
    {
        std::vector<int> ids;
        for (QList<QVariant> const& call : spy)
            ids.push_back(call.at(0).toInt());
        return ids;
    }

    FacadedRoot root;
    core::video::box::ICollection* collection = nullptr;
    core::video::box::IBox* a = nullptr;
    core::video::box::IBox* b = nullptr;
    core::video::ObjectController* controller = nullptr;
};

} // namespace test_support
