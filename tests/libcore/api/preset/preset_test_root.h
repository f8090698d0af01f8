#pragma once

// The one engine root of the preset tests (bringing it up takes far longer than any command), and the helpers
// both the command and the notification tests use to shape its boxes.

#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/libcore/api/command_test_support.h"
#include "tests/support/engine_root.h"

#include <QColor>
#include <QCoreApplication>

#include <gtest/gtest.h>

#include <memory>

namespace preset_test_root {

inline test_support::Root& root()
{
    return api_command_test::sharedRoot();
}

inline core::video::box::ICollection* collection()
{
    return api_command_test::sharedCollection();
}

// The number of presets in the slots (they are packed from slot 0).
inline int presetCount()
{
    int count = 0;
    for (int const id : collection()->allBoxIDs())
        count += id >= 0 ? 1 : 0;
    return count;
}

inline void showColor(QSharedPointer<core::video::layer::ILayer> const& layer, QColor const& color)
{
    auto* const player = layer->player();
    player->playlist()->clear();
    player->playlist()->pushSource(QSharedPointer<core::video::source::info::BlankInfo>::create(color));
    player->play();
}

// Exactly `count` presets: the live one is kept (the collection never removes it), the others are made or removed.
// Every preset ends with one free layer filling the frame and showing its own colour of `colors` (black past the
// list). Queued engine signals are let through, so a test starts from a quiet engine.
inline void shapePresets(int count, std::vector<QColor> const& colors = {})
{
    auto* const c = collection();
    for (int slot = 199; slot >= 0 && presetCount() > count; --slot) {
        int const id = c->idAtIndex(std::size_t(slot));
        if (id >= 0 && id != c->liveBoxID())
            c->removeBoxByID(id);
    }
    while (presetCount() < count)
        c->createBoxAtIndex(std::size_t(presetCount()));
    for (int i = 0; i < count; ++i) {
        core::video::box::IBox* const box = c->boxAtIndex(std::size_t(i));
        box->setPipMode(core::video::pip::FreePip);
        auto const layers = box->layers();
        for (int l = 1; l < layers.size(); ++l)
            box->removeLayer(layers.at(l));
        if (box->layerCount() == 0)
            box->createLayer();
        auto const layer = box->layers().front();
        layer->setLock(false);
        layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
        showColor(layer, std::size_t(i) < colors.size() ? colors[std::size_t(i)] : QColor(Qt::black));
        box->setName(QStringLiteral("P%1").arg(i));
    }
    QCoreApplication::processEvents();
}

} // namespace preset_test_root
