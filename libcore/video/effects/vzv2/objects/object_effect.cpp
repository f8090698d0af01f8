/*
 * Loads one picture from a package, then paints it over each frame, either stretched across the
 * whole of it or inside an area the user can drag. The constructor reads what it needs from the
 * archive, settles which of the two modes applies and sets the starting area. For a placed
 * picture, draw fits the area to the frame's proportions, turns its fractions into pixels,
 * refreshes the scaled copy and paints. Pointer calls and updateEffectArea work on that same area
 * between frames, so after construction it is reached only under areaLock. The source picture and
 * the mode no longer change by then and are read without the lock.
 */
#include "libcore/video/effects/vzv2/objects/object_effect.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/effects/dragged_area.h"
#include "libcore/video/effects/vzv2/objects/package_members.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace core::video::effects::vzv2 {

struct ObjectEffect::Impl
{
    mutable std::mutex areaLock;
    DraggedArea area;
    bool fullscreen = false;
    QImage source;
    objects::Placement placement;
    // Negative until the first fit, which therefore runs for whatever frame comes first and leaves
    // the width fraction alone.
    double lastAspect = -1;
    QImage scaled;

    // Keeps the width in units of the frame height when the frame's proportions change, and the picture's own
    // proportions always. Called with the area lock held.
    void adaptAspect(QSize const& frameSize)
    {
        if (source.isNull() || frameSize.width() <= 0 || frameSize.height() <= 0)
            return;
        double const aspect = double(frameSize.width()) / frameSize.height();
        // Frames of equal proportions change nothing, so an area the user has altered is not
        // refitted on every frame. The tolerance absorbs odd sizes: 1366x768 (1.7786) after
        // 1920x1080 (1.7778) counts as the same shape.
        if (std::abs(aspect - lastAspect) < 0.001)
            return;
        // From 1920x1080 to 1440x1080 the ratio is 1.778 / 1.333 = 1.333: a width of 0.3 becomes
        // 0.4, which is 576 pixels in both frames.
        double const ratio = lastAspect < 0 ? 1.0 : lastAspect / aspect;
        lastAspect = aspect;
        QRectF const rect = area.position();
        double const pixels = rect.width() * ratio * frameSize.width();
        double const sourceAspect = double(source.width()) / source.height();
        // The height is derived from the width and the old height is dropped. A square picture 576
        // pixels wide gets 576 / 1080 = 0.533 of the frame height.
        area.setPosition(
            QRectF(rect.x(), rect.y(), pixels / frameSize.width(), (pixels / sourceAspect) / frameSize.height()));
    }

    // Comparing sizes is enough to know that the cached copy is current, because the source never
    // changes after construction. The smooth scaling is thus paid for only when the target size
    // changes.
    void rescale(QSize const& size)
    {
        if (scaled.size() != size)
            scaled = source.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation)
                         .convertToFormat(QImage::Format_ARGB32_Premultiplied);
    }
};

ObjectEffect::ObjectEffect(EffectHash const& hash, QString path, bool fullscreen, QByteArray settings)
    : AbstractEffect(EffectType::Vzv2Object, EngineType::Object, hash), d(std::make_unique<Impl>())
{
    Reader const reader(path);
    d->source = objects::decodeImage(objects::mainImageBytes(reader));
    d->fullscreen = fullscreen;
    QString const properties = QStringLiteral("properties.json");
    if (!fullscreen && reader.isFileContains(properties)) {
        rapidjson::Document document;
        objects::parseProperties(reader.readFileData(properties), document);
        d->placement = objects::readPlacement(document);
        d->area.setPosition(QRectF(d->placement.x, d->placement.y, d->placement.w, d->placement.h));
        QDataStream stream(settings);
        // Read after the designed placement has been set, so that what the settings restore wins
        // over the package's own values.
        d->area.loadSettings(stream);
    } else {
        // Reached by the caller's flag or by a package without properties. The flag is set again
        // for the second case, since the other methods look only at it. The settings are not read
        // here.
        d->fullscreen = true;
        d->area.setSize(QSizeF(1, 1));
    }
}

ObjectEffect::~ObjectEffect() = default;

void ObjectEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (!image || image->isNull() || d->source.isNull())
        return;
    int const width = image->width();
    int const height = image->height();
    QPoint topLeft;
    if (d->fullscreen) {
        d->rescale(image->size());
    } else {
        QRectF rect;
        {
            // Held just long enough to fit the area and copy it out: scaling and painting below
            // are slow and would otherwise block the pointer handling.
            std::lock_guard<std::mutex> const lock(d->areaLock);
            d->adaptAspect(image->size());
            rect = d->area.position();
        }
        // A very small area can round to nothing: 1920 * 0.0002 = 0.384 gives a width of 0, and
        // the frame is then left as it is.
        QSize const size(objects::roundedPixels(width * rect.width()), objects::roundedPixels(height * rect.height()));
        if (size.isEmpty())
            return;
        d->rescale(size);
        topLeft = QPoint(objects::truncatedPixels(width * rect.x()), objects::truncatedPixels(height * rect.y()));
    }
    QPainter painter(image);
    painter.drawImage(topLeft, d->scaled);
}

QByteArray ObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.saveSettings(stream);
    return bytes;
}

void ObjectEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    if (!focus())
        return;
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.drawForUser(painter, previewRect);
}

void ObjectEffect::mouseMoveEvent(QPointF const& point)
{
    if (!focus())
        return;
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.mouseMoveEvent(point);
}

bool ObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    if (d->fullscreen)
        return false;
    std::lock_guard<std::mutex> const lock(d->areaLock);
    return d->area.mouseLeftButtonPressEvent(point);
}

void ObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    // Passed on without the focus test that mouseMoveEvent makes, so a drag still gets its end if
    // the focus went away meanwhile.
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.mouseLeftButtonReleaseEvent(point);
}

misc::CursorShape ObjectEffect::cursorShape() const
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    return d->area.cursorShape();
}

void ObjectEffect::updateEffectArea(QSize const& frameSize)
{
    // A full-frame object covers the frame whatever its proportions: fitting its area to the picture would make it
    // claim, and show its focus frame over, a part of the frame only.
    if (d->fullscreen)
        return;
    std::lock_guard<std::mutex> const lock(d->areaLock);
    // Shares lastAspect with draw: whichever of the two meets the new proportions first does the
    // fit, and the other finds nothing left to do, so the ratio is not applied twice.
    d->adaptAspect(frameSize);
}

void ObjectEffect::setRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.setPosition(rect);
}

QRectF ObjectEffect::rect() const
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    return d->area.position();
}

} // namespace core::video::effects::vzv2
