#pragma once

// What the source command tests share: one engine root per test process, running a command and catching its one
// result, the live box put back to one plain layer, and reading the composed live frame.

#include "libcore/api/commands/base_command.h"
#include "libcore/api/results/general_result.h"
#include "libcore/video/box/i_box.h"
#include "libcore/video/box/i_collection.h"
#include "libcore/video/interfaces/i_core.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/layer_transform.h"
#include "libcore/video/pip/type.h"
#include "libcore/video/player/player.h"
#include "libcore/video/player/playlist.h"
#include "libcore/video/source/info/blank_info.h"
#include "tests/libcore/api/command_test_support.h"
#include "tests/support/engine_root.h"
#include "tests/support/pictures.h"

#include <QImage>
#include <QTest>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

namespace source_commands_support {

using core::api::commands::BaseCommand;
using namespace core::api::commands;
using LayerPtr = core::video::box::IBox::LayerPtr;

using api_command_test::make;
using api_command_test::widen;

inline test_support::Root& root()
{
    return api_command_test::sharedRoot();
}

inline core::video::box::ICollection* collection()
{
    return api_command_test::sharedCollection();
}

// The error of the command's one result ("" for success).
inline QString run(QSharedPointer<BaseCommand> const& command, core::Core* core)
{
    return api_command_test::errorOf(command, core);
}

inline QString run(QSharedPointer<BaseCommand> const& command)
{
    return run(command, root().root.get());
}

// The live box with one free layer filling the frame; its slot index in `index`.
inline core::video::box::IBox* freshLiveBox(int& index)
{
    auto* const c = collection();
    core::video::box::IBox* const box = c->boxByID(c->liveBoxID());
    EXPECT_NE(box, nullptr);
    index = int(c->indexById(c->liveBoxID()));
    box->setPipMode(core::video::pip::FreePip);
    auto const layers = box->layers();
    for (int i = 1; i < layers.size(); ++i)
        box->removeLayer(layers.at(i));
    if (box->layerCount() == 0)
        box->createLayer();
    LayerPtr const layer = box->layers().front();
    layer->setLock(false);
    layer->setGeometryIfAllowed(QRectF(0, 0, 1, 1));
    layer->setLayerTransform(core::video::LayerTransform());
    EXPECT_EQ(box->layerCount(), 1);
    return box;
}

// Live frames until one passes the check or the time is up; the last one either way.
inline QImage frameWhere(std::function<bool(QImage const&)> const& check, int timeoutMs = 10000)
{
    QImage frame;
    QTest::qWaitFor(
        [&] {
            frame = root().video()->takeSnapshot();
            return !frame.isNull() && check(frame);
        },
        timeoutMs);
    return frame;
}

inline bool near(QRgb pixel, QColor const& color)
{
    return std::abs(qRed(pixel) - color.red()) < 40 && std::abs(qGreen(pixel) - color.green()) < 40 &&
           std::abs(qBlue(pixel) - color.blue()) < 40;
}

inline QRgb at(QImage const& frame, double x, double y)
{
    return frame.pixel(std::min(int(x * frame.width()), frame.width() - 1),
                       std::min(int(y * frame.height()), frame.height() - 1));
}

struct Probe
{
    double x;
    double y;
    QColor color;
};

// Waits for a frame showing the colours at the points, keeps it as a picture and checks it.
inline void expectFrame(std::vector<Probe> const& probes, QString const& name)
{
    QImage const frame = frameWhere([&](QImage const& f) {
        for (auto const& p : probes)
            if (!near(at(f, p.x, p.y), p.color))
                return false;
        return true;
    });
    ASSERT_FALSE(frame.isNull()) << name.toStdString() << ": no live frame";
    test_support::keepPicture(frame, name);
    for (auto const& p : probes)
        EXPECT_TRUE(near(at(frame, p.x, p.y), p.color))
            << name.toStdString() << ": at " << p.x << "," << p.y << " "
            << QColor(at(frame, p.x, p.y)).name().toStdString() << " instead of " << p.color.name().toStdString();
}

} // namespace source_commands_support
