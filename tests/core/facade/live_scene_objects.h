#pragma once

// A real engine root with its facades and the live scene, where a test adds overlay objects of any kind (kept until
// the test ends) and then reaches them through the objects facade by their IDs.

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "tests/support/engine_root.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QList>
#include <QSharedPointer>

#include <gtest/gtest.h>

#include <functional>

namespace test_support {

class LiveSceneObjects : public ::testing::Test
{
protected:
    void SetUp() override
    {
        boxes = root.video()->boxCollection();
        ASSERT_NE(boxes, nullptr);
        box = boxes->boxByID(boxes->liveBoxID());
        ASSERT_NE(box, nullptr);
    }

    void TearDown() override { made.clear(); }

    // A new object of the kind at the top of the live scene; null when the scene makes none.
    QSharedPointer<core::video::IObjectItem> addObject(core::video::IObjectItem::Type type)
    {
        core::video::IObjectItem* const item = box->createObjectItem(type, true);
        if (!item)
            return nullptr;
        QSharedPointer<core::video::IObjectItem> const object(item);
        box->objectList()->appendObject(object);
        made.append(object);
        return object;
    }

    // The queued reports of the last calls delivered.
    static void settle()
    {
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }

    static bool waitFor(std::function<bool()> const& done, int ms = 10000)
    {
        QElapsedTimer clock;
        clock.start();
        while (!done() && clock.elapsed() < ms)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        return done();
    }

    Root root;
    core::facade::Facades facades{*root.root};
    core::facade::Objects& objects = facades.objects();
    core::video::box::ICollection* boxes = nullptr;
    core::video::box::IBox* box = nullptr;
    QList<QSharedPointer<core::video::IObjectItem>> made;
};

} // namespace test_support
