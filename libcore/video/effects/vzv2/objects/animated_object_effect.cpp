#include "libcore/video/effects/vzv2/objects/animated_object_effect.h"

#include "libcore/misc/cursor.h"
#include "libcore/video/effects/dragged_area.h"
#include "libcore/video/effects/vzv2/objects/gif_animation.h"
#include "libcore/video/effects/vzv2/objects/package_members.h"
#include "libcore/video/effects/vzv2/reader.h"

#include <QDataStream>
#include <QImage>
#include <QPainter>

#include <cmath>
#include <mutex>

namespace core::video::effects::vzv2 {

struct AnimatedObjectEffect::Impl
{
    mutable std::mutex areaLock;
    DraggedArea area;
    double canvasAspect = 0;
    objects::Placement designed;
    double lastAspect = 0;
    std::unique_ptr<IAnimation> animation;

    // Keeps the designed size in units of the frame height when the frame's proportions change. Called with the
    // area lock held. Without a designed canvas (no "properties.json") there is nothing to keep.
    void adaptAspect(QSize const& frameSize)
    {
        if (frameSize.width() <= 0 || frameSize.height() <= 0 || canvasAspect <= 0 || designed.w <= 0 ||
            designed.h <= 0)
            return;
        double const aspect = double(frameSize.width()) / frameSize.height();
        if (std::abs(aspect - lastAspect) < 0.001)
            return;
        area.updateAspectRatio(QSizeF(designed.w * canvasAspect / aspect, designed.h));
        lastAspect = aspect;
    }
};

AnimatedObjectEffect::AnimatedObjectEffect(EffectHash const& hash, QString path, QByteArray settings)
    : AbstractEffect(EffectType::Vzv2AnimatedObject, EngineType::Object, hash), d(std::make_unique<Impl>())
{
    Reader const reader(path);
    QString const properties = QStringLiteral("properties.json");
    if (reader.isFileContains(properties)) {
        rapidjson::Document document;
        objects::parseProperties(reader.readFileData(properties), document);
        d->canvasAspect = objects::readNumber(document, "canvas_aspect", 0);
        d->lastAspect = d->canvasAspect;
        d->designed = objects::readPlacement(document);
        d->area.setPosition(QRectF(d->designed.x, d->designed.y, d->designed.w, d->designed.h));
        auto const type = document.FindMember("animation_type");
        if (type != document.MemberEnd() && type->value.IsString() &&
            (std::string(type->value.GetString(), type->value.GetStringLength()) == "gif" ||
             std::string(type->value.GetString(), type->value.GetStringLength()) == "webp")) {
            auto const repeat = document.FindMember("repeat");
            bool const repeats = repeat == document.MemberEnd() || !repeat->value.IsBool() || repeat->value.GetBool();
            d->animation = std::make_unique<GIFAnimation>(objects::mainImageBytes(reader), repeats);
        }
    }
    QDataStream stream(settings);
    d->area.loadSettings(stream);
}

AnimatedObjectEffect::~AnimatedObjectEffect() = default;

void AnimatedObjectEffect::show()
{
    if (d->animation)
        d->animation->restart();
    AbstractEffect::show();
}

void AnimatedObjectEffect::draw(QImage* image, VideoBoxEffectContext*)
{
    if (!d->animation || !image || image->isNull())
        return;
    int const width = image->width();
    int const height = image->height();
    QRectF rect;
    {
        std::lock_guard<std::mutex> const lock(d->areaLock);
        d->adaptAspect(image->size());
        rect = d->area.position();
    }
    QSize const size(objects::roundedPixels(rect.width() * width), objects::roundedPixels(rect.height() * height));
    if (size.isEmpty())
        return;
    QImage const frame = d->animation->currentFrame(size);
    if (frame.isNull())
        return;
    QPainter painter(image);
    painter.drawImage(QPoint(objects::truncatedPixels(rect.x() * width), objects::truncatedPixels(rect.y() * height)),
                      frame);
}

QByteArray AnimatedObjectEffect::saveSettings() const
{
    QByteArray bytes;
    QDataStream stream(&bytes, QIODevice::WriteOnly);
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.saveSettings(stream);
    return bytes;
}

void AnimatedObjectEffect::drawForUser(QPainter* painter, QRectF const& previewRect)
{
    if (!focus())
        return;
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.drawForUser(painter, previewRect);
}

void AnimatedObjectEffect::mouseMoveEvent(QPointF const& point)
{
    if (!focus())
        return;
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.mouseMoveEvent(point);
}

bool AnimatedObjectEffect::mouseLeftButtonPressEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    return d->area.mouseLeftButtonPressEvent(point);
}

void AnimatedObjectEffect::mouseLeftButtonReleaseEvent(QPointF const& point)
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.mouseLeftButtonReleaseEvent(point);
}

misc::CursorShape AnimatedObjectEffect::cursorShape() const
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    return d->area.cursorShape();
}

void AnimatedObjectEffect::updateEffectArea(QSize const& frameSize)
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->adaptAspect(frameSize);
}

void AnimatedObjectEffect::setRect(QRectF const& rect)
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    d->area.setPosition(rect);
}

QRectF AnimatedObjectEffect::rect() const
{
    std::lock_guard<std::mutex> const lock(d->areaLock);
    return d->area.position();
}

} // namespace core::video::effects::vzv2
