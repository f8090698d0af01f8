#pragma once

// A preset widget on a real engine root and a real interface application object, on an X display of its own: the
// scene's layers show blank colours, its overlay objects are text objects, and the rows are found in the order the
// user sees them.

#include "core/facade/facades.h"
#include "core/facade/layers.h"
#include "core/facade/objects.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/objects/object_list.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "libcore/video/text/text.h"
#include "tests/support/eventually.h"
#include "tests/ui/interface_engine.h"
#include "tests/ui/x_keys.h"
#include "ui/tools/presets/video_layer_item.h"
#include "ui/tools/presets/video_object_item.h"
#include "ui/tools/presets/video_preset.h"
#include "tests/support/ui_services.h"

#include <QApplication>
#include <QColor>
#include <QStringList>
#include <QTest>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace preset_widget_test {

using core::video::IObjectItem;
using core::video::box::IBox;
using ui::tools::presets::VideoLayerItem;
using ui::tools::presets::VideoObjectItem;
using ui::tools::presets::VideoPreset;
using ui::tools::presets::VideoPresetType;
using LayerPtr = QSharedPointer<core::video::layer::ILayer>;
using ObjectPtr = QSharedPointer<IObjectItem>;

class PresetTest : public ::testing::Test, protected test_support::InterfaceEngine
{
protected:
    void SetUp() override { startInterface(); }
    void TearDown() override
    {
        preset.reset();
        settle();
        stopInterface();
    }

    // The tests of a program share one store: every scene starts empty.
    IBox* live() const { return emptied(collection()->boxByID(collection()->liveBoxID())); }

    static IBox* emptied(IBox* box)
    {
        box->clear();
        for (ObjectPtr const& object : box->objects())
            box->objectList()->deleteObject(object);
        return box;
    }

    // A second scene, edited while the first one stays live.
    IBox* editedScene() const
    {
        if (collection()->idAtIndex(1) < 0)
            collection()->createBoxAtIndex(1);
        IBox* const box = collection()->boxAtIndex(1);
        collection()->editBoxWithID(box->id());
        return emptied(box);
    }

    // The box holds `count` layers, each showing one of the colours in turn.
    static void fillLayers(IBox* box, int count)
    {
        static QColor const colours[] = {QColor(220, 60, 60), QColor(60, 160, 80), QColor(60, 90, 220),
                                         QColor(230, 180, 40)};
        while (box->layerCount() < count)
            box->createLayer();
        QList<LayerPtr> const layers = box->layers();
        for (int i = 0; i < layers.size(); ++i) {
            auto const playlist = layers.at(i)->player()->playlist();
            if (!playlist->empty())
                continue;
            playlist->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(colours[i % 4]));
            layers.at(i)->player()->activateItem(playlist->orderedIdentifiers().back());
        }
    }

    static ObjectPtr addText(IBox* box, QString const& text)
    {
        auto* const made = box->createObjectItem(IObjectItem::Type::Text, true);
        ObjectPtr const object(made);
        if (auto* const textObject = dynamic_cast<core::video::TextObjectItem*>(made))
            textObject->textInterface()->setText(text);
        box->objectList()->appendObject(object);
        return object;
    }

    void makePreset(IBox* box, VideoPresetType type, QSize size = QSize(320, 520))
    {
        makePreset(core(), box, type, size);
    }
    void makePreset(core::facade::Facades* facades, IBox* box, VideoPresetType type, QSize size = QSize(320, 520))
    {
        preset = std::make_unique<VideoPreset>(facades, box->id(), type, test_support::uiServices());
        preset->setMinimumHeight(86);
        preset->resize(size);
        preset->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(preset.get()));
        settle(100);
    }

    // The visible rows of a kind, top to bottom.
    template <class Row> std::vector<Row*> rows() const
    {
        std::vector<Row*> found;
        for (Row* const row : preset->findChildren<Row*>()) {
            if (row->isVisible())
                found.push_back(row);
        }
        std::sort(found.begin(), found.end(), [this](Row* a, Row* b) {
            return a->mapTo(preset.get(), QPoint()).y() < b->mapTo(preset.get(), QPoint()).y();
        });
        return found;
    }

    // The engine's layer and object a row names by the facades' ID; null for an ID that names none.
    LayerPtr layerOf(VideoLayerItem const* row) const
    {
        std::optional<core::facade::LayerInfo> const info = core()->layers().layer(row->layerId());
        IBox* const box = info ? collection()->boxByID(info->sceneId) : nullptr;
        int const index = box ? core()->layers().order(box->id()).indexOf(row->layerId()) : -1;
        return index >= 0 && index < box->layerCount() ? box->layers().at(index) : LayerPtr();
    }
    ObjectPtr objectOf(VideoObjectItem const* row) const
    {
        std::optional<core::facade::ObjectInfo> const info = core()->objects().object(row->objectId());
        IBox* const box = info ? collection()->boxByID(info->sceneId) : nullptr;
        if (!box)
            return nullptr;
        QList<core::facade::ObjectInfo> const listed = core()->objects().objects(box->id());
        std::vector<ObjectPtr> const held = box->objects();
        for (int i = 0; i < listed.size() && i < int(held.size()); ++i)
            if (listed[i].id == row->objectId())
                return held[std::size_t(i)];
        return nullptr;
    }

    std::vector<LayerPtr> shownLayers() const
    {
        std::vector<LayerPtr> layers;
        for (VideoLayerItem* const row : rows<VideoLayerItem>())
            layers.push_back(layerOf(row));
        return layers;
    }

    std::vector<ObjectPtr> shownObjects() const
    {
        std::vector<ObjectPtr> objects;
        for (VideoObjectItem* const row : rows<VideoObjectItem>())
            objects.push_back(objectOf(row));
        return objects;
    }

    static QPoint globalCentre(QWidget* widget) { return widget->mapToGlobal(widget->rect().center()); }

    // A real pointer drag by xdotool, another client of the display: press at `from`, move in small steps (past the
    // start distance first), stay at `to`, release. The test's event loop runs while it goes on.
    static void pointerDrag(QPoint from, QPoint to)
    {
        auto const n = [](int value) { return QString::number(value); };
        QStringList arguments{"mousemove", n(from.x()), n(from.y()), "sleep", "0.1", "mousedown", "1"};
        int const steps = 12;
        for (int i = 1; i <= steps; ++i) {
            QPoint const p = from + (to - from) * i / steps + QPoint(0, i == 1 ? 12 : 0);
            arguments << "mousemove" << n(p.x()) << n(p.y()) << "sleep"
                      << "0.04";
        }
        arguments << "mousemove" << n(to.x() + 1) << n(to.y()) << "sleep"
                  << "0.15"
                  << "mousemove" << n(to.x()) << n(to.y()) << "sleep"
                  << "0.05"
                  << "mouseup"
                  << "1";
        runPointer(arguments);
    }

    static void pointerClick(QPoint at, int clicks = 1)
    {
        runPointer({"mousemove", QString::number(at.x()), QString::number(at.y()), "sleep", "0.1", "click", "--repeat",
                    QString::number(clicks), "--delay", "80", "1"});
    }

    static void runPointer(QStringList const& arguments)
    {
        ASSERT_TRUE(test_support::runXdotoolRunningEvents(arguments));
        settle(300);
    }

    std::unique_ptr<VideoPreset> preset;
};

} // namespace preset_widget_test
