#pragma once

// The properties panels on a real engine root: a scene of the engine with a layer, its overlay objects made by the
// box as the program makes them, and the object controller, the layer tool selection and the mouse manager of the
// engine's collection.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_tool_selection.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/ui/facaded_root.h"

#include <QCoreApplication>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <memory>

namespace properties_fixture {

using core::video::IObjectItem;
using core::video::layer::IToolSelection;
using core::video::mouse::Mode;

class EngineSelection
{
public:
    EngineSelection()
    {
        root = std::make_unique<test_support::FacadedRoot>();
        collection = root->video()->boxCollection();
        EXPECT_NE(collection, nullptr);
        if (!collection)
            return;
        box = collection->boxByID(collection->liveBoxID());
        EXPECT_NE(box, nullptr);
        if (box && box->layerCount() == 0)
            box->createLayer();
        QCoreApplication::processEvents();
    }

    ~EngineSelection()
    {
        // The objects first: they hold on to the engine's overlay clock and mouse dispatcher.
        objects.clear();
        root.reset();
    }

    // A new overlay object of the live scene, made by the scene as the object controller would.
    QSharedPointer<IObjectItem> addObject(IObjectItem::Type type)
    {
        IObjectItem* const made = box->createObjectItem(type, true);
        EXPECT_NE(made, nullptr) << static_cast<int>(type);
        if (!made)
            return nullptr;
        QSharedPointer<IObjectItem> const object(made);
        box->objectList()->appendObject(object);
        objects.append(object);
        return object;
    }

    core::facade::Facades* core() const { return &root->facades; }
    core::video::ObjectController* controller() const { return collection->objectController(); }
    IToolSelection* tools() const { return root->video()->layerToolSelection(); }
    core::video::mouse::IMouseManager* mouse() const { return collection->mouseManager(); }

    std::unique_ptr<test_support::FacadedRoot> root;
    core::video::box::ICollection* collection = nullptr;
    core::video::box::IBox* box = nullptr;
    QList<QSharedPointer<IObjectItem>> objects;
};

} // namespace properties_fixture
