#pragma once

// What the overlay tests compose with: a loaded box collection whose first scene is live and edited, its one layer
// showing a picture or a colour, its frames composed on the software back-end at any size, and the preview's
// pointer driven through the collection's mouse manager as the user drives it.

#include "libcore/media/image_sample.h"
#include "libcore/video/box/box.h"
#include "libcore/video/box/collection.h"
#include "libcore/video/layer/i_layer.h"
#include "libcore/video/mouse/i_mouse_manager.h"
#include "libcore/video/object_controller.h"
#include "libcore/video/objects/object_items.h"
#include "libcore/video/render/cpu_context.h"
#include "tests/libcore/video/box/collection_test_support.h"
#include "tests/libcore/video/layer/layer_draw_support.h"
#include "tests/support/temp_folder.h"

#include <QColor>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <string>

namespace overlays_live {

QSize const kMadeAt(1280, 720);
QSize const kFullHd(1920, 1080);

// A chequerboard of 8 px black and white squares: any blur turns it grey, anything else leaves it exact.
inline QImage chequerboard(QSize size)
{
    QImage picture(size, QImage::Format_RGB32);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            picture.setPixel(x, y, ((x / 8 + y / 8) % 2) ? qRgb(255, 255, 255) : qRgb(0, 0, 0));
    return picture;
}

inline int largestDifference(QRgb a, QRgb b)
{
    return std::max({std::abs(qRed(a) - qRed(b)), std::abs(qGreen(a) - qGreen(b)), std::abs(qBlue(a) - qBlue(b))});
}

inline std::string describePixel(QRgb p)
{
    return QStringLiteral("(%1, %2, %3)").arg(qRed(p)).arg(qGreen(p)).arg(qBlue(p)).toStdString();
}

// The smallest rectangle holding every pixel in which the frames differ; empty when they are the same.
inline QRect changedBounds(QImage const& a, QImage const& b)
{
    QRect bounds;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                bounds |= QRect(x, y, 1, 1);
    return bounds;
}

struct Scenes : collection_test::LoadedCollection
{
    Scenes() = default;
    explicit Scenes(QString const& node) : collection_test::LoadedCollection(node) {}

    core::video::box::Box& scene() { return *dynamic_cast<core::video::box::Box*>(collection.boxAtIndex(0)); }
    core::video::mouse::IMouseManager& mouse() { return *collection.mouseManager(); }
    core::video::ObjectController& controller() { return *collection.objectController(); }

    // The live frame of one tick at that size, as the video thread composes it.
    QImage compose(QSize const& size = kMadeAt)
    {
        auto const frame = collection.render(nullptr, size, &context);
        return frame ? frame->image().convertToFormat(QImage::Format_RGB32) : QImage();
    }

    // Composes until the frame is no longer `unlike`: a clock's skin is built on the thread pool and handed over
    // through the event loop, so the dial shows a few events after it was switched on.
    QImage composeUntilChanged(QImage const& unlike, QSize const& size = kMadeAt)
    {
        QImage frame = compose(size);
        QElapsedTimer waited;
        waited.start();
        while (frame == unlike && waited.elapsed() < 5000) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
            frame = compose(size);
        }
        return frame;
    }

    void showColor(QColor const& color) { box_test::showColor(*scene().layers().front(), color); }

    void showPicture(QImage const& picture)
    {
        QString const path = QString::fromStdString((folder.path() / "layer.png").string());
        ASSERT_TRUE(picture.save(path));
        layer_draw_support::showPictureFile(*scene().layers().front()->player(), path);
    }

    // A press, moves in `steps` and a release, from one relative point to another.
    void drag(QPointF const& from, QPointF const& to, int steps = 8)
    {
        mouse().enter();
        mouse().move(from, Qt::NoModifier);
        mouse().pressLeftButton(from);
        for (int i = 1; i <= steps; ++i)
            mouse().move(from + (to - from) * (double(i) / steps), Qt::NoModifier);
        mouse().releaseLeftButton(to);
    }

    void click(QPointF const& at)
    {
        mouse().enter();
        mouse().move(at, Qt::NoModifier);
        mouse().pressLeftButton(at);
        mouse().releaseLeftButton(at);
    }

    // The first object of that kind in the scene, made through the object controller as the panels make it.
    template <typename Item> QSharedPointer<Item> create(core::video::IObjectItem::Type type)
    {
        controller().createObject(type);
        for (auto const& object : scene().objects())
            if (object->type() == type)
                return object.template dynamicCast<Item>();
        return {};
    }

    test_support::TempFolder folder;
    core::video::render::CpuContext context;
};

} // namespace overlays_live
