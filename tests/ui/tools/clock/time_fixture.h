/*
 * Starts the interface on a real engine, puts a single time object into the live scene and takes
 * both down again after each test. A derived fixture picks the rendering mode in its constructor,
 * because SetUp reads it at once and prepares the plain layer only for AsWhileShown. Tests then
 * reach the object by its facade ID or through engineTime, and compare pictures from freshFrame. A
 * fixture that builds a panel releases it in dropPanel, which TearDown calls before the object and
 * the engine go.
 */
#pragma once

// The time panel on a real engine root with the interface's application object and settings: the live scene holds
// one layer of a plain colour and one time object, named by the Objects facade's ID.

#include "core/facade/facades.h"
#include "core/facade/objects.h"
#include "core/facade/scenes.h"
#include "libcore/media/image_sample.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/source/source.h"
#include "libcore/video/time/time.h"
#include "tests/support/eventually.h"
#include "tests/support/player_source.h"
#include "tests/ui/interface_engine.h"
#include "ui/settings/property_widget_settings.h"
#include "ui/settings/settings.h"

#include <QImage>

#include <gtest/gtest.h>

#include <chrono>

namespace time_panel_test {

using core::facade::TimeMember;
using core::video::IObjectItem;

class TimePanelTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override
    {
        startInterface(rendering);
        live = collection()->boxByID(collection()->liveBoxID());
        ASSERT_NE(live, nullptr);
        // Presets are emptied so that each test starts from the same panel settings.
        interfaceSettings()->propertyWidgetSettings()->setTimePanelPresets({});
        // Time objects already in the scene are deleted, so the one made below is the only one.
        for (QSharedPointer<IObjectItem> const& object : live->objects())
            if (object && object->type() == IObjectItem::Type::Time)
                live->objectList()->deleteObject(object);
        if (rendering == Rendering::AsWhileShown)
            showColour();
        timeObject = QSharedPointer<IObjectItem>(live->createObjectItem(IObjectItem::Type::Time, true));
        ASSERT_TRUE(timeObject);
        live->objectList()->appendObject(timeObject);
        // Asked for after the append, since the lookup returns the scene's last time object.
        timeId = objects().lastObject(live->id(), core::facade::SelectedKind::Time);
        ASSERT_GT(timeId, 0);
        settle();
    }

    void TearDown() override
    {
        dropPanel();
        if (timeObject && live)
            live->objectList()->deleteObject(timeObject);
        timeObject.reset();
        settle();
        stopInterface();
    }

    // Runs first in TearDown, while the engine still lives. It may also have been called by the
    // test itself, so an override must bear a second call.
    virtual void dropPanel() {}

    // The live scene shows one layer of a plain colour, so that what the time object draws stands out.
    void showColour()
    {
        live->setPipMode(core::video::pip::FreePip);
        // A copy of the list, so removing layers does not disturb the loop; index 0 is kept.
        auto const present = live->layers();
        for (int i = 1; i < present.size(); ++i)
            live->removeLayer(present[i]);
        layer = present.empty() ? live->createLayer() : present.front();
        ASSERT_TRUE(layer);
        layer->setHidden(false);
        core::video::player::Player& player = *layer->player();
        auto const colour = QSharedPointer<core::video::source::info::BlankInfo>::create(QColor(40, 60, 90));
        ASSERT_TRUE(test_support::showSource(
            player, colour,
            [&] {
                // Waits for this very colour object to be current and ready; an earlier source
                // that is ready does not count.
                auto const source = player.currentSource();
                return source && source->info() == colour && source->state() == core::video::source::Source::Ready;
            },
            40, std::chrono::milliseconds(20)));
    }

    core::facade::Objects& objects() const { return core()->objects(); }
    QSharedPointer<core::video::time::Time> engineTime() const
    {
        auto* const item = dynamic_cast<core::video::TimeObjectItem*>(timeObject.data());
        return item ? item->timeInterface() : nullptr;
    }

    // A composed live frame newer than the last one asked for.
    QImage freshFrame()
    {
        // Stays null if no new frame comes before the wait ends, so callers should check it.
        // ARGB32 gives the 32-bit pixels that the frame comparisons read.
        QImage made;
        auto last = video()->currentLiveFrame();
        test_support::eventuallyRunningEvents([&] {
            auto const frame = video()->currentLiveFrame();
            if (!frame || frame == last)
                return false;
            made = frame->image().convertToFormat(QImage::Format_ARGB32);
            return true;
        });
        return made;
    }

    // Must be set before SetUp runs; a later change has no effect on the engine already started.
    Rendering rendering = Rendering::Idle;
    core::video::box::IBox* live = nullptr;
    QSharedPointer<core::video::layer::ILayer> layer;
    QSharedPointer<IObjectItem> timeObject;
    int timeId = 0;
};

} // namespace time_panel_test
